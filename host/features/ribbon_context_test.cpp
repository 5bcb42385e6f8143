// The sample host with the time view's contextual page shown at start and
// the sample account signed in, rendered headless: the picture shows the
// page's yellow context band and the account's blue disc in the tab row.
#include <gtest/gtest.h>

#include "testsupport.h"

#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>

namespace {

int pixelsNear(const QImage& image, const QRect& area, QColor colour, int tolerance)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance
                && std::abs(c.blue() - colour.blue()) <= tolerance)
                ++count;
        }
    return count;
}

TEST(HostRibbonContext, ScreenshotShowsTheContextualPageAndTheAccountButton)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString png = home.filePath(QStringLiteral("context.png"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    const auto result = testsupport::runProcess(
        QStringLiteral(HOST_PATH),
        {QStringLiteral("--ribbon-context-page"), QStringLiteral("ID_RIBBON_TIME_VIEW"), QStringLiteral("--screenshot"), png},
        env, 90000);
    ASSERT_TRUE(result.started);
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    EXPECT_FALSE(result.out.contains("was not found")) << result.out.constData();

    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // The ribbon's tab row sits in the top band of the window.
    const QRect tabRow(0, 0, image.width(), 90);
    EXPECT_GT(pixelsNear(image, tabRow, QColor(0xf0, 0xc0, 0x30), 12), 20) << "no yellow context band";
    const QRect rightEnd(image.width() * 3 / 4, 0, image.width() / 4, 90);
    EXPECT_GT(pixelsNear(image, rightEnd, QColor(0x1c, 0x7d, 0xfb), 40), 10) << "no account picture";
}

// The map window shows one view at a time: Ctrl+Alt+1, 2 and 3 typed into
// the real window on a real X display each bring their view's contextual
// tab and take the previous view's away.
TEST(HostRibbonContext, OneViewsContextualTabShowsAtATime)
{
    for (const char* tool : {"xvfb-run", "xdotool", "import"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            GTEST_SKIP() << tool << " is not installed";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The keys go to the host's window once it shows; after each, the host
    // prints its tabs. Every wait is for a condition, bounded generously.
    const QString script = home.filePath(QStringLiteral("drive.sh"));
    static const char drive[] = R"sh(#!/bin/sh
out=$2/out.txt
"$1" --quit-after 120000 > "$out" 2> "$2/err.txt" &
host=$!
trap 'kill $host 2>/dev/null' EXIT
i=0
until grep -q '^ribbon tabs:' "$out"; do
  i=$((i + 1)); [ $i -lt 900 ] || { echo "the host did not start" >&2; exit 3; }
  sleep 0.1
done
window=$(timeout 60 xdotool search --sync --onlyvisible --name 'Untitled Map' | head -n 1)
[ -n "$window" ] || { echo "no window" >&2; exit 4; }
xdotool windowfocus --sync "$window" || exit 5
shot() { import -window "$window" "$2/shot.png" && md5sum < "$2/shot.png"; }
for key in 1 2 3; do
  before=$(shot "$@")
  xdotool key --clearmodifiers "ctrl+alt+$key" || exit 6
  # The window is drawn anew once the key has taken effect.
  i=0
  while [ "$(shot "$@")" = "$before" ]; do
    i=$((i + 1)); [ $i -lt 300 ] || { echo "Ctrl+Alt+$key changed nothing" >&2; exit 7; }
  done
done
# Settled: two pictures in a row alike.
last=$(shot "$@")
i=0
while [ "$(shot "$@")" != "$last" ]; do
  last=$(shot "$@")
  i=$((i + 1)); [ $i -lt 300 ] || { echo "the window never settled" >&2; exit 8; }
done
)sh";
    ASSERT_TRUE(testsupport::writeFile(script, QByteArray(drive)));
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    const auto result = testsupport::runProcess(
        QStringLiteral("xvfb-run"),
        {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x900x24"), script,
         QStringLiteral(HOST_PATH), home.path()},
        env, 240000);
    ASSERT_TRUE(result.started);
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitCode, 0) << result.err.constData() << testsupport::readFile(home.filePath("err.txt")).constData();

    // On screen: one tab with a coloured context band in the tab row.
    const QImage image(home.filePath(QStringLiteral("shot.png")));
    ASSERT_FALSE(image.isNull());
    int bands = 0;   // the most separate runs of band colour in one row
    for (int y = 0; y < 60; ++y) {
        int runs = 0;
        bool inBand = false;
        for (int x = 0; x < image.width(); ++x) {
            const bool band = pixelsNear(image, QRect(x, y, 1, 1), QColor(0xf0, 0xc0, 0x30), 40) == 1;
            runs += band && !inBand;
            inBand = band;
        }
        bands = std::max(bands, runs);
    }
    EXPECT_EQ(bands, 1) << "context bands in the tab row";

    // And in what the host prints after each key.
    QStringList tabLines;
    for (const QByteArray& line : testsupport::readFile(home.filePath(QStringLiteral("out.txt"))).split('\n'))
        if (line.startsWith("ribbon tabs: "))
            tabLines << QString::fromUtf8(line.mid(13));
    ASSERT_EQ(tabLines.size(), 4);
    const QStringList views{QStringLiteral("Time View"), QStringLiteral("Icon View"), QStringLiteral("Tag View")};
    for (int k = 0; k < 3; ++k)
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ(tabLines[k + 1].split(QStringLiteral(" | ")).contains(views[v]), v == k)
                << "after Ctrl+Alt+" << k + 1 << ": " << tabLines[k + 1].toStdString();
}

} // namespace

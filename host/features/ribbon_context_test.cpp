// The sample host with the time view's contextual page shown at start and
// the sample account signed in, rendered headless: the picture shows the
// page's yellow context band and the account's blue disc in the tab row.
#include "testsupport.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

} // namespace

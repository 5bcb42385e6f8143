// Runs the sample host headless with --screenshot and checks the picture.
#include "testsupport.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

namespace {

struct HostRun {
    testsupport::ProcessResult result;
    QImage image;
};

HostRun runHost(const QTemporaryDir& dir, QStringList extraArgs = {})
{
    const QString png = dir.filePath("host.png");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.remove("QUILLMAP_APPEARANCE");
    HostRun run;
    run.result = testsupport::runProcess(HOST_PATH, QStringList{"--screenshot", png} + extraArgs, env, 90000);
    run.image = QImage(png);
    return run;
}

std::set<QRgb> coloursIn(const QImage& image, const QRect& area, int step)
{
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += step)
        for (int x = area.left(); x <= area.right(); x += step)
            colours.insert(image.pixel(x, y));
    return colours;
}

TEST(HostSmoke, ScreenshotIsANonBlankWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const HostRun run = runHost(dir);
    ASSERT_TRUE(run.result.started);
    ASSERT_FALSE(run.result.timedOut);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();

    const QImage& image = run.image;
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 800);
    EXPECT_GE(image.height(), 500);
    EXPECT_GT(coloursIn(image, image.rect(), 7).size(), 20u) << "the window looks blank";
}

TEST(HostSmoke, RibbonOfTheRealBundleSitsAtTheTopOfTheWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const HostRun run = runHost(dir);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_FALSE(run.result.out.contains("was not found")) << run.result.out.toStdString();
    const QImage& image = run.image;
    ASSERT_FALSE(image.isNull());
    ASSERT_GE(image.height(), 500);
    // The tab row: one band of the frame colour behind a few tab titles.
    std::map<QRgb, int> tabRow;
    for (int x = 0; x < image.width(); ++x)
        ++tabRow[image.pixel(x, 4)];
    int frame = 0;
    for (const auto& [colour, count] : tabRow)
        frame = std::max(frame, count);
    EXPECT_GT(frame, image.width() / 2) << "no tab row at the top";
    // The page below it: icons and captions of the first page's buttons.
    EXPECT_GT(coloursIn(image, QRect(0, 30, image.width(), 70), 2).size(), 40u) << "no buttons on the page";
}

TEST(HostSmoke, RibbonCommandsReachTheHostAndUpdateTheRibbon)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const HostRun run = runHost(dir, {"--ribbon-click", "ID_RIBBON_BUTTON_CUT"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_TRUE(run.result.out.contains("command: cut: title=\"Cut\" groupTag=-1 tag=0 object=0"))
        << run.result.out.toStdString();
}

TEST(HostSmoke, MapStylesFontControlAndMarkerMenusShow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const HostRun plain = runHost(dir, {"--ribbon-page", "2"});
    ASSERT_EQ(plain.result.exitCode, 0) << plain.result.err.toStdString();
    const HostRun open = runHost(dir, {"--ribbon-page", "2", "--ribbon-open",
                                       "ID_RIBBON_FONT_ITEM,ID_RIBBON_BUTTON_TEXT_MARKERS,ID_RIBBON_GROUP_ITEM_PRIORITY,"
                                       "ID_RIBBON_GROUP_ITEM_PROGRESS,ID_RIBBON_BUTTON_ICON_MARKERS"});
    ASSERT_EQ(open.result.exitCode, 0) << open.result.err.toStdString();
    ASSERT_FALSE(plain.image.isNull());
    ASSERT_FALSE(open.image.isNull());
    // The map-style gallery: the previews of the sample styles in the ribbon.
    EXPECT_GT(coloursIn(plain.image, QRect(10, 30, 380, 65), 2).size(), 30u) << "no style previews";
    // The opened menus cover the map under the ribbon with their entries and marker icons.
    const QRect below(8, 125, 780, 300);
    EXPECT_GT(coloursIn(open.image, below, 3).size(), coloursIn(plain.image, below, 3).size() + 40)
        << "the font control and marker menus are missing";
}

} // namespace

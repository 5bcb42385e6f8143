// Runs the sample host headless with --screenshot and checks the picture.
#include <gtest/gtest.h>

#include "testsupport.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <map>
#include <set>

namespace {

// The process result together with the picture the host wrote. If no file was written, the image
// stays null, and tests check for that before they look at any pixels.
struct HostRun {
    testsupport::ProcessResult result;
    QImage image;
};

// The host's environment: its home and settings inside dir.
QProcessEnvironment hostEnvironment(const QTemporaryDir& dir, bool underXvfb = false)
{
    // Starts from the caller's environment so the host can still find its libraries. The offscreen
    // platform needs no display; xcb is used only when xvfb-run provides one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", underXvfb ? "xcb" : "offscreen");
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    // The caller's value of this variable never reaches the host, so every run starts from the
    // same settings.
    env.remove("QUILLMAP_APPEARANCE");
    return env;
}

// Runs the host with --screenshot into dir/host.png, with extraArgs after it, for up to 90 s.
// Under Xvfb the host path becomes an argument to xvfb-run, which picks a free display (-a) and
// provides a 1280x900 screen with 24-bit colour.
HostRun runHost(const QTemporaryDir& dir, QStringList extraArgs = {}, bool underXvfb = false,
                const QProcessEnvironment& extraEnv = {})
{
    const QString png = dir.filePath("host.png");
    QProcessEnvironment env = hostEnvironment(dir, underXvfb);
    // Inserted after the defaults, so a variable in extraEnv replaces the one set above.
    env.insert(extraEnv);
    HostRun run;
    const QStringList args = QStringList{"--screenshot", png} + extraArgs;
    if (underXvfb)
        run.result = testsupport::runProcess("xvfb-run", QStringList{"-a", "-s", "-screen 0 1280x900x24", HOST_PATH} + args,
                                             env, 90000);
    else
        run.result = testsupport::runProcess(HOST_PATH, args, env, 90000);
    // The file is read after the process has ended, whatever its exit code. A missing file gives a
    // null image.
    run.image = QImage(png);
    return run;
}

// Counts the distinct colours on a grid every step pixels across area, edges included, as a rough
// measure of how much is drawn. Example: a 1100x700 image at step 7 samples 158 columns (0 to
// 1099) by 100 rows, which is 15800 pixels.
std::set<QRgb> coloursIn(const QImage& image, const QRect& area, int step)
{
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); y += step)
        for (int x = area.left(); x <= area.right(); x += step)
            colours.insert(image.pixel(x, y));
    return colours;
}

TEST(HostSmoke, HelpNamesTheProgram)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // --help needs no window, so a shorter 30 s timeout is enough.
    const testsupport::ProcessResult result = testsupport::runProcess(HOST_PATH, {"--help"}, hostEnvironment(dir), 30000);
    ASSERT_TRUE(result.started);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QString out = QString::fromLocal8Bit(result.out);
    EXPECT_TRUE(out.startsWith("Usage: quillmap-host [options]\n")) << out.toStdString();
    EXPECT_FALSE(out.contains("<executable_name>")) << out.toStdString();
    EXPECT_TRUE(out.contains("--screenshot <file>")) << out.toStdString();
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
    // A blank or single-coloured window gives only a few colours on the step-7 grid. More than 20
    // shows that something was drawn.
    EXPECT_GT(coloursIn(image, image.rect(), 7).size(), 20u) << "the window looks blank";
}

// The ribbon at the top of the window: a row that is mostly the bluish frame
// colour of the tab row, with the buttons of the first page below it.
void expectRibbonAtTheTop(const QImage& image)
{
    ASSERT_FALSE(image.isNull());
    ASSERT_GE(image.height(), 500);
    // Scans the top 80 rows and stops at the first row where one colour covers more than half the
    // width and its blue exceeds its red by more than 40. Example: a 1100-pixel-wide image needs
    // more than 550 such pixels in the row.
    int tabRow = -1;
    for (int y = 0; y < 80 && tabRow < 0; ++y) {
        std::map<QRgb, int> counts;
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
        for (const auto& [colour, count] : counts) {
            const QColor c(colour);
            if (count > image.width() / 2 && c.blue() > c.red() + 40)
                tabRow = y;
        }
    }
    ASSERT_GE(tabRow, 0) << "no tab row at the top";
    // Samples a 70-row band starting 25 rows below the tab row, every 2 pixels. The page's buttons
    // must give more than 40 colours there.
    EXPECT_GT(coloursIn(image, QRect(0, tabRow + 25, image.width(), 70), 2).size(), 40u) << "no buttons on the page";
}

// The SDK's web dialog brings Qt WebEngine in when it first shows: a start
// that shows no page never loads any of it.
// The picture is written while the features stop: a file that cannot be
// written still fails the run, after a clean shutdown.
TEST(HostSmoke, ScreenshotThatCannotBeWrittenFailsTheRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder does not exist, so writing the PNG must fail. The host must still exit with 1,
    // name the file on stderr, and print the SDK's uninit line, which shows that shutdown ran.
    const QString png = dir.filePath("no-such-folder/host.png");
    const testsupport::ProcessResult result =
        testsupport::runProcess(HOST_PATH, {"--screenshot", png}, hostEnvironment(dir), 90000);
    ASSERT_TRUE(result.started);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(QString::fromLocal8Bit(result.err).contains("Cannot write screenshot " + png)) << result.err.toStdString();
    EXPECT_TRUE(QString::fromLocal8Bit(result.out).contains("SDK: merxa_Uninit")) << result.out.toStdString();
    EXPECT_FALSE(QFile::exists(png));
}

TEST(HostSmoke, StartLoadsNoWebEngine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment trace;
    // The glibc dynamic linker prints each shared object it opens to stderr. That lets the test
    // check which libraries were loaded without any help from the host.
    trace.insert("LD_DEBUG", "files");   // every object the dynamic linker opens, on stderr
    const HostRun run = runHost(dir, {}, false, trace);
    ASSERT_FALSE(run.result.timedOut);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    EXPECT_TRUE(run.result.err.contains("/libMerxaStore.so")) << "the SDK is part of the host";
    EXPECT_TRUE(run.result.err.contains("/libQuillmapWebView.so"));
    // No path containing WebEngine may be opened at start, even though the web view library itself
    // is loaded.
    EXPECT_FALSE(run.result.err.contains("WebEngine"));
}

TEST(HostSmoke, RibbonOfTheRealBundleSitsAtTheTopOfTheWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const HostRun run = runHost(dir);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    // The host prints "was not found" to stdout when a part of the ribbon bundle is missing. A
    // clean start prints no such line.
    EXPECT_FALSE(run.result.out.contains("was not found")) << run.result.out.toStdString();
    expectRibbonAtTheTop(run.image);
}

TEST(HostSmoke, RibbonShowsOnARealDisplayUnderXvfb)
{
    // Without xvfb-run there is no X server to run under, so the test is skipped rather than
    // failed.
    if (QStandardPaths::findExecutable("xvfb-run").isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const HostRun run = runHost(dir, {}, true);
    ASSERT_TRUE(run.result.started);
    ASSERT_FALSE(run.result.timedOut);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    // On a real display the captured window must have exactly this size.
    EXPECT_EQ(run.image.size(), QSize(1100, 700));
    expectRibbonAtTheTop(run.image);
}

TEST(HostSmoke, RibbonCommandsReachTheHostAndUpdateTheRibbon)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const HostRun run = runHost(dir, {"--ribbon-click", "ID_RIBBON_BUTTON_CUT"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err.toStdString();
    // The printed command line carries the title, group tag, tag and object that the ribbon passed
    // with the click.
    EXPECT_TRUE(run.result.out.contains("command: cut: title=\"Cut\" groupTag=-1 tag=0 object=0"))
        << run.result.out.toStdString();
}

TEST(HostSmoke, MapStylesFontControlAndMarkerMenusShow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The same folder is used for both runs, and the second run differs only in the menus it
    // opens.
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
    // The same rectangle is compared in both pictures. The open menus must add more than 40
    // colours over the plain run.
    EXPECT_GT(coloursIn(open.image, below, 3).size(), coloursIn(plain.image, below, 3).size() + 40)
        << "the font control and marker menus are missing";
}

} // namespace

// The sample host refuses an option value it cannot use as it refuses an
// unknown option: a line on stderr that names the option, the value and why,
// exit status 2, and nothing started that the value would have steered.
#include <gtest/gtest.h>

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QProcessEnvironment hostEnvironment(const QTemporaryDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    return env;
}

TEST(HostArguments, BadValuesAreRefusedWithAReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    const QString folder = dir.filePath("folder.ini");
    const QString png = dir.filePath("host.png");
    struct Case {
        QStringList args;
        QString message;
    };
    const QList<Case> cases{
        {{"--quit-after", "-5"}, "Invalid value for --quit-after: '-5' (a number of milliseconds, 0 or more)."},
        {{"--quit-after", "abc"}, "Invalid value for --quit-after: 'abc' (a number of milliseconds, 0 or more)."},
        {{"--quit-after", "99999999999"}, "Invalid value for --quit-after: '99999999999'"},
        {{"stray"}, "Unexpected argument 'stray'."},
        {{"--quit-after", "5", "stray", "more"}, "Unexpected argument 'stray'."},
        {{"--ribbon-page", "99"}, "Invalid value for --ribbon-page: '99' (a page index from 0 to 6)."},
        {{"--ribbon-page", "7"}, "Invalid value for --ribbon-page: '7' (a page index from 0 to 6)."},
        {{"--ribbon-page", "-1"}, "Invalid value for --ribbon-page: '-1'"},
        {{"--ribbon-page", "x"}, "Invalid value for --ribbon-page: 'x' (a page index from 0 to 6)."},
        {{"--ribbon-language", "xx"}, "Invalid value for --ribbon-language: 'xx' (the ribbon has de, en)."},
        {{"--ribbon-language", ""}, "Invalid value for --ribbon-language: ''"},
        {{"--ribbon-context-page", "NOPE"},
         "Invalid value for --ribbon-context-page: 'NOPE' (one of ID_RIBBON_TIME_VIEW, ID_RIBBON_ICON_VIEW, "
         "ID_RIBBON_TAG_VIEW)."},
        {{"--ribbon-open", "ID_RIBBON_FONT_ITEM,ID_NOPE"},
         "Invalid value for --ribbon-open: 'ID_NOPE' (no ribbon control with a menu has this identifier)."},
        {{"--ribbon-open", "ID_RIBBON_BUTTON_CUT"}, "Invalid value for --ribbon-open: 'ID_RIBBON_BUTTON_CUT'"},
        {{"--ribbon-click", "ID_NOPE"}, "Invalid value for --ribbon-click: 'ID_NOPE' (no ribbon control has this identifier)."},
        {{"--merxa-ini", "/nonexistent.ini"}, "Cannot use --merxa-ini /nonexistent.ini: No such file or directory."},
        {{"--merxa-ini", folder}, "Cannot use --merxa-ini " + folder + ": it is a folder."},
        {{"--log-settings", "/nonexistent.xml"}, "Cannot use --log-settings /nonexistent.xml: No such file or directory."},
        {{"--log-settings", folder}, "Cannot use --log-settings " + folder + ": it is a folder."},
        // Sizes no screen holds: their pixels alone would take gigabytes.
        {{"--window-size", "100000x100000"},
         "Invalid value for --window-size: '100000x100000' (at most 16384 pixels a side and 256 MiB of pixels, 4 bytes "
         "each)."},
        {{"--window-size", "16385x300"}, "Invalid value for --window-size: '16385x300'"},
        {{"--window-size", "300x16777215"}, "Invalid value for --window-size: '300x16777215'"},
        {{"--window-size", "16384x16384"}, "Invalid value for --window-size: '16384x16384'"},
        {{"--window-size", "8193x8192"}, "Invalid value for --window-size: '8193x8192'"},
    };
    for (const Case& c : cases) {
        const std::string what = c.args.join(' ').toStdString();
        QFile::remove(png);
        // With --screenshot the host ends by itself even where a value is taken.
        const testsupport::ProcessResult result =
            testsupport::runProcess(HOST_PATH, QStringList{"--screenshot", png} + c.args, hostEnvironment(dir), 90000);
        ASSERT_TRUE(result.started) << what;
        ASSERT_FALSE(result.timedOut) << what;
        EXPECT_EQ(result.exitCode, 2) << what;
        EXPECT_TRUE(QString::fromLocal8Bit(result.err).contains(c.message)) << what << "\n" << result.err.toStdString();
        EXPECT_FALSE(result.out.contains("SDK: merxa_Init")) << what << ": the SDK was started";
        EXPECT_FALSE(QFile::exists(png)) << what;
    }
}

// Good values of the same options still run, and --quit-after ends a run
// that has no screenshot to take.
TEST(HostArguments, GoodValuesAreTaken)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const testsupport::ProcessResult result = testsupport::runProcess(
        HOST_PATH,
        {"--quit-after", "0", "--ribbon-language", "de-DE", "--ribbon-page", "6", "--ribbon-context-page",
         "ID_RIBBON_TAG_VIEW_GROUP", "--ribbon-open", "ID_RIBBON_FONT_ITEM", "--ribbon-click", "ID_RIBBON_BUTTON_CUT",
         "--merxa-ini", testsupport::sourcePath("resources/sdk/Merxa.ini"), "--log-settings",
         testsupport::sourcePath("resources/logsettings/LogSettings.xml")},
        hostEnvironment(dir), 90000);
    ASSERT_TRUE(result.started);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("SDK: merxa_Uninit")) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains("command: cut:")) << result.out.toStdString();
}

// The largest window sizes taken: a side of 16384 pixels, and 256 MiB of pixels.
TEST(HostArguments, TheLargestWindowSizesAreTaken)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* size : {"16384x600", "8192x8192"}) {
        const testsupport::ProcessResult result = testsupport::runProcess(
            HOST_PATH, {"--quit-after", "0", "--no-ribbon", "--window-size", size}, hostEnvironment(dir), 90000);
        ASSERT_TRUE(result.started) << size;
        ASSERT_FALSE(result.timedOut) << size;
        EXPECT_EQ(result.exitCode, 0) << size << result.err.toStdString();
    }
}

// On a screen that scales the window (a high-resolution one), its pixel
// buffer grows with the scale: a size taken on a screen of scale 1 may be too
// large there, and is refused with the same reason.
TEST(HostArguments, WindowSizesAreMeasuredInTheScreensPixels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment scaled = hostEnvironment(dir);
    scaled.insert("QT_SCALE_FACTOR", "2");
    struct Case {
        const char* size;
        int exitCode;
        bool ribbon; // the ribbon makes the application object itself
    };
    // 16384x600 is 32768 pixels wide at scale 2; 4096x4097 a buffer just
    // over 256 MiB; 8192x4096 is 16384x8192 pixels, twice that.
    for (const Case& c : {Case{"16384x600", 2, false}, Case{"4096x4097", 2, false}, Case{"8192x4096", 2, false},
                          Case{"8192x4096", 2, true}, Case{"8192x2048", 0, false}}) {
        const QStringList ribbon = c.ribbon ? QStringList() : QStringList{"--no-ribbon"};
        const testsupport::ProcessResult result = testsupport::runProcess(
            HOST_PATH, QStringList{"--quit-after", "0", "--window-size", c.size} + ribbon, scaled, 90000);
        ASSERT_TRUE(result.started) << c.size;
        ASSERT_FALSE(result.timedOut) << c.size;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.size << "\n" << result.err.toStdString();
        if (c.exitCode != 2)
            continue;
        const QString reason = QStringLiteral("Invalid value for --window-size: '%1' (at most 16384 pixels a side and "
                                              "256 MiB of pixels, 4 bytes each, at the screen's scale 2).")
                                   .arg(QLatin1String(c.size));
        EXPECT_TRUE(QString::fromLocal8Bit(result.err).contains(reason)) << c.size << "\n" << result.err.toStdString();
    }
}

// A contextual page asked for is one of the pages: its index and its controls
// are taken, and an index past it is refused.
TEST(HostArguments, TheContextualPageShownCounts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList context{"--ribbon-context-page", "ID_RIBBON_TIME_VIEW"};
    const testsupport::ProcessResult good = testsupport::runProcess(
        HOST_PATH,
        QStringList{"--quit-after", "0"} + context
            + QStringList{"--ribbon-page", "7", "--ribbon-click", "ID_RIBBON_TIME_VIEW_TOPICS_ON_DUE"},
        hostEnvironment(dir), 90000);
    ASSERT_TRUE(good.started);
    ASSERT_FALSE(good.timedOut);
    EXPECT_EQ(good.exitCode, 0) << good.err.toStdString();
    EXPECT_TRUE(good.out.contains("| Time View")) << good.out.toStdString();
    EXPECT_TRUE(good.out.contains("command: timeViewByDueDate:")) << good.out.toStdString();

    const testsupport::ProcessResult past = testsupport::runProcess(
        HOST_PATH, QStringList{"--quit-after", "0"} + context + QStringList{"--ribbon-page", "8"}, hostEnvironment(dir),
        90000);
    ASSERT_TRUE(past.started);
    ASSERT_FALSE(past.timedOut);
    EXPECT_EQ(past.exitCode, 2);
    EXPECT_TRUE(past.err.contains("Invalid value for --ribbon-page: '8' (a page index from 0 to 7).")) << past.err.toStdString();
}

// --quit-after ends a run whose menus are open (a menu refuses a close it did
// not see clicked, which quitting asks of every window).
TEST(HostArguments, QuitAfterEndsARunWithAMenuOpen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The menus open as soon as the window shows, long before the quit.
    const testsupport::ProcessResult result = testsupport::runProcess(
        HOST_PATH, {"--quit-after", "1000", "--ribbon-open", "ID_RIBBON_FONT_ITEM"}, hostEnvironment(dir), 90000);
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut) << "the host did not quit with a menu open";
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
}

} // namespace

// The sample host starts the SDK from the sample Merxa.ini and stops it:
// run headless in a temporary HOME, it leaves the SDK log and one counted
// launch per run.
#include <gtest/gtest.h>

#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

TEST(HostSdkFeature, StartsAndStopsTheSdkFromTheSampleIni)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The SDK log is read below from Documents/MERXA-LOG.log under this HOME, so the folder is
    // made first.
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("Documents"))));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    // The preferences file checked at the end lands in this temporary config folder, so counting
    // starts with no earlier launches.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));

    // Both runs share one HOME, so the launch count in the preferences must reach 2.
    for (int run = 1; run <= 2; ++run) {
        // Each run quits itself after 200 ms. 60000 ms is the outer limit reported through
        // timedOut.
        const auto result = testsupport::runProcess(QStringLiteral(HOST_PATH), {QStringLiteral("--quit-after"), QStringLiteral("200")},
                                                    env, 60000);
        ASSERT_TRUE(result.started);
        ASSERT_FALSE(result.timedOut);
        ASSERT_EQ(result.exitCode, 0) << result.err.constData();
        // The Init line carries the sample ini's path in the source tree and a result of 0.
        EXPECT_TRUE(result.out.contains("SDK: merxa_Init(" + testsupport::sourcePath(QStringLiteral("resources/sdk/Merxa.ini")).toUtf8()
                                        + ") returned 0\n"))
            << result.out.constData();
        EXPECT_TRUE(result.out.contains("SDK: merxa_Uninit\n"));
    }
    const QByteArray log = testsupport::readFile(home.filePath(QStringLiteral("Documents/MERXA-LOG.log")));
    EXPECT_TRUE(log.contains("merxa_Init] Call End. Ret: MerxaResult return:0\n")) << log.constData();
    // The log is shared by both runs; its last entry must be the second run's Uninit call.
    EXPECT_TRUE(log.endsWith("merxa_Uninit] Call.\n"));
    const QByteArray prefs = testsupport::readFile(home.filePath(QStringLiteral("config/QuillmapHost.preferences.json")));
    EXPECT_TRUE(prefs.contains("\"TotalLaunchCount\"")) << prefs.constData();
    EXPECT_TRUE(prefs.contains("\"value\": \"2\"")) << prefs.constData();
}

} // namespace

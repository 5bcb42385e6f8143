// Runs the sample host headless and reads the XML log it wrote.
#include <gtest/gtest.h>

#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>

TEST(HostUtilitiesLog, LogsStartAndStopThroughTheSampleSettings)
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    // A screenshot run renders and exits on its own, still starting and stopping every feature,
    // including the log.
    const auto result = testsupport::runProcess(HOST_PATH, {"--screenshot", dir.filePath("host.png")}, env, 90000);
    ASSERT_TRUE(result.started);
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.contains("Tarnwick.Log/messages.xml")) << result.out.toStdString();

    // The default folder "~/Tarnwick.Log/" is in the (temporary) home.
    const QByteArray log = testsupport::readFile(QDir(dir.path()).filePath("Tarnwick.Log/messages.xml"));
    // trimmed drops the trailing newline, so the last element is the stop entry and not an empty
    // line.
    const QList<QByteArray> lines = log.trimmed().split('\n');
    ASSERT_GE(lines.size(), 2) << log.toStdString();
    // The first entry must be the start entry, logged at Info.
    EXPECT_TRUE(lines.first().contains("<l:Category>Application Start</l:Category><l:Severity>Info</l:Severity>"));
    EXPECT_TRUE(lines.last().contains("<l:Category>Application Exit</l:Category>"));
    EXPECT_TRUE(lines.last().contains("stopped</l:Body></l:LogEntry>"));
}

// Runs the sample host against the loopback Socket.IO server: it connects
// and prints the events the server sends.
#include "testserver.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(HostSocketFeature, ConnectsAndPrintsReceivedEvents)
{
    socketio::test::TestServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    const auto result = testsupport::runProcess(HOST_PATH, {"--socket-url", server.url(), "--quit-after", "2500"},
                                                env, 60000);
    ASSERT_TRUE(result.started);
    ASSERT_FALSE(result.timedOut);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QString out = QString::fromUtf8(result.out);
    EXPECT_TRUE(out.contains(QStringLiteral("socket: connected connect"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("socket: event welcome [{\"auth\":{},\"nsp\":\"/\""))) << out.toStdString();
}

TEST(HostSocketFeature, RefusesAnAddressThatIsNotAUrl)
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    const auto result = testsupport::runProcess(HOST_PATH, {"--socket-url", "not a url", "--quit-after", "300"}, env,
                                                60000);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(result.out).contains(QStringLiteral("socket: not a URL: not a url")));
}

// Runs the sample host against the loopback Socket.IO server: it connects
// and prints the events the server sends.
#include <gtest/gtest.h>

#include "testserver.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>

TEST(HostSocketFeature, ConnectsAndPrintsReceivedEvents)
{
    // The loopback server runs in the test process; its url is handed to the host below.
    socketio::test::TestServer server;
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir.path());
    // HOME and config point into a temporary folder so the host's preferences and logs stay out of
    // the real home.
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    QProcess host;
    host.setProcessEnvironment(env);
    // The host quits by itself at the latest; the test ends it once it has seen enough.
    host.start(HOST_PATH, {"--socket-url", server.url(), "--quit-after", "30000"});
    ASSERT_TRUE(host.waitForStarted(10000));
    QString out;
    const QString connected = QStringLiteral("socket: connected connect");
    const QString welcome = QStringLiteral("socket: event welcome [{");
    QDeadlineTimer deadline(30000);
    // Waits until both lines have been seen, 30 s have passed, or the host has exited, reading in
    // 100 ms steps.
    while (!(out.contains(connected) && out.contains(welcome)) && !deadline.hasExpired()
           && host.state() == QProcess::Running) {
        host.waitForReadyRead(100);
        // Output is accumulated because a line may arrive split across reads.
        out += QString::fromUtf8(host.readAllStandardOutput());
    }
    // SIGTERM makes the host close its window as a user would; kill follows only if it has not
    // ended within 10 s.
    host.terminate();
    if (!host.waitForFinished(10000)) {
        host.kill();
        host.waitForFinished(5000);
    }
    EXPECT_TRUE(out.contains(connected)) << out.toStdString();
    EXPECT_TRUE(out.contains(welcome)) << out.toStdString();
    // The welcome event's printed JSON data must carry the "nsp" field with the namespace "/".
    EXPECT_TRUE(out.contains(QStringLiteral("\"nsp\":\"/\""))) << out.toStdString();
}

TEST(HostSocketFeature, RefusesAnAddressThatIsNotAUrl)
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    // No server is needed: the address is refused before any connection. The host must still quit
    // on its 300 ms timer with status 0.
    const auto result = testsupport::runProcess(HOST_PATH, {"--socket-url", "not a url", "--quit-after", "300"}, env,
                                                60000);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(result.out).contains(QStringLiteral("socket: not a URL: not a url")));
}

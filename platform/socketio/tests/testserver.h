// The loopback Node.js Socket.IO server (server/server.js), or the raw
// WebSocket server that misbehaves on purpose (server/rawserver.js), started
// by a test on 127.0.0.1 and stopped when this object goes. Thread: the
// test's thread.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace socketio::test {

// Runs the event loop until done() holds or timeoutMs pass; false on time-out.
// The default bound only catches a hang: on a loaded machine a reconnection's
// back-off or a child's start may take seconds, and a wait that holds returns
// at once.
constexpr int kHangMs = 60000;
bool waitUntil(const std::function<bool()>& done, int timeoutMs = kHangMs);

class TestServer {
public:
    struct Options {
        int pingIntervalMs = 300;
        int pingTimeoutMs = 1000;
        bool trace = false;
        int port = 0;    // 0: a free one
        int maxHttpBufferSize = 10000000;   // the server's limit on one incoming message
        QString script = QStringLiteral("server.js");
        QString serverDir = {};   // the folder of the script and its node_modules; empty: tests/server
    };

    TestServer();
    ~TestServer();

    // Starts the server and waits until it listens, however long a loaded
    // machine takes; false (with a reason in error()) when node or the npm
    // packages are missing, or the server ends or hangs before it listens.
    bool start(const Options& options);
    bool start() { return start(Options()); }
    // Ends the process at once (a crashed server: no close frames).
    void kill();
    // Starts again on the same port.
    bool restart();

    int port() const { return m_port; }
    QString url() const;
    QString error() const { return m_error; }

    // The packages of dir/package.json that dir/node_modules lacks.
    static QStringList missingPackages(const QString& dir);

    // Lines the server printed so far (with --trace: "recv <packet>").
    QStringList lines();
    // Waits until a printed line contains needle.
    bool waitForLine(const QString& needle, int timeoutMs = kHangMs);
    // Waits until `count` printed lines contain needle, without running the
    // event loop: work posted to this thread stays queued meanwhile.
    bool waitForLinesBlocking(const QString& needle, int count, int timeoutMs);

private:
    std::unique_ptr<QProcess> m_process;
    Options m_options;
    int m_port = 0;
    QString m_error;
    QByteArray m_pending;
    QStringList m_lines;

    void readOutput();
};

} // namespace socketio::test

/*
 * Runs the loopback test server as a child node process and turns its standard output into lines.
 * start checks for node and the npm packages, launches the script with the options as arguments,
 * waits for a "listening <port>" line and takes the port from it; restart reuses those options and
 * that port. readOutput is the one place output is read: it appends to m_pending and moves
 * complete lines into m_lines, which lines(), waitForLine and waitForLinesBlocking all share. kill
 * ends the process and runs before each start and in the destructor.
 */
#include "testserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QThread>

namespace socketio::test {

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Events are processed between checks so work queued on this thread can make done() true; the
    // 2 ms sleep keeps the loop from spinning.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

QStringList TestServer::missingPackages(const QString& dir)
{
    QFile file(dir + QStringLiteral("/package.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("package.json")};
    // An unreadable or invalid package.json gives an empty dependencies object, so nothing is
    // reported missing.
    const QJsonObject dependencies = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("dependencies")).toObject();
    QStringList missing;
    for (const QString& name : dependencies.keys())
        if (!QFileInfo::exists(dir + QStringLiteral("/node_modules/") + name + QStringLiteral("/package.json")))
            missing << name;
    return missing;
}

TestServer::TestServer() = default;

TestServer::~TestServer()
{
    kill();
}

QString TestServer::url() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

bool TestServer::start(const Options& options)
{
    // Stopping any earlier server first lets start be called again, as restart does.
    kill();
    m_options = options;
    const QString dir = options.serverDir.isEmpty() ? QStringLiteral(SOCKETIO_TEST_SERVER_DIR) : options.serverDir;
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        m_error = QStringLiteral("node is not installed (run scripts/install-deps.sh)");
        return false;
    }
    // Every package the server names, installed whole: without one, node ends
    // at its first require and the test would only see a server that never listened.
    const QStringList missing = missingPackages(dir);
    if (!missing.isEmpty()) {
        m_error = QStringLiteral("the test server's npm packages are missing in %1: %2 (run scripts/install-deps.sh)")
                      .arg(dir, missing.join(QStringLiteral(", ")));
        return false;
    }
    QStringList args{dir + QLatin1Char('/') + options.script,
                     QStringLiteral("--port"), QString::number(options.port),
                     QStringLiteral("--ping-interval"), QString::number(options.pingIntervalMs),
                     QStringLiteral("--ping-timeout"), QString::number(options.pingTimeoutMs),
                     QStringLiteral("--max-http-buffer"), QString::number(options.maxHttpBufferSize),
                     QStringLiteral("--lifetime"), QStringLiteral("120000")};
    if (options.trace)
        args << QStringLiteral("--trace");
    m_process = std::make_unique<QProcess>();
    m_process->setWorkingDirectory(dir);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(node, args);
    // The deadlines bound a hang only: node takes seconds to load socket.io on
    // a loaded machine, and the waits end as soon as it is up or gone.
    if (!m_process->waitForStarted(60000)) {
        m_error = QStringLiteral("node did not start");
        return false;
    }
    // Lines of an earlier process are dropped so the search below can only match this server's own
    // line.
    m_lines.clear();
    m_pending.clear();
    if (!waitForLine(QStringLiteral("listening "), 180000)) {
        if (m_process->state() == QProcess::NotRunning)
            m_error = QStringLiteral("the server ended before it listened (exit code %1; its messages are above)")
                          .arg(m_process->exitCode());
        else
            m_error = QStringLiteral("the server did not listen within 3 minutes");
        return false;
    }
    // The port is the text after the 10-character "listening " prefix, so "listening 41234" gives
    // 41234. When several lines match, the last one wins, and text that is not a number gives 0,
    // so start returns false.
    for (const QString& line : std::as_const(m_lines))
        if (line.startsWith(QLatin1String("listening ")))
            m_port = line.mid(10).toInt();
    return m_port > 0;
}

void TestServer::kill()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        // The wait is bounded at 5 s so that the destructor cannot hang on a process that does not
        // end.
        m_process->waitForFinished(5000);
    }
    m_process.reset();
}

bool TestServer::restart()
{
    Options again = m_options;
    // The current port is requested explicitly, so clients built from url() reach the new server
    // at the same address; port 0 would pick a free one.
    again.port = m_port;
    return start(again);
}

void TestServer::readOutput()
{
    if (!m_process)
        return;
    m_pending += m_process->readAllStandardOutput();
    qsizetype nl;
    // Only complete lines are moved. A partial last line stays in m_pending until its newline
    // arrives, and trimming also drops a trailing carriage return.
    while ((nl = m_pending.indexOf('\n')) >= 0) {
        m_lines << QString::fromUtf8(m_pending.left(nl)).trimmed();
        m_pending.remove(0, nl + 1);
    }
}

bool TestServer::waitForLinesBlocking(const QString& needle, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // checked counts the lines already scanned, so each line is counted once across iterations,
    // including lines printed before the call.
    qsizetype checked = 0;
    int seen = 0;
    for (;;) {
        readOutput();
        for (; checked < m_lines.size(); ++checked)
            if (m_lines[checked].contains(needle))
                ++seen;
        if (seen >= count)
            return true;
        if (deadline.hasExpired() || !m_process || m_process->state() == QProcess::NotRunning)
            return false;
        // Blocks up to 20 ms on the child's output without processing any events.
        m_process->waitForReadyRead(20);
    }
}

QStringList TestServer::lines()
{
    readOutput();
    return m_lines;
}

bool TestServer::waitForLine(const QString& needle, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        readOutput();
        for (const QString& line : std::as_const(m_lines))
            if (line.contains(needle))
                return true;
        if (deadline.hasExpired() || !m_process || m_process->state() == QProcess::NotRunning)
            return false;
        // Unlike waitForLinesBlocking, this runs the event loop. It rescans every line from the
        // start, so a line printed before the call also satisfies it.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        m_process->waitForReadyRead(20);
    }
}

} // namespace socketio::test

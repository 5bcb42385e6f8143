// Acknowledged round trips and one-way event rates of our Socket.IO client
// and of the official JavaScript client, against one loopback Node.js server
// started here. A plain program: it prints figures and asserts nothing.
//
//   socketio_bench [roundTrips=5000] [events=50000]
#include <socketio/manager.h>
#include <socketio/socket.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSemaphore>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One client's results: latencies in microseconds, rates in events per second.
struct Figures {
    double p50Us = 0;
    double p99Us = 0;
    double upPerSecond = 0;     // client to server
    double downPerSecond = 0;   // server to client
};

// Sorts its own copy and picks the element at p times the count, truncated and capped at the last
// index: with 5000 samples, p 0.5 picks index 2500 and p 0.99 picks index 4950.
double percentile(std::vector<double> sorted, double p)
{
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
}

// Waits at most 30 s for n permits; callers treat a timeout as a failed measurement.
bool acquire(QSemaphore& s, int n = 1)
{
    return s.tryAcquire(n, 30000);
}

std::optional<Figures> measureOurs(const QString& url, int roundTrips, int events)
{
    socketio::Manager manager(QUrl(url), {{QStringLiteral("reconnects"), false}});
    socketio::Socket* socket = manager.defaultSocket();
    QSemaphore connected, acked, ticks;
    int received = 0;
    socket->on(socketio::ClientEvent::Connect, [&](const QVariantList&, const socketio::Ack&) { connected.release(); });
    // The handler releases ticks once, when the count reaches events, so a single acquire waits
    // for the whole burst.
    socket->on(QStringLiteral("tick"), [&](const QVariantList&, const socketio::Ack&) {
        if (++received == events)
            ticks.release();
    });
    socket->connect();
    if (!acquire(connected))
        return std::nullopt;

    QVariantList answer;
    // Shared by the round trips and by count-end: it stores the server's answer, then wakes the
    // waiting acquire.
    const auto ack = [&](const QVariantList& items) {
        answer = items;
        acked.release();
    };
    // 200 untimed round trips before measuring.
    for (int i = 0; i < 200; ++i) {   // warm-up
        socket->emitWithAck(QStringLiteral("ack"), {i}).timingOut(0, ack);
        if (!acquire(acked))
            return std::nullopt;
    }
    std::vector<double> rtts;
    rtts.reserve(size_t(roundTrips));
    QElapsedTimer clock;
    // Only one acknowledgement is outstanding at a time; each sample runs from just before the
    // emit until acquire returns.
    for (int i = 0; i < roundTrips; ++i) {
        clock.start();
        socket->emitWithAck(QStringLiteral("ack"), {i}).timingOut(0, ack);
        if (!acquire(acked))
            return std::nullopt;
        rtts.push_back(double(clock.nsecsElapsed()) / 1000.0);
    }

    Figures f;
    f.p50Us = percentile(rtts, 0.5);
    f.p99Us = percentile(rtts, 0.99);

    // The up rate divides the first item of the count-end answer by the seconds from the first
    // count emit through that acknowledgement, for example 50000 over 0.5 s gives 100000 per
    // second.
    socket->emitEvent(QStringLiteral("count-start"), {});
    clock.start();
    for (int i = 0; i < events; ++i)
        socket->emitEvent(QStringLiteral("count"), {i});
    socket->emitWithAck(QStringLiteral("count-end"), {}).timingOut(0, ack);
    if (!acquire(acked))
        return std::nullopt;
    f.upPerSecond = answer.value(0).toDouble() / (double(clock.nsecsElapsed()) / 1e9);

    // The down rate runs from the burst request until the last tick arrives.
    clock.start();
    socket->emitEvent(QStringLiteral("burst"), {events});
    if (!acquire(ticks))
        return std::nullopt;
    f.downPerSecond = events / (double(clock.nsecsElapsed()) / 1e9);
    return f;
}

std::optional<Figures> measureOfficial(const QString& url, int roundTrips, int events)
{
    QProcess node;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the client script load packages from the server's node_modules.
    env.insert(QStringLiteral("NODE_PATH"), QStringLiteral(SOCKETIO_SERVER_DIR "/node_modules"));
    node.setProcessEnvironment(env);
    node.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    node.start(QStringLiteral("node"), {QStringLiteral(SOCKETIO_BENCH_DIR "/bench_client.js"), url,
                                        QString::number(roundTrips), QString::number(events)});
    // Waits up to 120 s; a timeout or a nonzero exit counts as a failed measurement.
    if (!node.waitForFinished(120000) || node.exitCode() != 0)
        return std::nullopt;
    // The script's standard output is parsed as one JSON object; a missing key reads as 0.
    const QJsonObject o = QJsonDocument::fromJson(node.readAllStandardOutput()).object();
    Figures f;
    f.p50Us = o.value(QStringLiteral("p50")).toDouble();
    f.p99Us = o.value(QStringLiteral("p99")).toDouble();
    f.upPerSecond = o.value(QStringLiteral("upRate")).toDouble();
    f.downPerSecond = o.value(QStringLiteral("downRate")).toDouble();
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // An argument that is not a number reads as 0.
    const int roundTrips = args.size() > 1 ? args[1].toInt() : 5000;
    const int events = args.size() > 2 ? args[2].toInt() : 50000;

    QProcess server;
    server.setWorkingDirectory(QStringLiteral(SOCKETIO_SERVER_DIR));
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("node"), {QStringLiteral("server.js")});
    if (!server.waitForStarted(5000) || !server.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the Node.js server did not start (run scripts/install-deps.sh)\n");
        return 1;
    }
    const QString line = QString::fromUtf8(server.readLine()).trimmed();
    const QString url = QStringLiteral("http://127.0.0.1:%1").arg(line.section(QLatin1Char(' '), 1).toInt());

    // The two clients run one after the other against the same server, ours first.
    const std::optional<Figures> ours = measureOurs(url, roundTrips, events);
    const std::optional<Figures> official = measureOfficial(url, roundTrips, events);
    server.kill();
    server.waitForFinished(5000);
    if (!ours || !official) {
        // When ours succeeded, the failure must be the official client's.
        std::fprintf(stderr, "a measurement failed (%s)\n", ours ? "official client" : "our client");
        return 1;
    }

    std::printf("Socket.IO over WebSocket, loopback, %d acknowledged round trips, %d events each way\n", roundTrips,
                events);
    std::printf("%-28s %14s %14s %10s\n", "", "ours (Qt)", "socket.io-client", "ours/theirs");
    const auto row = [](const char* name, double a, double b, const char* unit) {
        // The ratio is ours over theirs: below 1 means lower latency for ours, above 1 means a
        // higher rate.
        std::printf("%-28s %11.1f %s %13.1f %s %9.2fx\n", name, a, unit, b, unit, a / b);
    };
    row("ack round trip p50", ours->p50Us, official->p50Us, "us");
    row("ack round trip p99", ours->p99Us, official->p99Us, "us");
    row("events/s client->server", ours->upPerSecond, official->upPerSecond, "  ");
    row("events/s server->client", ours->downPerSecond, official->downPerSecond, "  ");
    return 0;
}

// The client against the real Node.js Socket.IO server, in both protocol
// modes: Socket.IO 5 over Engine.IO 4 and Socket.IO 4 over Engine.IO 3.
#include <gtest/gtest.h>

#include "socketio/manager.h"
#include "socketio/socket.h"
#include "testserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>
#include <memory>
#include <thread>

using namespace socketio;
using socketio::test::TestServer;
using socketio::test::waitUntil;

namespace {

// Everything a socket dispatches, client notifications and server events.
// The handlers share the record: they run on the manager's thread until the
// manager stops, which may be after the recorder is gone.
class Recorder {
public:
    void attach(Socket* socket)
    {
        // The lambda holds its own reference to the state, not to this Recorder.
        socket->onAny([state = m_state](const AnyEvent& e) {
            QMutexLocker lock(&state->mutex);
            state->events.append(e);
        });
    }
    // A copy taken under the lock, in arrival order, so callers read it while the manager's thread
    // keeps appending.
    QList<AnyEvent> named(const QString& name) const
    {
        QMutexLocker lock(&m_state->mutex);
        QList<AnyEvent> out;
        for (const AnyEvent& e : m_state->events)
            if (e.event == name)
                out.append(e);
        return out;
    }
    int count(const QString& name) const { return int(named(name).size()); }
    // Polls count until at least n events of name have arrived or timeoutMs passes; counts are
    // cumulative, so waitFor("connect", 2) after the first join waits for the second one.
    bool waitFor(const QString& name, int n = 1, int timeoutMs = socketio::test::kHangMs) const
    {
        return waitUntil([&] { return count(name) >= n; }, timeoutMs);
    }
    QVariantList last(const QString& name) const
    {
        const QList<AnyEvent> all = named(name);
        // An event never recorded yields an empty list, so value(0) on it gives an invalid
        // QVariant.
        return all.isEmpty() ? QVariantList() : all.last().items;
    }

private:
    struct State {
        QMutex mutex;
        QList<AnyEvent> events;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

class ClientTest : public ::testing::TestWithParam<ProtocolVersion> {
protected:
    void SetUp() override
    {
        // Each test gets its own server; a start failure ends the test with the server's error.
        ASSERT_TRUE(server.start()) << server.error().toStdString();
    }

    // The version is always set from the test parameter, replacing any given in extra; the
    // reconnection waits default to 100 and 300 ms so reconnection tests finish quickly unless
    // extra sets its own.
    QVariantMap config(QVariantMap extra = {}) const
    {
        extra.insert(QStringLiteral("version"), int(GetParam()));
        if (!extra.contains(QStringLiteral("reconnectWait")))
            extra.insert(QStringLiteral("reconnectWait"), 100);
        if (!extra.contains(QStringLiteral("reconnectWaitMax")))
            extra.insert(QStringLiteral("reconnectWaitMax"), 300);
        return extra;
    }

    // A connected socket of nsp with a recorder attached.
    Socket* connected(Manager& manager, Recorder& recorder, const QString& nsp = QStringLiteral("/"),
                      std::optional<QVariantMap> payload = std::nullopt)
    {
        Socket* socket = manager.socket(nsp);
        // Attached before connect so the connect notification cannot be missed.
        recorder.attach(socket);
        socket->connect(payload, 5.0);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
        // void.
        EXPECT_TRUE(recorder.waitFor(QStringLiteral("connect")));
        EXPECT_EQ(socket->status(), SocketStatus::Connected);
        return socket;
    }

    TestServer server;
};

// One fixed byte array, used wherever the tests check that binary values round-trip unchanged.
const QByteArray kBytes("\x00\x01\x02\xff", 4);

} // namespace

// Query items and extra headers reach the server, every JSON kind and a binary attachment decode,
// the echo returns what was sent, and a burst keeps its order.
TEST_P(ClientTest, ConnectsAndExchangesEveryKindOfValue)
{
    Manager manager(QUrl(server.url()),
                    config({{QStringLiteral("query"), QVariantMap{{QStringLiteral("room"), QStringLiteral("blue")}}},
                            {QStringLiteral("extraHeaders"),
                             QVariantMap{{QStringLiteral("X-Quillmap"), QStringLiteral("hello")}}}}));
    Recorder rec;
    Socket* socket = connected(manager, rec);
    ASSERT_TRUE(rec.waitFor(QStringLiteral("welcome")));
    const QVariantMap welcome = rec.last(QStringLiteral("welcome")).value(0).toMap();
    EXPECT_EQ(welcome.value(QStringLiteral("nsp")).toString(), QStringLiteral("/"));
    EXPECT_EQ(welcome.value(QStringLiteral("query")).toMap().value(QStringLiteral("room")).toString(),
              QStringLiteral("blue"));
    EXPECT_EQ(welcome.value(QStringLiteral("header")).toString(), QStringLiteral("hello"));

    // Server to client: every JSON kind and a binary attachment.
    socket->emitEvent(QStringLiteral("send-kinds"), {});
    ASSERT_TRUE(rec.waitFor(QStringLiteral("kinds")));
    const QVariantList kinds = rec.last(QStringLiteral("kinds"));
    ASSERT_EQ(kinds.size(), 10);
    EXPECT_EQ(kinds[0].toString(), QStringLiteral("text"));
    // Whole numbers decode as qint64, not as int or double.
    EXPECT_EQ(kinds[1].metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(kinds[1].toLongLong(), 42);
    EXPECT_EQ(kinds[2].toLongLong(), -7);
    EXPECT_EQ(kinds[3].toDouble(), 2.5);
    EXPECT_EQ(kinds[4].metaType().id(), QMetaType::Bool);
    EXPECT_TRUE(kinds[4].toBool());
    EXPECT_FALSE(kinds[5].toBool());
    // JSON null decodes as a nullptr-typed QVariant, not as an invalid one.
    EXPECT_EQ(kinds[6].metaType().id(), QMetaType::Nullptr);
    EXPECT_EQ(kinds[7].toList().value(2).toList().value(0).toLongLong(), 3);
    EXPECT_EQ(kinds[8].toMap().value(QStringLiteral("nested")).toMap().value(QStringLiteral("list")).toList().size(), 2);
    EXPECT_EQ(kinds[9].metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(kinds[9].toByteArray(), kBytes);

    // Client to server and back: the echo returns what we sent, binary included.
    const QVariantList sent{QStringLiteral("héllo"), 7, 0.25, false, QVariant::fromValue(nullptr),
                            QVariantMap{{QStringLiteral("bin"), kBytes}}, QVariantList{kBytes, 1}};
    bool written = false;
    socket->emitEvent(QStringLiteral("echo"), sent, [&] { written = true; });
    ASSERT_TRUE(rec.waitFor(QStringLiteral("echo")));
    EXPECT_TRUE(written);
    const QVariantList echoed = rec.last(QStringLiteral("echo"));
    ASSERT_EQ(echoed.size(), sent.size());
    EXPECT_EQ(echoed[0].toString(), QStringLiteral("héllo"));
    EXPECT_EQ(echoed[1].toLongLong(), 7);
    EXPECT_EQ(echoed[2].toDouble(), 0.25);
    EXPECT_EQ(echoed[3].metaType().id(), QMetaType::Bool);
    EXPECT_EQ(echoed[4].metaType().id(), QMetaType::Nullptr);
    EXPECT_EQ(echoed[5].toMap().value(QStringLiteral("bin")).toByteArray(), kBytes);
    EXPECT_EQ(echoed[6].toList().value(0).toByteArray(), kBytes);

    // Many events keep their order.
    socket->emitEvent(QStringLiteral("burst"), {200});
    ASSERT_TRUE(rec.waitFor(QStringLiteral("tick"), 200));
    const QList<AnyEvent> ticks = rec.named(QStringLiteral("tick"));
    for (int i = 0; i < ticks.size(); ++i)
        ASSERT_EQ(ticks[i].items.value(0).toInt(), i);
}

// An ack answered within its time-out, one left unanswered until it times out, and a server
// request answered by a client handler.
TEST_P(ClientTest, AcknowledgementsBothWaysAndTheirTimeOut)
{
    Manager manager(QUrl(server.url()), config());
    Recorder rec;
    Socket* socket = connected(manager, rec);

    QMutex mutex;
    QList<QVariantList> answers;
    auto record = [&](const QVariantList& items) {
        QMutexLocker lock(&mutex);
        answers.append(items);
    };
    // answers[0] comes from the prompt ack, answers[1] from never-ack after 0.3 s.
    socket->emitWithAck(QStringLiteral("ack"), {1, QStringLiteral("a"), kBytes}).timingOut(5, record);
    socket->emitWithAck(QStringLiteral("never-ack"), {}).timingOut(0.3, record);
    ASSERT_TRUE(waitUntil([&] { QMutexLocker lock(&mutex); return answers.size() == 2; }));
    EXPECT_EQ(answers[0].value(0).toLongLong(), 1);
    EXPECT_EQ(answers[0].value(1).toString(), QStringLiteral("a"));
    EXPECT_EQ(answers[0].value(2).toByteArray(), kBytes);
    EXPECT_EQ(answers[1], QVariantList{QStringLiteral("NO ACK")});

    // The server asks; our handler answers through its Ack.
    socket->on(QStringLiteral("question"), [](const QVariantList& items, const Ack& ack) {
        // expected is true because the server's event carried an id.
        EXPECT_TRUE(ack.expected());
        ack.send({items.value(0).toString() + QStringLiteral("!")});
        ack.send({QStringLiteral("twice")});   // only the first answer goes out
    });
    socket->emitEvent(QStringLiteral("ask-client"), {QStringLiteral("why")});
    ASSERT_TRUE(rec.waitFor(QStringLiteral("answer")));
    EXPECT_EQ(rec.last(QStringLiteral("answer")), QVariantList{QStringLiteral("why!")});
}

// Three namespaces over one manager: a payload delivered as auth, a middleware refusal reported as
// an internal error, and a second attempt with the token.
TEST_P(ClientTest, NamespacesWithPayloadAndMiddlewareRefusal)
{
    Manager manager(QUrl(server.url()), config());
    Recorder root, chat, refused, allowed;
    connected(manager, root);
    const QVariantMap token{{QStringLiteral("token"), QStringLiteral("secret")}};
    connected(manager, chat, QStringLiteral("/chat"), token);
    ASSERT_TRUE(chat.waitFor(QStringLiteral("welcome")));
    const QVariantMap welcome = chat.last(QStringLiteral("welcome")).value(0).toMap();
    EXPECT_EQ(welcome.value(QStringLiteral("nsp")).toString(), QStringLiteral("/chat"));
    // Protocol 5 sends the payload as the CONNECT packet's data, protocol 4 as
    // the namespace's query string; this server reads both as auth.
    EXPECT_EQ(welcome.value(QStringLiteral("auth")).toMap().value(QStringLiteral("token")).toString(), QStringLiteral("secret"));

    Socket* guarded = manager.socket(QStringLiteral("/private"));
    refused.attach(guarded);
    guarded->connect(std::nullopt, 5.0);
    ASSERT_TRUE(refused.waitFor(QStringLiteral("error")));
    // internal marks the refusal as the client error notification rather than a server event named
    // "error".
    EXPECT_TRUE(refused.named(QStringLiteral("error")).first().internal);
    EXPECT_TRUE(waitUntil([&] { return guarded->status() == SocketStatus::Disconnected; }));
    EXPECT_EQ(refused.count(QStringLiteral("connect")), 0);

    // Also removes the refused recorder's handler, so the second attempt is seen only by allowed.
    guarded->removeAllHandlers();
    allowed.attach(guarded);
    // Joining again works because the refusal left the socket Disconnected.
    guarded->connect(token, 5.0);
    ASSERT_TRUE(allowed.waitFor(QStringLiteral("connect")));
    // The other namespaces kept working over the same connection.
    manager.socket(QStringLiteral("/"))->emitEvent(QStringLiteral("echo"), {1});
    EXPECT_TRUE(root.waitFor(QStringLiteral("echo")));
}

// Heartbeats surface as internal ping and pong notifications; waiting for two of each shows they
// repeat.
TEST_P(ClientTest, PingAndPongNotifications)
{
    Manager manager(QUrl(server.url()), config());
    Recorder rec;
    connected(manager, rec);
    EXPECT_TRUE(rec.waitFor(QStringLiteral("ping"), 2));
    EXPECT_TRUE(rec.waitFor(QStringLiteral("pong"), 2));
    EXPECT_TRUE(rec.named(QStringLiteral("ping")).first().internal);
}

// An emit made before connect is buffered and goes out once the namespace joins, with no error.
TEST_P(ClientTest, EmitsBeforeTheConnectionWaitForIt)
{
    Manager manager(QUrl(server.url()), config());
    Socket* socket = manager.socket(QStringLiteral("/"));
    Recorder rec;
    rec.attach(socket);
    socket->emitEvent(QStringLiteral("echo"), {QStringLiteral("early")});
    socket->connect();
    ASSERT_TRUE(rec.waitFor(QStringLiteral("echo")));
    EXPECT_EQ(rec.last(QStringLiteral("echo")), QVariantList{QStringLiteral("early")});
    EXPECT_EQ(rec.count(QStringLiteral("error")), 0);
}

// A handler that removes itself and registers another while the dispatch runs.
TEST_P(ClientTest, HandlersMayChangeTheHandlerListWhileRunning)
{
    Manager manager(QUrl(server.url()), config());
    Recorder rec;
    Socket* socket = connected(manager, rec);
    std::atomic<int> first{0}, added{0};
    Socket::HandlerId self = 0;
    // self is captured by reference, so it holds the id by the time the handler runs.
    self = socket->on(QStringLiteral("echo"), [&](const QVariantList&, const Ack&) {
        ++first;
        socket->off(self);
        socket->on(QStringLiteral("echo"), [&](const QVariantList&, const Ack&) { ++added; });
    });
    socket->emitEvent(QStringLiteral("echo"), {1});
    socket->emitEvent(QStringLiteral("echo"), {2});
    ASSERT_TRUE(rec.waitFor(QStringLiteral("echo"), 2));
    // The first echo runs only the first handler, since the one it adds lands after the copy was
    // taken; the second runs only the added one, so each counter ends at 1.
    EXPECT_TRUE(waitUntil([&] { return added.load() == 1; }));
    EXPECT_EQ(first.load(), 1);
}

// A disconnect made by the server ends the socket with no reconnection attempts.
TEST_P(ClientTest, ServerDisconnectDoesNotReconnect)
{
    Manager manager(QUrl(server.url()), config());
    Recorder rec;
    Socket* socket = connected(manager, rec);
    socket->emitEvent(QStringLiteral("close-me"), {});
    ASSERT_TRUE(rec.waitFor(QStringLiteral("disconnect")));
    EXPECT_EQ(rec.last(QStringLiteral("disconnect")), QVariantList{QStringLiteral("io server disconnect")});
    EXPECT_EQ(socket->status(), SocketStatus::Disconnected);
    // Several back-off periods pass without an attempt.
    QTest::qWait(500);
    EXPECT_EQ(rec.count(QStringLiteral("reconnectAttempt")), 0);
    EXPECT_EQ(rec.count(QStringLiteral("connect")), 1);

    // Joining again works on a fresh connection.
    socket->connect();
    EXPECT_TRUE(rec.waitFor(QStringLiteral("connect"), 2));
}

// After the server is killed the reason is "transport close" and the socket stays Connecting while
// attempts go on.
TEST_P(ClientTest, KilledServerIsReconnectedWhenItReturns)
{
    Manager manager(QUrl(server.url()), config());
    Recorder rec;
    Socket* socket = connected(manager, rec);
    server.kill();
    ASSERT_TRUE(rec.waitFor(QStringLiteral("disconnect")));
    EXPECT_EQ(rec.last(QStringLiteral("disconnect")), QVariantList{QStringLiteral("transport close")});
    // Two attempts show the back-off keeps retrying while the server is down.
    ASSERT_TRUE(rec.waitFor(QStringLiteral("reconnectAttempt"), 2));
    EXPECT_EQ(socket->status(), SocketStatus::Connecting);
    ASSERT_TRUE(server.restart()) << server.error().toStdString();
    // The second connect notification, after the initial join.
    ASSERT_TRUE(rec.waitFor(QStringLiteral("connect"), 2));
    socket->emitEvent(QStringLiteral("echo"), {QStringLiteral("back")});
    EXPECT_TRUE(rec.waitFor(QStringLiteral("echo")));
}

// Nothing listens on the freed port, so the connection is refused; with reconnects off the socket
// ends Disconnected after one error.
TEST_P(ClientTest, RefusedPortReportsAnErrorAndGivesUpWithoutReconnects)
{
    const int port = server.port();
    server.kill();
    Manager manager(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)),
                    config({{QStringLiteral("reconnects"), false}}));
    Socket* socket = manager.socket(QStringLiteral("/"));
    Recorder rec;
    rec.attach(socket);
    socket->connect(std::nullopt, 5.0);
    ASSERT_TRUE(rec.waitFor(QStringLiteral("error")));
    EXPECT_TRUE(waitUntil([&] { return socket->status() == SocketStatus::Disconnected; }));
    EXPECT_EQ(rec.count(QStringLiteral("connect")), 0);
}

TEST_P(ClientTest, ListenerThatNeverAnswersTimesOut)
{
    // Accepts TCP connections on any free local port but never answers them.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    std::atomic<bool> timedOut{false};   // outlives both managers, whose time-outs set it
    Manager manager(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())),
                    config({{QStringLiteral("reconnects"), false}, {QStringLiteral("connectTimeout"), 300}}));
    Socket* socket = manager.socket(QStringLiteral("/"));
    Recorder rec;
    rec.attach(socket);
    socket->connect(std::nullopt, 5.0, [&] { timedOut = true; });
    ASSERT_TRUE(rec.waitFor(QStringLiteral("error")));
    EXPECT_EQ(rec.last(QStringLiteral("error")), QVariantList{QStringLiteral("Connection timed out")});

    // The socket's own time-out also ends an attempt the engine keeps waiting on.
    Manager patient(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())), config());
    Socket* other = patient.socket(QStringLiteral("/"));
    // The socket's 0.3 s time-out fires first, calls the handler and leaves the socket
    // Disconnected.
    other->connect(std::nullopt, 0.3, [&] { timedOut = true; });
    EXPECT_TRUE(waitUntil([&] { return timedOut.load(); }));
    EXPECT_EQ(other->status(), SocketStatus::Disconnected);
}

TEST_P(ClientTest, BrokenAndOversizedPacketsFromTheServerAreReportedAndSkipped)
{
    // A client limit of 1000 bytes per message from the server.
    Manager manager(QUrl(server.url()), config({{QStringLiteral("maxPayload"), 1000}}));
    Recorder rec;
    Socket* socket = connected(manager, rec);
    socket->emitEvent(QStringLiteral("send-garbage"), {});
    // The three broken packets each raise an error while the link stays up.
    ASSERT_TRUE(rec.waitFor(QStringLiteral("error"), 3));
    EXPECT_EQ(socket->status(), SocketStatus::Connected);
    // A message over the limit is refused before it is buffered, and the
    // link is dropped as broken (a transport error), so the client reconnects.
    socket->emitEvent(QStringLiteral("echo"), {QString(1500, QLatin1Char('x'))});
    // The fourth error is the close caused by the oversized message.
    ASSERT_TRUE(rec.waitFor(QStringLiteral("error"), 4));
    EXPECT_TRUE(rec.last(QStringLiteral("error")).value(0).toString().startsWith(
        QStringLiteral("The connection was closed with code 1009")))
        << rec.last(QStringLiteral("error")).value(0).toString().toStdString();
    // A second join shows the client reconnected after the broken link.
    ASSERT_TRUE(rec.waitFor(QStringLiteral("connect"), 2));
    socket->emitEvent(QStringLiteral("echo"), {QStringLiteral("still here")});
    ASSERT_TRUE(rec.waitFor(QStringLiteral("echo")));
    EXPECT_EQ(socket->status(), SocketStatus::Connected);
}

// A manager destroyed while connected, then an explicit disconnect whose packet must reach the
// traced server.
TEST_P(ClientTest, DestroyingTheManagerClosesTheConnection)
{
    TestServer traced;
    TestServer::Options options;
    options.trace = true;
    // With trace on, the server writes a line for what it receives, read through waitForLine and
    // lines().
    ASSERT_TRUE(traced.start(options));
    {
        Manager manager(QUrl(traced.url()), config());
        Recorder rec;
        Socket* socket = connected(manager, rec);
        socket->emitEvent(QStringLiteral("echo"), {QStringLiteral("bye")});
        ASSERT_TRUE(rec.waitFor(QStringLiteral("echo")));
    }
    // Leaving a namespace puts its DISCONNECT packet on the wire.
    Manager manager(QUrl(traced.url()), config());
    Recorder rec;
    Socket* socket = connected(manager, rec);
    socket->disconnect();
    ASSERT_TRUE(rec.waitFor(QStringLiteral("disconnect")));
    EXPECT_EQ(rec.last(QStringLiteral("disconnect")), QVariantList{QStringLiteral("io client disconnect")});
    EXPECT_TRUE(traced.waitForLine(QStringLiteral("recv 1")));
}

// stop() while another thread keeps posting emits and ack time-outs: no echo handler or ack
// callback may run once stop has returned.
TEST_P(ClientTest, StopWaitsForRunningWorkAndRunsNothingAfterIt)
{
    std::atomic<bool> stopReturned{false}, posting{true};
    std::atomic<int> lateRuns{0}, echoes{0};
    Manager manager(QUrl(server.url()), config());
    Recorder rec;
    Socket* socket = connected(manager, rec);
    socket->on(QStringLiteral("echo"), [&](const QVariantList&, const Ack&) {
        ++echoes;
        QThread::msleep(5);   // widens the window in which stop() meets a running handler
        if (stopReturned)
            ++lateRuns;
    });
    // Another thread keeps posting work (some of it arming time-outs) while the manager stops.
    std::thread poster([&] {
        while (posting) {
            // Each never-ack emit arms a 5 s time-out, so timers are still pending when stop runs.
            socket->emitWithAck(QStringLiteral("never-ack"), {}).timingOut(5, [&](const QVariantList&) {
                if (stopReturned)
                    ++lateRuns;
            });
            socket->emitEvent(QStringLiteral("echo"), {1});
            // Paced, so on a loaded machine the posts never starve the echoes they wait for.
            QThread::msleep(1);
        }
    });
    EXPECT_TRUE(waitUntil([&] { return echoes.load() >= 3; }));
    manager.stop();
    stopReturned = true;
    // Leaves time for any task still queued to run and be counted.
    QThread::msleep(50);
    // The poster has kept calling the stopped manager until now, so posts made after stop are
    // checked too.
    posting = false;
    poster.join();
    EXPECT_EQ(lateRuns.load(), 0);
}

// Each TEST_P of ClientTest runs once per protocol, named v5 and v4 in the output.
INSTANTIATE_TEST_SUITE_P(Protocols, ClientTest, ::testing::Values(ProtocolVersion::V5, ProtocolVersion::V4),
                         [](const auto& info) { return info.param == ProtocolVersion::V5 ? "v5" : "v4"; });

// ---------------------------------------------------------------------------
// Every emit ends in one callback, also when the connection fails under it.

TEST_P(ClientTest, TimedOutEmitIsNeverSentAfterTheReconnection)
{
    TestServer traced;
    // A traced server, so every packet it receives can be searched for the stale emit.
    ASSERT_TRUE(traced.start({.trace = true}));
    Manager manager(QUrl(traced.url()), config());
    Recorder rec;
    Socket* socket = connected(manager, rec);
    traced.kill();
    ASSERT_TRUE(rec.waitFor(QStringLiteral("disconnect")));

    // Both wait for the connection; only the one whose answer is still wanted may go.
    std::atomic<int> noAcks{0};
    // 0.2 s runs out while the server is down, so the time-out removes the buffered emit before
    // any reconnection.
    socket->emitWithAck(QStringLiteral("echo"), {QStringLiteral("stale")}).timingOut(0.2, [&](const QVariantList& items) {
        if (items == QVariantList{QStringLiteral("NO ACK")})
            ++noAcks;
    });
    socket->emitEvent(QStringLiteral("echo"), {QStringLiteral("fresh")});
    ASSERT_TRUE(waitUntil([&] { return noAcks.load() == 1; }));
    ASSERT_TRUE(traced.restart()) << traced.error().toStdString();
    ASSERT_TRUE(rec.waitFor(QStringLiteral("connect"), 2));
    ASSERT_TRUE(rec.waitFor(QStringLiteral("echo")));
    EXPECT_EQ(rec.last(QStringLiteral("echo")), QVariantList{QStringLiteral("fresh")});
    // Leaves time for a late stale emit to appear in the trace before it is checked.
    QTest::qWait(200);
    for (const QString& line : traced.lines())
        EXPECT_FALSE(line.contains(QStringLiteral("stale"))) << line.toStdString();
}

// With a single reconnection attempt the manager gives up, and each kind of waiting emit still
// gets one answer.
TEST_P(ClientTest, GivingUpReconnectionAnswersEveryWaitingEmit)
{
    Manager manager(QUrl(server.url()), config({{QStringLiteral("reconnectAttempts"), 1}}));
    Recorder rec;
    Socket* socket = connected(manager, rec);
    // Sent on the connection that is about to go: the server can never answer it.
    QMutex mutex;
    QStringList outcomes;
    const auto note = [&](const QString& what) {
        QMutexLocker lock(&mutex);
        outcomes << what;
    };
    // A zero time-out arms no timer, so only the lost connection can answer this ack.
    socket->emitWithAck(QStringLiteral("never-ack"), {}).timingOut(0, [&](const QVariantList& items) {
        note(QStringLiteral("sent ack: ") + items.value(0).toString());
    });
    socket->emitEvent(QStringLiteral("echo"), {1});
    // The echo coming back shows the never-ack emit went out on the live connection before it.
    ASSERT_TRUE(rec.waitFor(QStringLiteral("echo")));
    server.kill();
    ASSERT_TRUE(rec.waitFor(QStringLiteral("disconnect")));
    // Buffered while the manager tries to reconnect, with no timer of its own.
    socket->emitWithAck(QStringLiteral("ack"), {1}).timingOut(0, [&](const QVariantList& items) {
        note(QStringLiteral("buffered ack: ") + items.value(0).toString());
    });
    socket->emitEvent(
        QStringLiteral("echo"), {2}, [&] { note(QStringLiteral("buffered emit: sent")); },
        [&](const QString& reason) { note(QStringLiteral("buffered emit: ") + reason); });

    ASSERT_TRUE(waitUntil([&] { return socket->status() == SocketStatus::Disconnected; }));
    ASSERT_TRUE(waitUntil([&] { QMutexLocker lock(&mutex); return outcomes.size() == 3; }));
    QMutexLocker lock(&mutex);
    // The three outcomes arrive in no fixed order, hence the sort.
    outcomes.sort();
    // "Reconnect Failed" is the reason given to buffered plain emits once the attempts run out.
    EXPECT_EQ(outcomes, QStringList({QStringLiteral("buffered ack: NO ACK"),
                                     QStringLiteral("buffered emit: Reconnect Failed"),
                                     QStringLiteral("sent ack: NO ACK")}));
}

TEST_P(ClientTest, EmitOverTheServersLimitIsRefusedAndTheLinkStays)
{
    if (GetParam() == ProtocolVersion::V4)
        GTEST_SKIP() << "Engine.IO 3 servers do not announce their limit";
    TestServer small;
    // A server limit of 1000 bytes, announced to the client at the handshake.
    ASSERT_TRUE(small.start({.maxHttpBufferSize = 1000}));
    Manager manager(QUrl(small.url()), config());
    Recorder rec;
    Socket* socket = connected(manager, rec);
    std::atomic<bool> completed{false};
    QString refusal;
    std::atomic<bool> refused{false};
    socket->emitEvent(
        QStringLiteral("echo"), {QString(2000, QLatin1Char('x'))}, [&] { completed = true; },
        [&](const QString& reason) {
            refusal = reason;
            refused = true;
        });
    // The 2000-character emit is refused on the client with a reason naming the limit.
    ASSERT_TRUE(waitUntil([&] { return refused.load(); }));
    EXPECT_EQ(refusal, QStringLiteral("Packet larger than the server's limit of 1000 bytes"));
    socket->emitEvent(QStringLiteral("echo"), {QStringLiteral("small")});
    ASSERT_TRUE(rec.waitFor(QStringLiteral("echo")));
    // A refused emit never runs its completion, and the connection stays up.
    EXPECT_FALSE(completed.load());
    EXPECT_EQ(rec.count(QStringLiteral("disconnect")), 0);
}

TEST_P(ClientTest, PublicCallsFromOtherThreads)
{
    Manager manager(QUrl(server.url()), config());
    Recorder rec;
    Socket* socket = connected(manager, rec);
    // From the test's own thread, then from a third one: each call is posted
    // to the manager's thread (a call made here used to touch the socket
    // notifiers of another thread and crash).
    manager.disconnect();
    // The disconnect made from the test's thread reaches the socket.
    ASSERT_TRUE(rec.waitFor(QStringLiteral("disconnect")));
    EXPECT_TRUE(waitUntil([&] { return manager.status() == SocketStatus::Disconnected; }));

    socket->connect(std::nullopt, 5.0);
    ASSERT_TRUE(rec.waitFor(QStringLiteral("connect"), 2));
    std::thread other([&] {
        Packet packet;
        packet.data = {QStringLiteral("echo"), QStringLiteral("from a thread")};
        manager.sendPacket(packet);
        // Both calls from a second thread are posted, and the socket receives its disconnect.
        manager.disconnectSocket(socket);
    });
    other.join();
    ASSERT_TRUE(rec.waitFor(QStringLiteral("disconnect"), 2));
    std::thread third([&] {
        // Four calls in a row from a third thread; all are posted, and the last disconnect leaves
        // the manager Disconnected.
        manager.disconnect();
        manager.connect();
        manager.addEngine();
        manager.disconnect();
    });
    third.join();
    manager.runOnHandleQueue([] {});   // what the thread posted has run
    EXPECT_EQ(manager.status(), SocketStatus::Disconnected);
    socket->connect(std::nullopt, 5.0);
    ASSERT_TRUE(rec.waitFor(QStringLiteral("connect"), 3));
}

// ---------------------------------------------------------------------------
// Against a raw WebSocket server that breaks the rules on purpose.

namespace {

// Runs rawserver.js in place of the regular server; each manager's query picks the scenario it
// plays.
class HostileServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start({.script = QStringLiteral("rawserver.js")})) << server.error().toStdString();
    }
    // A manager for one scenario of the raw server; query items pass through.
    std::unique_ptr<Manager> manager(const QVariantMap& query, QVariantMap extra = {})
    {
        // The query is always replaced by the given one; the reconnection waits default to 50 and
        // 100 ms.
        extra.insert(QStringLiteral("query"), query);
        if (!extra.contains(QStringLiteral("reconnectWait")))
            extra.insert(QStringLiteral("reconnectWait"), 50);
        if (!extra.contains(QStringLiteral("reconnectWaitMax")))
            extra.insert(QStringLiteral("reconnectWaitMax"), 100);
        return std::make_unique<Manager>(QUrl(server.url()), extra);
    }
    // Unlike connected, does not wait, so scenarios that never join still return their socket.
    Socket* start(Manager& m, Recorder& rec)
    {
        Socket* socket = m.socket(QStringLiteral("/"));
        rec.attach(socket);
        socket->connect(std::nullopt, 5.0);
        return socket;
    }
    // An empty string when no error has been recorded.
    static QString lastError(const Recorder& rec) { return rec.last(QStringLiteral("error")).value(0).toString(); }

    TestServer server;
};

QVariantMap scenario(const QString& name, QVariantMap more = {})
{
    // The scenario name travels beside any other query items.
    more.insert(QStringLiteral("scenario"), name);
    return more;
}

} // namespace

// Each scenario closes the link after the join; the single error names the close code and tells a
// close by the server from one made by the client.
TEST_F(HostileServerTest, ClosesAreReportedWithTheirCodeAndWhoMadeThem)
{
    struct Case {
        QVariantMap query;
        QString error;
    };
    const Case cases[] = {
        {scenario(QStringLiteral("bad-utf8")),
         QStringLiteral("The connection was closed with code 1007: Invalid UTF-8 code encountered.")},
        {scenario(QStringLiteral("big-text"), {{QStringLiteral("size"), 5000}}),
         QStringLiteral("The connection was closed with code 1009: ")},
        {scenario(QStringLiteral("close-1009")),
         QStringLiteral("The server closed the connection with code 1009: Max payload size exceeded")},
        {scenario(QStringLiteral("close-4001")), QStringLiteral("The server closed the connection with code 4001: go away")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query.value(QStringLiteral("scenario")).toString().toStdString());
        // A client limit of 1000 bytes, and reconnects off so each case ends after one close.
        auto m = manager(c.query, {{QStringLiteral("maxPayload"), 1000}, {QStringLiteral("reconnects"), false}});
        Recorder rec;
        start(*m, rec);
        ASSERT_TRUE(rec.waitFor(QStringLiteral("connect")));
        ASSERT_TRUE(rec.waitFor(QStringLiteral("disconnect")));
        // Exactly one error per close, never one from a reconnection.
        ASSERT_EQ(rec.count(QStringLiteral("error")), 1);
        EXPECT_TRUE(lastError(rec).startsWith(c.error)) << lastError(rec).toStdString();
    }
}

TEST_F(HostileServerTest, AttachmentsOfOnePacketStayWithinThePayloadLimit)
{
    // Three frames of 600 bytes announced under a limit of 1000: the second
    // breaks it, the packet is dropped and the link closed as broken.
    auto m = manager(scenario(QStringLiteral("attachments"), {{QStringLiteral("n"), 3}, {QStringLiteral("size"), 600}}),
                     {{QStringLiteral("maxPayload"), 1000}});
    Recorder rec;
    start(*m, rec);
    ASSERT_TRUE(rec.waitFor(QStringLiteral("error")));
    EXPECT_EQ(lastError(rec), QStringLiteral("Attachments larger than the payload limit of 1000 bytes"));
    EXPECT_EQ(rec.count(QStringLiteral("blobs")), 0);
    // A transport error: the client tries again.
    EXPECT_TRUE(rec.waitFor(QStringLiteral("reconnectAttempt")));
    // Ends the reconnection attempts of the failed scenario before the next manager starts.
    m->stop();

    // Within the limit the same packet arrives whole.
    auto fits = manager(scenario(QStringLiteral("attachments"), {{QStringLiteral("n"), 3}, {QStringLiteral("size"), 300}}),
                        {{QStringLiteral("maxPayload"), 1000}});
    Recorder whole;
    start(*fits, whole);
    ASSERT_TRUE(whole.waitFor(QStringLiteral("blobs")));
    EXPECT_EQ(whole.last(QStringLiteral("blobs")).size(), 3);
    EXPECT_EQ(whole.last(QStringLiteral("blobs")).value(2).toByteArray(), QByteArray(300, 7));
    EXPECT_EQ(whole.count(QStringLiteral("error")), 0);
}

// Open packets whose heartbeat values must be refused before the join, and two sets that must be
// accepted.
TEST_F(HostileServerTest, HeartbeatValuesOutsideTheirRangeMakeTheOpenPacketInvalid)
{
    const QString invalid = QStringLiteral("Invalid open packet: pingInterval and pingTimeout must be whole numbers");
    struct Case {
        QString interval, timeout;
        bool valid;
    };
    const Case cases[] = {
        {QStringLiteral("2147483000"), QStringLiteral("2000"), false},   // their sum overflowed an int
        {QStringLiteral("1000"), QStringLiteral("2147483647"), false},
        {QStringLiteral("0"), QStringLiteral("1000"), false},
        {QStringLiteral("-5"), QStringLiteral("1000"), false},
        {QStringLiteral("\"300\""), QStringLiteral("1000"), false},
        {QStringLiteral("2.5"), QStringLiteral("1000"), false},
        {QStringLiteral("86400000"), QStringLiteral("86400000"), true},   // a day each: the largest
        {QStringLiteral("300"), QStringLiteral("1000"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.interval + QLatin1Char('/') + c.timeout).toStdString());
        // pi and pt go to the raw server as query items, which it puts in its open packet.
        auto m = manager({{QStringLiteral("pi"), c.interval}, {QStringLiteral("pt"), c.timeout}},
                         {{QStringLiteral("reconnects"), false}});
        Recorder rec;
        start(*m, rec);
        if (c.valid) {
            ASSERT_TRUE(rec.waitFor(QStringLiteral("connect")));
            // 100 ms without a disconnect shows the accepted values do not end the link at once.
            QTest::qWait(100);
            EXPECT_EQ(rec.count(QStringLiteral("disconnect")), 0);
        } else {
            ASSERT_TRUE(rec.waitFor(QStringLiteral("error")));
            EXPECT_TRUE(lastError(rec).startsWith(invalid)) << lastError(rec).toStdString();
            EXPECT_EQ(rec.count(QStringLiteral("connect")), 0);
        }
    }
}

// A server that drops each connection still uses up reconnectAttempts, ending in "Reconnect
// Failed" after three attempts.
TEST_F(HostileServerTest, ServerThatDropsEveryConnectionStillUsesUpTheAttempts)
{
    auto m = manager(scenario(QStringLiteral("drop")), {{QStringLiteral("reconnectAttempts"), 3}});
    Recorder rec;
    Socket* socket = start(*m, rec);
    ASSERT_TRUE(waitUntil([&] { return lastError(rec) == QStringLiteral("Reconnect Failed"); }));
    EXPECT_EQ(rec.count(QStringLiteral("reconnectAttempt")), 3);
    EXPECT_EQ(socket->status(), SocketStatus::Disconnected);
}

TEST_F(HostileServerTest, TheOtherProtocolGenerationIsNamed)
{
    // Protocol 5 against an Engine.IO 3 server: it never pings.
    auto older = manager({{QStringLiteral("eio"), 3}, {QStringLiteral("pi"), 200}, {QStringLiteral("pt"), 200}},
                         {{QStringLiteral("reconnects"), false}});
    Recorder rec;
    start(*older, rec);
    ASSERT_TRUE(rec.waitFor(QStringLiteral("error")));
    EXPECT_EQ(lastError(rec), QStringLiteral("No ping from the server: it may speak Engine.IO 3 (Socket.IO 2); "
                                             "set the option \"version\" to 4"));

    // Protocol 4 against an Engine.IO 4 server: it pings, though it never
    // joins "/" unasked.
    auto newer = manager({{QStringLiteral("pi"), 200}}, {{QStringLiteral("version"), 4}});
    Recorder other;
    start(*newer, other);
    ASSERT_TRUE(other.waitFor(QStringLiteral("error")));
    EXPECT_EQ(lastError(other), QStringLiteral("The server speaks Engine.IO 4 (Socket.IO 3 or later); "
                                               "set the option \"version\" to 5"));
}

// A server folder whose npm packages were never installed whole: node would
// end at its first require, so the start names the packages and the remedy
// instead of a server that never listened.
TEST(TestServerTest, MissingNpmPackagesAreNamedWithTheRemedy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only the manifest and the server script are copied into the temporary folder.
    const QString real = QStringLiteral(QUILLMAP_SOURCE_DIR "/platform/socketio/tests/server");
    for (const QString& name : {QStringLiteral("package.json"), QStringLiteral("server.js")})
        ASSERT_TRUE(QFile::copy(real + QLatin1Char('/') + name, dir.filePath(name)));
    // An interrupted install: the folder of one package, nothing in it.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("node_modules/socket.io")));

    TestServer server;
    TestServer::Options options;
    options.serverDir = dir.path();
    // start fails, and its error names the missing package and the script that installs it.
    EXPECT_FALSE(server.start(options));
    const QString error = server.error();
    EXPECT_TRUE(error.contains(QStringLiteral("npm packages are missing"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("socket.io"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("scripts/install-deps.sh"))) << error.toStdString();
}

// The client against the real Node.js Socket.IO server, in both protocol
// modes: Socket.IO 5 over Engine.IO 4 and Socket.IO 4 over Engine.IO 3.
#include "socketio/manager.h"
#include "socketio/socket.h"
#include "testserver.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QMutex>
#include <QTcpServer>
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
        socket->onAny([state = m_state](const AnyEvent& e) {
            QMutexLocker lock(&state->mutex);
            state->events.append(e);
        });
    }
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
    bool waitFor(const QString& name, int n = 1, int timeoutMs = 5000) const
    {
        return waitUntil([&] { return count(name) >= n; }, timeoutMs);
    }
    QVariantList last(const QString& name) const
    {
        const QList<AnyEvent> all = named(name);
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
        ASSERT_TRUE(server.start()) << server.error().toStdString();
    }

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
        recorder.attach(socket);
        socket->connect(payload, 5.0);
        EXPECT_TRUE(recorder.waitFor(QStringLiteral("connect")));
        EXPECT_EQ(socket->status(), SocketStatus::Connected);
        return socket;
    }

    TestServer server;
};

const QByteArray kBytes("\x00\x01\x02\xff", 4);

} // namespace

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
    EXPECT_EQ(kinds[1].metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(kinds[1].toLongLong(), 42);
    EXPECT_EQ(kinds[2].toLongLong(), -7);
    EXPECT_EQ(kinds[3].toDouble(), 2.5);
    EXPECT_EQ(kinds[4].metaType().id(), QMetaType::Bool);
    EXPECT_TRUE(kinds[4].toBool());
    EXPECT_FALSE(kinds[5].toBool());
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
    socket->emitWithAck(QStringLiteral("ack"), {1, QStringLiteral("a"), kBytes}).timingOut(5, record);
    socket->emitWithAck(QStringLiteral("never-ack"), {}).timingOut(0.3, record);
    ASSERT_TRUE(waitUntil([&] { QMutexLocker lock(&mutex); return answers.size() == 2; }));
    EXPECT_EQ(answers[0].value(0).toLongLong(), 1);
    EXPECT_EQ(answers[0].value(1).toString(), QStringLiteral("a"));
    EXPECT_EQ(answers[0].value(2).toByteArray(), kBytes);
    EXPECT_EQ(answers[1], QVariantList{QStringLiteral("NO ACK")});

    // The server asks; our handler answers through its Ack.
    socket->on(QStringLiteral("question"), [](const QVariantList& items, const Ack& ack) {
        EXPECT_TRUE(ack.expected());
        ack.send({items.value(0).toString() + QStringLiteral("!")});
        ack.send({QStringLiteral("twice")});   // only the first answer goes out
    });
    socket->emitEvent(QStringLiteral("ask-client"), {QStringLiteral("why")});
    ASSERT_TRUE(rec.waitFor(QStringLiteral("answer")));
    EXPECT_EQ(rec.last(QStringLiteral("answer")), QVariantList{QStringLiteral("why!")});
}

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
    EXPECT_TRUE(refused.named(QStringLiteral("error")).first().internal);
    EXPECT_TRUE(waitUntil([&] { return guarded->status() == SocketStatus::Disconnected; }));
    EXPECT_EQ(refused.count(QStringLiteral("connect")), 0);

    guarded->removeAllHandlers();
    allowed.attach(guarded);
    guarded->connect(token, 5.0);
    ASSERT_TRUE(allowed.waitFor(QStringLiteral("connect")));
    // The other namespaces kept working over the same connection.
    manager.socket(QStringLiteral("/"))->emitEvent(QStringLiteral("echo"), {1});
    EXPECT_TRUE(root.waitFor(QStringLiteral("echo")));
}

TEST_P(ClientTest, PingAndPongNotifications)
{
    Manager manager(QUrl(server.url()), config());
    Recorder rec;
    connected(manager, rec);
    EXPECT_TRUE(rec.waitFor(QStringLiteral("ping"), 2));
    EXPECT_TRUE(rec.waitFor(QStringLiteral("pong"), 2));
    EXPECT_TRUE(rec.named(QStringLiteral("ping")).first().internal);
}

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

TEST_P(ClientTest, HandlersMayChangeTheHandlerListWhileRunning)
{
    Manager manager(QUrl(server.url()), config());
    Recorder rec;
    Socket* socket = connected(manager, rec);
    std::atomic<int> first{0}, added{0};
    Socket::HandlerId self = 0;
    self = socket->on(QStringLiteral("echo"), [&](const QVariantList&, const Ack&) {
        ++first;
        socket->off(self);
        socket->on(QStringLiteral("echo"), [&](const QVariantList&, const Ack&) { ++added; });
    });
    socket->emitEvent(QStringLiteral("echo"), {1});
    socket->emitEvent(QStringLiteral("echo"), {2});
    ASSERT_TRUE(rec.waitFor(QStringLiteral("echo"), 2));
    EXPECT_TRUE(waitUntil([&] { return added.load() == 1; }));
    EXPECT_EQ(first.load(), 1);
}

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

TEST_P(ClientTest, KilledServerIsReconnectedWhenItReturns)
{
    Manager manager(QUrl(server.url()), config());
    Recorder rec;
    Socket* socket = connected(manager, rec);
    server.kill();
    ASSERT_TRUE(rec.waitFor(QStringLiteral("disconnect")));
    EXPECT_EQ(rec.last(QStringLiteral("disconnect")), QVariantList{QStringLiteral("transport close")});
    ASSERT_TRUE(rec.waitFor(QStringLiteral("reconnectAttempt"), 2));
    EXPECT_EQ(socket->status(), SocketStatus::Connecting);
    ASSERT_TRUE(server.restart()) << server.error().toStdString();
    ASSERT_TRUE(rec.waitFor(QStringLiteral("connect"), 2, 8000));
    socket->emitEvent(QStringLiteral("echo"), {QStringLiteral("back")});
    EXPECT_TRUE(rec.waitFor(QStringLiteral("echo")));
}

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
    other->connect(std::nullopt, 0.3, [&] { timedOut = true; });
    EXPECT_TRUE(waitUntil([&] { return timedOut.load(); }));
    EXPECT_EQ(other->status(), SocketStatus::Disconnected);
}

TEST_P(ClientTest, BrokenAndOversizedPacketsFromTheServerAreReportedAndSkipped)
{
    Manager manager(QUrl(server.url()), config({{QStringLiteral("maxPayload"), 1000}}));
    Recorder rec;
    Socket* socket = connected(manager, rec);
    socket->emitEvent(QStringLiteral("send-garbage"), {});
    ASSERT_TRUE(rec.waitFor(QStringLiteral("error"), 3));
    socket->emitEvent(QStringLiteral("echo"), {QString(1500, QLatin1Char('x'))});
    ASSERT_TRUE(rec.waitFor(QStringLiteral("error"), 4));
    EXPECT_EQ(rec.last(QStringLiteral("error")), QVariantList{QStringLiteral("Payload too large")});
    socket->emitEvent(QStringLiteral("echo"), {QStringLiteral("still here")});
    ASSERT_TRUE(rec.waitFor(QStringLiteral("echo")));
    EXPECT_EQ(socket->status(), SocketStatus::Connected);
}

TEST_P(ClientTest, DestroyingTheManagerClosesTheConnection)
{
    TestServer traced;
    TestServer::Options options;
    options.trace = true;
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
            socket->emitWithAck(QStringLiteral("never-ack"), {}).timingOut(5, [&](const QVariantList&) {
                if (stopReturned)
                    ++lateRuns;
            });
            socket->emitEvent(QStringLiteral("echo"), {1});
            QThread::yieldCurrentThread();
        }
    });
    EXPECT_TRUE(waitUntil([&] { return echoes.load() >= 3; }));
    manager.stop();
    stopReturned = true;
    QThread::msleep(50);
    posting = false;
    poster.join();
    EXPECT_EQ(lateRuns.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Protocols, ClientTest, ::testing::Values(ProtocolVersion::V5, ProtocolVersion::V4),
                         [](const auto& info) { return info.param == ProtocolVersion::V5 ? "v5" : "v4"; });

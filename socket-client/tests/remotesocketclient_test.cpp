// RemoteSocketClient as the host sees it, against the real Node.js server in
// both protocol modes: what each callback receives, in which order, on which
// thread.
#include <gtest/gtest.h>

#include "sockvane/sockvane.h"
#include "remoteconnectionmanager.h"
#include "testserver.h"

#include <cocoa/dispatch.h>
#include <socketio/socket.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QThread>

using namespace sockvane;
using socketio::ProtocolVersion;
using socketio::test::TestServer;
using socketio::test::waitUntil;

namespace {

// One callback call as the host saw it. Event name and data are filled only when the args carry a
// Response, and the thread flag and sender are recorded as well.
struct Delivery {
    QString callback;
    QString eventName;
    QVariantList data;
    bool onMainThread = false;
    RemoteSocketClient* sender = nullptr;
};

// Records every callback the host receives.
class Host {
public:
    // The only list limits which callbacks get a recorder; an empty list records all ten.
    explicit Host(RemoteSocketClient& client, const QStringList& only = {})
    {
        const auto want = [&](const char* name) { return only.isEmpty() || only.contains(QLatin1String(name)); };
        const auto record = [this](const char* name) {
            // Every recorder works the same way. Args that are not ResponseEventArgs, or that
            // carry no Response, leave the event name and data empty, and absent data becomes an
            // empty list.
            return [this, name](RemoteSocketClient* sender, const std::shared_ptr<EventArgs>& args) {
                Delivery d;
                d.callback = QLatin1String(name);
                // The thread is sampled inside the callback so tests can require delivery on the
                // main thread.
                d.onMainThread = cocoa::isMainThread();
                d.sender = sender;
                if (auto* r = dynamic_cast<ResponseEventArgs*>(args.get()); r && r->response()) {
                    d.eventName = r->response()->eventName();
                    d.data = r->response()->data().value_or(QVariantList());
                }
                // Appended without a lock. This relies on callbacks running on the main thread,
                // where the test also reads, and the first test checks that they do.
                deliveries.append(d);
            };
        };
        if (want("OnConnected")) client.setOnConnected(record("OnConnected"));
        if (want("OnConnectionFailed")) client.setOnConnectionFailed(record("OnConnectionFailed"));
        if (want("OnDisconnected")) client.setOnDisconnected(record("OnDisconnected"));
        if (want("OnError")) client.setOnError(record("OnError"));
        if (want("OnReconnecting")) client.setOnReconnecting(record("OnReconnecting"));
        if (want("OnReconnectFailed")) client.setOnReconnectFailed(record("OnReconnectFailed"));
        if (want("OnReceivedEvent")) client.setOnReceivedEvent(record("OnReceivedEvent"));
        if (want("OnPing")) client.setOnPing(record("OnPing"));
        if (want("OnPong")) client.setOnPong(record("OnPong"));
        if (want("OnEmitComplete")) client.setOnEmitComplete(record("OnEmitComplete"));
    }

    QList<Delivery> of(const QString& callback) const
    {
        QList<Delivery> out;
        for (const Delivery& d : deliveries)
            if (d.callback == callback)
                out.append(d);
        return out;
    }
    int count(const QString& callback) const { return int(of(callback).size()); }
    // Waits until there are at least n deliveries of that callback; kHangMs bounds the wait so a
    // hang fails the test instead of blocking it.
    bool waitFor(const QString& callback, int n = 1, int timeoutMs = socketio::test::kHangMs) const
    {
        return waitUntil([&] { return count(callback) >= n; }, timeoutMs);
    }
    // A received event with this name.
    std::optional<Delivery> received(const QString& eventName) const
    {
        for (const Delivery& d : of(QStringLiteral("OnReceivedEvent")))
            if (d.eventName == eventName)
                return d;
        return std::nullopt;
    }
    bool waitForEvent(const QString& eventName, int timeoutMs = socketio::test::kHangMs) const
    {
        return waitUntil([&] { return received(eventName).has_value(); }, timeoutMs);
    }
    // Callback names in delivery order, used to check an exact sequence.
    QStringList callbacks() const
    {
        QStringList out;
        for (const Delivery& d : deliveries)
            out << d.callback;
        return out;
    }

    QList<Delivery> deliveries;
};

// Lets the loop run for a while: for checks that something does not happen.
void settle(int ms)
{
    // The condition is never true, so waitUntil runs the loop for the full ms and then gives up.
    waitUntil([] { return false; }, ms);
}

class SockvaneClientTest : public ::testing::TestWithParam<ProtocolVersion> {
protected:
    void SetUp() override { ASSERT_TRUE(server.start()) << server.error().toStdString(); }

    // Short reconnect waits of 100 to 300 ms keep the reconnection tests fast; these three keys
    // override any the caller passed.
    QVariantMap options(QVariantMap extra = {}) const
    {
        extra.insert(QStringLiteral("version"), int(GetParam()));
        extra.insert(QStringLiteral("reconnectWait"), 100);
        extra.insert(QStringLiteral("reconnectWaitMax"), 300);
        return extra;
    }
    std::unique_ptr<RemoteSocketClient> client(QVariantMap extra = {}) const
    {
        return std::make_unique<RemoteSocketClient>(QUrl(server.url()), options(extra));
    }
    // A failed ASSERT here returns only from this helper, so the calling test keeps running after
    // a failed connect.
    void connect(RemoteSocketClient& c, Host& host)
    {
        c.ConnectAsync();
        ASSERT_TRUE(host.waitFor(QStringLiteral("OnConnected")));
        ASSERT_TRUE(c.Connected());
    }

    TestServer server;
};

} // namespace

TEST_P(SockvaneClientTest, ConnectEmitAcknowledgeAndDisconnect)
{
    auto c = client();
    Host host(*c);
    EXPECT_TRUE(c->NotConnected());
    c->ConnectAsync();
    // firstConnection is true from ConnectAsync until OnConnected, and false afterwards.
    EXPECT_TRUE(c->firstConnection());
    ASSERT_TRUE(host.waitFor(QStringLiteral("OnConnected")));
    EXPECT_FALSE(c->firstConnection());
    EXPECT_TRUE(c->Connected());
    EXPECT_EQ(host.of(QStringLiteral("OnConnected"))[0].eventName, QStringLiteral("connect"));
    // The server greets each new client with a "welcome" event.
    ASSERT_TRUE(host.waitForEvent(QStringLiteral("welcome")));

    // An emit without an ack still completes, and the completion carries an empty string as its
    // data.
    c->EmitAsyncWithEventName(QStringLiteral("echo"), RemoteSocketData(QStringLiteral("hi")), false, 0);
    ASSERT_TRUE(host.waitForEvent(QStringLiteral("echo")));
    EXPECT_EQ(host.received(QStringLiteral("echo"))->data, QVariantList{QStringLiteral("hi")});
    const Delivery sent = host.of(QStringLiteral("OnEmitComplete")).value(0);
    EXPECT_EQ(sent.eventName, QStringLiteral("echo"));
    EXPECT_EQ(sent.data, QVariantList{QStringLiteral("")});

    // The acked emit completes with the echoed 5. "never-ack" gets no reply, so after its 300 ms
    // time-out it completes with noAck().
    c->EmitAsyncWithEventName(QStringLiteral("ack"), RemoteSocketData(qint64(5)), true, 2000);
    c->EmitAsyncWithEventName(QStringLiteral("never-ack"), RemoteSocketData(true), true, 300);
    ASSERT_TRUE(host.waitFor(QStringLiteral("OnEmitComplete"), 3));
    const QList<Delivery> completions = host.of(QStringLiteral("OnEmitComplete"));
    EXPECT_EQ(completions[1].eventName, QStringLiteral("ack"));
    EXPECT_EQ(completions[1].data, QVariantList{qlonglong(5)});
    EXPECT_EQ(completions[2].eventName, QStringLiteral("never-ack"));
    EXPECT_EQ(completions[2].data, QVariantList{c->noAck()});

    // A disconnect started by the client reports "Namespace leave" to the host.
    c->DisconnectAsync();
    ASSERT_TRUE(host.waitFor(QStringLiteral("OnDisconnected")));
    EXPECT_EQ(host.of(QStringLiteral("OnDisconnected"))[0].data, QVariantList{QStringLiteral("Namespace leave")});
    EXPECT_TRUE(c->Disconnected());

    // Every callback in the whole session ran on the main thread and named this client as its
    // sender.
    for (const Delivery& d : host.deliveries) {
        EXPECT_TRUE(d.onMainThread) << d.callback.toStdString();
        EXPECT_EQ(d.sender, c.get());
    }
    EXPECT_EQ(host.count(QStringLiteral("OnError")), 0);
    EXPECT_EQ(host.count(QStringLiteral("OnConnectionFailed")), 0);

    // The same client connects again.
    c->ConnectAsync();
    // After a disconnect, the same client connects again.
    EXPECT_TRUE(host.waitFor(QStringLiteral("OnConnected"), 2));
}

TEST_P(SockvaneClientTest, ServerEventsReachOnlyOnReceivedEventWithoutTheMarker)
{
    auto c = client();
    Host host(*c);
    connect(*c, host);
    // Through the socket itself: the host's emit sends exactly one argument.
    c->socketManager()->defaultSocket()->emitEvent(QStringLiteral("send-named"), {QStringLiteral("update"), 5});
    c->socketManager()->defaultSocket()->emitEvent(QStringLiteral("send-empty"), {});
    // The only argument is the marker text itself.
    c->socketManager()->defaultSocket()->emitEvent(QStringLiteral("send-named"), {QStringLiteral("only"), QStringLiteral("OnReceivedEvent")});
    c->socketManager()->defaultSocket()->emitEvent(QStringLiteral("send-named"),
        {QStringLiteral("mixed"), QStringLiteral("a"), QStringLiteral("OnReceivedEvent"), QStringLiteral("b")});
    c->socketManager()->defaultSocket()->emitEvent(QStringLiteral("send-named"), {QStringLiteral("error"), QStringLiteral("boom")});
    c->socketManager()->defaultSocket()->emitEvent(QStringLiteral("send-named"), {QStringLiteral("ping"), 1});
    ASSERT_TRUE(host.waitForEvent(QStringLiteral("ping")));   // the last one: the others came before

    EXPECT_EQ(host.received(QStringLiteral("update"))->data, QVariantList{qlonglong(5)});
    // A server event with no arguments is not delivered, and neither is one whose only argument is
    // the marker.
    EXPECT_FALSE(host.received(QStringLiteral("empty")));
    EXPECT_FALSE(host.received(QStringLiteral("only")));
    EXPECT_EQ(host.received(QStringLiteral("mixed"))->data, (QVariantList{QStringLiteral("a"), QStringLiteral("b")}));
    // Named like client notifications, they are still server events.
    EXPECT_EQ(host.received(QStringLiteral("error"))->data, QVariantList{QStringLiteral("boom")});
    EXPECT_EQ(host.count(QStringLiteral("OnError")), 0);
    for (const Delivery& d : host.of(QStringLiteral("OnPing")))
        EXPECT_TRUE(d.data.isEmpty());   // heartbeat pings only, never the server's event
    // No delivered event still carries the marker text.
    for (const Delivery& d : host.of(QStringLiteral("OnReceivedEvent")))
        EXPECT_FALSE(d.data.contains(QStringLiteral("OnReceivedEvent")));
}

TEST_P(SockvaneClientTest, RefusedFirstConnectionReportsErrorThenOneFailure)
{
    const QUrl url(server.url());
    // The server is stopped before the client exists, so the first connection is refused.
    server.kill();
    RemoteSocketClient c(url, options());
    Host host(c);
    c.ConnectAsync();
    ASSERT_TRUE(host.waitFor(QStringLiteral("OnConnectionFailed")));
    settle(500);   // reconnection would have tried again by now
    // Exactly one OnError followed by one OnConnectionFailed; no reconnect callbacks follow a
    // failed first connection.
    EXPECT_EQ(host.callbacks(), (QStringList{QStringLiteral("OnError"), QStringLiteral("OnConnectionFailed")}));
    const Delivery error = host.of(QStringLiteral("OnError"))[0];
    const QVariantMap result = host.of(QStringLiteral("OnConnectionFailed"))[0].data.value(0).toMap();
    EXPECT_EQ(result.value(QStringLiteral("succeeded")), QVariant(false));
    EXPECT_EQ(result.value(QStringLiteral("cancelled")), QVariant(false));
    // The failure result repeats the error data under its error key.
    EXPECT_EQ(result.value(QStringLiteral("error")).toList(), error.data);
    EXPECT_FALSE(error.data.isEmpty());
    EXPECT_FALSE(c.firstConnection());
    // After the failure, none of the client's handlers remain on the default socket.
    EXPECT_EQ(c.socketManager()->defaultSocket()->handlerCount(), 0);
    EXPECT_FALSE(c.Connecting());
}

TEST_P(SockvaneClientTest, DisconnectInEachState)
{
    // Never connected: answered at once, nothing else changes.
    auto idle = client();
    Host idleHost(*idle);
    idle->DisconnectAsync();
    ASSERT_TRUE(idleHost.waitFor(QStringLiteral("OnDisconnected")));
    // With nothing to close, the reason is an empty string.
    EXPECT_EQ(idleHost.of(QStringLiteral("OnDisconnected"))[0].data, QVariantList{QStringLiteral("")});
    EXPECT_TRUE(idle->NotConnected());

    // Connecting: the attempt is cancelled first, so no connect can follow.
    auto c = client();
    Host host(*c);
    c->ConnectAsync();
    ASSERT_TRUE(c->Connecting());
    // Disconnecting while the first attempt is still in progress.
    c->DisconnectAsync();
    ASSERT_TRUE(host.waitFor(QStringLiteral("OnDisconnected")));
    settle(500);
    // Only OnDisconnected: the cancelled attempt produces no OnConnected, OnError or
    // OnConnectionFailed.
    EXPECT_EQ(host.callbacks(), QStringList{QStringLiteral("OnDisconnected")});
    EXPECT_FALSE(c->Connected());
}

TEST_P(SockvaneClientTest, ServerCloseFrameEndsReconnection)
{
    auto c = client();
    Host host(*c);
    connect(*c, host);
    // The server answers close-transport by closing with a close frame, and the engine hook turns
    // reconnection off.
    c->EmitAsyncWithEventName(QStringLiteral("close-transport"), RemoteSocketData(true), false, 0);
    ASSERT_TRUE(host.waitFor(QStringLiteral("OnDisconnected")));
    EXPECT_FALSE(c->reconnects());
    settle(500);
    // No reconnect attempt reaches the host within half a second.
    EXPECT_EQ(host.count(QStringLiteral("OnReconnecting")), 0);
    EXPECT_TRUE(c->Disconnected());
}

TEST_P(SockvaneClientTest, ServerNamespaceDisconnect)
{
    auto c = client();
    Host host(*c);
    connect(*c, host);
    // kick makes the server drop the namespace, which is reported as "Got Disconnect" and followed
    // by no reconnect.
    c->EmitAsyncWithEventName(QStringLiteral("kick"), RemoteSocketData(true), false, 0);
    ASSERT_TRUE(host.waitFor(QStringLiteral("OnDisconnected")));
    EXPECT_EQ(host.of(QStringLiteral("OnDisconnected"))[0].data, QVariantList{QStringLiteral("Got Disconnect")});
    settle(300);
    EXPECT_EQ(host.count(QStringLiteral("OnReconnecting")), 0);
}

TEST_P(SockvaneClientTest, KilledServerIsReconnected)
{
    auto c = client();
    Host host(*c);
    connect(*c, host);
    server.kill();
    ASSERT_TRUE(host.waitFor(QStringLiteral("OnDisconnected")));
    // Losing the transport without a close frame keeps reconnection on, so an attempt starts.
    ASSERT_TRUE(host.waitFor(QStringLiteral("OnReconnecting")));
    EXPECT_TRUE(c->reconnects());
    EXPECT_TRUE(c->Connecting());
    // Once the server is back, the pending reconnection succeeds, giving a second OnConnected and
    // no failure.
    ASSERT_TRUE(server.restart()) << server.error().toStdString();
    ASSERT_TRUE(host.waitFor(QStringLiteral("OnConnected"), 2));
    EXPECT_EQ(host.count(QStringLiteral("OnConnectionFailed")), 0);
    EXPECT_TRUE(c->Connected());
}

TEST_P(SockvaneClientTest, PingAndPong)
{
    auto c = client();
    // Only these three callbacks are recorded.
    Host host(*c, {QStringLiteral("OnConnected"), QStringLiteral("OnPing"), QStringLiteral("OnPong")});
    connect(*c, host);
    // The heartbeat's ping and pong reach the host named "ping" and "pong".
    EXPECT_TRUE(host.waitFor(QStringLiteral("OnPing")));
    EXPECT_TRUE(host.waitFor(QStringLiteral("OnPong")));
    EXPECT_EQ(host.of(QStringLiteral("OnPing"))[0].eventName, QStringLiteral("ping"));
    EXPECT_EQ(host.of(QStringLiteral("OnPong"))[0].eventName, QStringLiteral("pong"));
}

TEST_P(SockvaneClientTest, DeliveriesKeepTheirOrder)
{
    auto c = client();
    Host host(*c, {QStringLiteral("OnConnected"), QStringLiteral("OnEmitComplete")});
    connect(*c, host);
    // 100 emits, each expected to complete in the order it was issued.
    for (int i = 0; i < 100; ++i)
        c->EmitAsyncWithEventName(QStringLiteral("e%1").arg(i), RemoteSocketData(i), false, 0);
    ASSERT_TRUE(host.waitFor(QStringLiteral("OnEmitComplete"), 100));
    const QList<Delivery> done = host.of(QStringLiteral("OnEmitComplete"));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(done[i].eventName, QStringLiteral("e%1").arg(i));
}

TEST_P(SockvaneClientTest, ConnectAsyncAgainKeepsOneSetOfHandlersAndTheLiveConnection)
{
    auto c = client();
    Host host(*c);
    c->ConnectAsync();
    // A second ConnectAsync while connecting adds no handlers, so the count stays at 7.
    c->ConnectAsync();
    EXPECT_EQ(c->socketManager()->defaultSocket()->handlerCount(), 7);
    ASSERT_TRUE(host.waitFor(QStringLiteral("OnConnected")));

    // Called while already connected, it also adds nothing.
    c->ConnectAsync();   // already connected
    EXPECT_EQ(c->socketManager()->defaultSocket()->handlerCount(), 7);
    EXPECT_FALSE(c->firstConnection());
    c->EmitAsyncWithEventName(QStringLiteral("echo"), RemoteSocketData(QStringLiteral("still")), false, 0);
    ASSERT_TRUE(host.waitForEvent(QStringLiteral("echo")));
    EXPECT_EQ(host.count(QStringLiteral("OnConnectionFailed")), 0);
    // The live connection is kept: no second OnConnected and no failure.
    EXPECT_EQ(host.count(QStringLiteral("OnConnected")), 1);
    EXPECT_TRUE(c->Connected());
}

TEST_P(SockvaneClientTest, ReleasedClientDeliversNothing)
{
    auto c = client();
    Host host(*c);
    connect(*c, host);
    // burst has the server keep sending "tick" events, and the client is released while they are
    // still arriving.
    c->socketManager()->defaultSocket()->emitEvent(QStringLiteral("burst"), {2000});
    ASSERT_TRUE(host.waitForEvent(QStringLiteral("tick")));
    // After destruction nothing more reaches the host, not even deliveries already posted to the
    // main thread.
    c.reset();
    const int atRelease = int(host.deliveries.size());
    settle(300);
    EXPECT_EQ(host.deliveries.size(), atRelease);
}

TEST_P(SockvaneClientTest, CallbackClearedBeforeDeliveryIsNotCalled)
{
    auto c = client();
    Host host(*c);
    c->ConnectAsync();
    // Wait without running the main loop, so the delivery stays queued.
    QDeadlineTimer deadline(socketio::test::kHangMs);
    // Sleeps instead of settling, so the main loop does not run and OnConnected cannot be
    // delivered yet.
    while (!c->Connected() && !deadline.hasExpired())
        QThread::msleep(2);
    ASSERT_TRUE(c->Connected());
    // Clearing the callback after the delivery was queued must stop that delivery.
    c->setOnConnected(nullptr);
    settle(200);
    EXPECT_EQ(host.count(QStringLiteral("OnConnected")), 0);
}

INSTANTIATE_TEST_SUITE_P(Protocols, SockvaneClientTest, ::testing::Values(ProtocolVersion::V5, ProtocolVersion::V4),
                         [](const auto& info) { return info.param == ProtocolVersion::V5 ? "v5" : "v4"; });

// Not tied to a protocol: the 5-second first-connection time-out and the key texts.
TEST(SockvaneClientTimeOut, SilentServerFailsTheFirstConnectionAfterFiveSeconds)
{
    // A listener that accepts and never answers, so the handshake hangs until the client's own
    // time-out.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    RemoteSocketClient c(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())), {});
    c.setErrorKey(QStringLiteral("succeeded"));   // same key as SucceededKey: one entry, the error value
    Host host(c);
    QElapsedTimer elapsed;
    elapsed.start();
    c.ConnectAsync();
    ASSERT_TRUE(host.waitFor(QStringLiteral("OnConnectionFailed")));
    // Five seconds, not some other time-out (the wait's own bound only
    // catches a hang). A coarse timer may fire 5% early; the upper limit
    // leaves a busy machine ten seconds and still tells 5 s from 20 s.
    EXPECT_GE(elapsed.elapsed(), 4700);
    EXPECT_LT(elapsed.elapsed(), 15000);
    settle(200);
    EXPECT_EQ(host.callbacks(), QStringList{QStringLiteral("OnConnectionFailed")});
    const QVariantList data = host.of(QStringLiteral("OnConnectionFailed"))[0].data;
    ASSERT_EQ(data.size(), 1);
    const QVariantMap result = data[0].toMap();
    // Two entries, not three: the error value, an empty string for a time-out, replaced the
    // succeeded value.
    EXPECT_EQ(result.size(), 2);
    EXPECT_EQ(result.value(QStringLiteral("succeeded")), QVariant(QStringLiteral("")));
    EXPECT_EQ(result.value(QStringLiteral("cancelled")), QVariant(false));
    // After the time-out the client is no longer connecting.
    EXPECT_FALSE(c.Connecting());
}

// Against the raw WebSocket server that misbehaves on purpose.
namespace {

class SockvaneHostileServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Uses the raw server script, which breaks the protocol on request.
        ASSERT_TRUE(server.start({.script = QStringLiteral("rawserver.js")})) << server.error().toStdString();
    }
    // The query tells the raw server which scenario to play; reconnect waits are 50 to 100 ms.
    std::unique_ptr<RemoteSocketClient> client(const QVariantMap& query, QVariantMap extra = {}) const
    {
        extra.insert(QStringLiteral("query"), query);
        extra.insert(QStringLiteral("reconnectWait"), 50);
        extra.insert(QStringLiteral("reconnectWaitMax"), 100);
        return std::make_unique<RemoteSocketClient>(QUrl(server.url()), extra);
    }

    TestServer server;
};

} // namespace

TEST_F(SockvaneHostileServerTest, ClosesMadeByTheServerEndReconnectionClosesMadeHereDoNot)
{
    struct Case {
        QString scenario;
        QString error;
        bool reconnects;
    };
    // The first two closes are made by this client, after invalid UTF-8 or an over-size text, and
    // keep reconnection on. The third is a close frame from the server and ends reconnection.
    const Case cases[] = {
        {QStringLiteral("bad-utf8"), QStringLiteral("The connection was closed with code 1007: "), true},
        {QStringLiteral("big-text"), QStringLiteral("The connection was closed with code 1009: "), true},
        {QStringLiteral("close-1009"),
         QStringLiteral("The server closed the connection with code 1009: Max payload size exceeded"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario.toStdString());
        // A size of 5000 against a maxPayload of 1000 makes the big-text case exceed the client's
        // limit.
        auto cl = client({{QStringLiteral("scenario"), c.scenario}, {QStringLiteral("size"), 5000}},
                         {{QStringLiteral("maxPayload"), 1000}});
        Host host(*cl);
        cl->ConnectAsync();
        ASSERT_TRUE(host.waitFor(QStringLiteral("OnDisconnected")));
        ASSERT_GE(host.count(QStringLiteral("OnError")), 1);
        // Only the prefix is compared; the reason text after the code is not checked.
        EXPECT_TRUE(host.of(QStringLiteral("OnError"))[0].data.value(0).toString().startsWith(c.error))
            << host.of(QStringLiteral("OnError"))[0].data.value(0).toString().toStdString();
        // The error that explains the close comes before it.
        EXPECT_LT(host.callbacks().indexOf(QStringLiteral("OnError")),
                  host.callbacks().indexOf(QStringLiteral("OnDisconnected")));
        EXPECT_EQ(cl->reconnects(), c.reconnects);
        if (c.reconnects) {
            EXPECT_TRUE(host.waitFor(QStringLiteral("OnReconnecting")));
        }
    }
}

TEST_F(SockvaneHostileServerTest, PingFloodReachesTheHostCoalesced)
{
    // (No heartbeat pings of the server's own: pi over 60000 turns them off.)
    auto c = client({{QStringLiteral("scenario"), QStringLiteral("ping-flood")}, {QStringLiteral("n"), 5000},
                     {QStringLiteral("pi"), 60001}});
    Host host(*c, {QStringLiteral("OnConnected"), QStringLiteral("OnPing"), QStringLiteral("OnPong")});
    c->ConnectAsync();
    ASSERT_TRUE(host.waitFor(QStringLiteral("OnConnected")));
    // The flood starts as the socket joins: while the main thread still ran
    // its loop for OnConnected it may have had some pings one by one (on a
    // busy machine, several). Only what came after is counted.
    const int pingsBefore = host.count(QStringLiteral("OnPing"));
    const int pongsBefore = host.count(QStringLiteral("OnPong"));
    // The main thread is busy while the flood arrives: what waits for it is
    // one ping and one pong, however many crossed the wire. It stays busy
    // until the server has sent every ping and has every pong back, so the
    // client has taken in the whole flood.
    ASSERT_TRUE(server.waitForLinesBlocking(QStringLiteral("flood sent"), 1, 60000));
    // 5000 "recv 3" lines mean a pong came back for each of the n=5000 pings.
    ASSERT_TRUE(server.waitForLinesBlocking(QStringLiteral("recv 3"), 5000, 60000))
        << "the client did not answer every ping";
    ASSERT_TRUE(host.waitFor(QStringLiteral("OnPing"), pingsBefore + 1, 30000));
    settle(300);
    // However large the flood, at most two pings and two pongs may arrive after the baseline.
    EXPECT_LE(host.count(QStringLiteral("OnPing")) - pingsBefore, 2) << pingsBefore << " before the wait";
    EXPECT_LE(host.count(QStringLiteral("OnPong")) - pongsBefore, 2) << pongsBefore << " before the wait";
    for (const Delivery& d : host.of(QStringLiteral("OnPing")))
        EXPECT_EQ(d.eventName, QStringLiteral("ping"));
}

TEST_P(SockvaneClientTest, EmitRefusedForTheServersLimitIsAnErrorNotACompletion)
{
    if (GetParam() == ProtocolVersion::V4)
        GTEST_SKIP() << "Engine.IO 3 servers do not announce their limit";
    TestServer small;
    // A second server with a 1000-byte limit, which a string of 2000 characters exceeds.
    ASSERT_TRUE(small.start({.maxHttpBufferSize = 1000}));
    RemoteSocketClient c(QUrl(small.url()), options());
    Host host(c);
    connect(c, host);
    c.EmitAsyncWithEventName(QStringLiteral("echo"), RemoteSocketData(QString(2000, QLatin1Char('x'))), false, 0);
    // The refusal comes as an OnError naming the event, not as an OnEmitComplete, and the
    // connection stays up.
    ASSERT_TRUE(host.waitFor(QStringLiteral("OnError")));
    EXPECT_EQ(host.of(QStringLiteral("OnError"))[0].data,
              QVariantList{QStringLiteral("echo was not sent: Packet larger than the server's limit of 1000 bytes")});
    // A small emit afterwards still goes through, and it is the only completion.
    c.EmitAsyncWithEventName(QStringLiteral("echo"), RemoteSocketData(QStringLiteral("small")), false, 0);
    ASSERT_TRUE(host.waitForEvent(QStringLiteral("echo")));
    EXPECT_EQ(host.count(QStringLiteral("OnEmitComplete")), 1);
    EXPECT_EQ(host.count(QStringLiteral("OnDisconnected")), 0);
    EXPECT_TRUE(c.Connected());
}

TEST_P(SockvaneClientTest, GivingUpReconnectionAccountsForEveryBufferedEmit)
{
    // Only one reconnect attempt, so the client gives up soon after the server is gone.
    auto c = client({{QStringLiteral("reconnectAttempts"), 1}});
    Host host(*c);
    connect(*c, host);
    server.kill();
    ASSERT_TRUE(host.waitFor(QStringLiteral("OnDisconnected")));
    // Both emits are made while disconnected. When reconnection gives up, the acked one completes
    // with noAck and the plain one is reported as "not sent: Reconnect Failed".
    c->EmitAsyncWithEventName(QStringLiteral("ack"), RemoteSocketData(qint64(1)), true, 0);
    c->EmitAsyncWithEventName(QStringLiteral("echo"), RemoteSocketData(qint64(2)), false, 0);
    ASSERT_TRUE(host.waitFor(QStringLiteral("OnEmitComplete")));
    // Two OnError deliveries are awaited before their texts are checked.
    ASSERT_TRUE(waitUntil([&] { return host.count(QStringLiteral("OnError")) >= 2; }));
    const Delivery ack = host.of(QStringLiteral("OnEmitComplete"))[0];
    EXPECT_EQ(ack.eventName, QStringLiteral("ack"));
    EXPECT_EQ(ack.data, QVariantList{c->noAck()});
    QStringList errors;
    for (const Delivery& d : host.of(QStringLiteral("OnError")))
        errors << d.data.value(0).toString();
    EXPECT_TRUE(errors.contains(QStringLiteral("echo was not sent: Reconnect Failed"))) << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(c->Disconnected());
}

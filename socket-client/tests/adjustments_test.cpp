// The adapter's manager, namespace socket and engine: packet marking, the
// connect guard, engines, namespace leave and the WebSocket hook.
#include <gtest/gtest.h>

#include "remoteconnectionmanager.h"
#include "remotenamespacesocket.h"
#include "remotetransportengine.h"
#include "testserver.h"

#include <socketio/socket.h>

#include <QMutex>
#include <QTcpServer>

#include <memory>

using namespace sockvane;
using socketio::AnyEvent;
using socketio::Packet;
using socketio::PacketType;
using socketio::ProtocolVersion;
using socketio::SocketStatus;
using socketio::test::TestServer;
using socketio::test::waitUntil;

namespace {

// The adapter's socket appends this text as the last item of each server event it passes on.
const QString kMarker = QStringLiteral("OnReceivedEvent");

// The handler shares the record: it runs on the manager's thread until the
// manager stops, which may be after the recorder is gone.
class Events {
public:
    // The lambda holds its own copy of the shared pointer. Every append happens under the state's
    // mutex, because handlers run on the manager's thread while the test thread reads.
    void attach(socketio::Socket* socket)
    {
        socket->onAny([state = m_state](const AnyEvent& e) {
            QMutexLocker lock(&state->mutex);
            state->events.append(e);
        });
    }
    // Returns a copy taken under the lock, so callers can iterate without holding the mutex while
    // more events keep arriving.
    QList<AnyEvent> all() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->events;
    }
    // Filters a snapshot by event name and keeps arrival order; an unknown name gives an empty
    // list.
    QList<AnyEvent> named(const QString& name) const
    {
        QList<AnyEvent> out;
        for (const AnyEvent& e : all())
            if (e.event == name)
                out.append(e);
        return out;
    }

private:
    struct State {
        QMutex mutex;
        QList<AnyEvent> events;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Builds a bare packet to feed straight into handlePacket; every field other than type, namespace
// and data keeps its default.
Packet packet(PacketType type, const QString& nsp, QVariantList data = {})
{
    Packet p;
    p.type = type;
    p.nsp = nsp;
    p.data = std::move(data);
    return p;
}

// Console lines of the connect guard, from whatever thread writes them.
QMutex g_linesMutex;
QStringList g_lines;
// The handler that was installed before recordLine. It is chained to so console output still
// appears, and it is put back after the test.
QtMessageHandler g_previous = nullptr;

// Appends under the mutex, then forwards to the previous handler, if there is one, outside the
// lock.
void recordLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    {
        QMutexLocker lock(&g_linesMutex);
        g_lines << message;
    }
    if (g_previous)
        g_previous(type, context, message);
}

// The address given to managers in tests that feed packets by hand instead of over the network.
const QUrl kNowhere(QStringLiteral("http://127.0.0.1:9"));

} // namespace

TEST(RemoteNamespaceSocket, MarksServerEventsAndIgnoresOtherNamespaces)
{
    RemoteConnectionManager manager(kNowhere, {});
    socketio::Socket* root = manager.socket(QStringLiteral("/"));
    ASSERT_NE(dynamic_cast<RemoteNamespaceSocket*>(root), nullptr);
    // The socket for "/" is the default socket, so both lookups return the same object.
    EXPECT_EQ(manager.defaultSocket(), root);
    Events events;
    events.attach(root);
    // The checks that follow read events as soon as this call returns, so they rely on the queued
    // work having finished by then.
    manager.runOnHandleQueue([&] {
        root->handlePacket(packet(PacketType::Event, QStringLiteral("/"), {QStringLiteral("chat"), QStringLiteral("hi"), 3}));
        root->handlePacket(packet(PacketType::BinaryEvent, QStringLiteral("/"), {QStringLiteral("file"), QByteArray("b")}));
        // A packet for "/chat" arriving at the "/" socket must be dropped, which is why only two
        // events are expected.
        root->handlePacket(packet(PacketType::Event, QStringLiteral("/chat"), {QStringLiteral("elsewhere"), 1}));
    });
    const QList<AnyEvent> seen = events.all();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].event, QStringLiteral("chat"));
    // The event name is split off, and the marker goes after the server's own arguments: "hi", 3,
    // marker.
    EXPECT_EQ(seen[0].items, (QVariantList{QStringLiteral("hi"), 3, kMarker}));
    EXPECT_FALSE(seen[0].internal);
    // Binary events carry the same marker at the end.
    EXPECT_EQ(seen[1].items, (QVariantList{QByteArray("b"), kMarker}));
}

// The adapter's socket and the Socket.IO client's own share one packet
// handling: the client's socket reports its own disconnect reason and adds
// no marker, from the same packets.
TEST(RemoteNamespaceSocket, TheClientsOwnSocketKeepsItsReasonAndMarksNothing)
{
    socketio::Manager manager(kNowhere);
    socketio::Socket* root = manager.defaultSocket();
    // The plain Manager builds the library's own socket, not the adapter's subclass.
    ASSERT_EQ(dynamic_cast<RemoteNamespaceSocket*>(root), nullptr);
    Events events;
    events.attach(root);
    manager.runOnHandleQueue([&] {
        // The status is set to Connecting before the Connect packet, as a real join would leave
        // it.
        root->setStatus(SocketStatus::Connecting);
        root->handlePacket(packet(PacketType::Connect, QStringLiteral("/")));
        root->handlePacket(packet(PacketType::Event, QStringLiteral("/"), {QStringLiteral("chat"), QStringLiteral("hi"), 3}));
        root->handlePacket(packet(PacketType::Event, QStringLiteral("/chat"), {QStringLiteral("elsewhere"), 1}));
        root->handlePacket(packet(PacketType::Disconnect, QStringLiteral("/")));
    });
    const QList<AnyEvent> chats = events.named(QStringLiteral("chat"));
    ASSERT_EQ(chats.size(), 1);
    EXPECT_EQ(chats[0].items, (QVariantList{QStringLiteral("hi"), 3}));
    EXPECT_TRUE(events.named(QStringLiteral("elsewhere")).isEmpty());
    // This is the library's own reason for a server Disconnect, in contrast to the adapter's "Got
    // Disconnect" checked in the next test.
    EXPECT_EQ(events.named(QStringLiteral("disconnect")).value(0).items, QVariantList{QStringLiteral("io server disconnect")});
}

TEST(RemoteNamespaceSocket, ConnectDisconnectAndConnectErrorPackets)
{
    RemoteConnectionManager manager(kNowhere, {});
    socketio::Socket* root = manager.defaultSocket();
    Events events;
    events.attach(root);
    const QVariantMap payload{{QStringLiteral("sid"), QStringLiteral("abc")}};
    manager.runOnHandleQueue([&] {
        // Connecting is set before each Connect packet, including the one after the Disconnect, so
        // both joins are taken.
        root->setStatus(SocketStatus::Connecting);
        root->handlePacket(packet(PacketType::Connect, QStringLiteral("/"), {payload}));
        root->handlePacket(packet(PacketType::Disconnect, QStringLiteral("/")));
        root->setStatus(SocketStatus::Connecting);
        root->handlePacket(packet(PacketType::Connect, QStringLiteral("/"), {QStringLiteral("text")}));
        root->handlePacket(packet(PacketType::ConnectError, QStringLiteral("/"), {QStringLiteral("refused")}));
    });
    const QList<AnyEvent> connects = events.named(QStringLiteral("connect"));
    ASSERT_EQ(connects.size(), 2);
    // A map payload follows the namespace on the connect event.
    EXPECT_EQ(connects[0].items, (QVariantList{QStringLiteral("/"), payload}));
    EXPECT_EQ(connects[1].items, QVariantList{QStringLiteral("/")});   // a text is no payload
    EXPECT_EQ(events.named(QStringLiteral("disconnect")).value(0).items, QVariantList{QStringLiteral("Got Disconnect")});
    const QList<AnyEvent> errors = events.named(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1);
    // ConnectError shows up as an internal "error" event carrying the server's text.
    EXPECT_TRUE(errors[0].internal);
    EXPECT_EQ(errors[0].items, QVariantList{QStringLiteral("refused")});
}

TEST(RemoteConnectionManager, SecondStartIsRefusedWithOneConsoleLine)
{
    QTcpServer silent;   // accepts and never answers: the manager stays connecting
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    RemoteConnectionManager manager(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())), {});
    {
        QMutexLocker lock(&g_linesMutex);
        g_lines.clear();
    }
    // The recorder is installed only around the two connect calls, and the previous handler is
    // restored right after them.
    g_previous = qInstallMessageHandler(recordLine);
    socketio::Engine* first = nullptr;
    socketio::Engine* second = nullptr;
    // Both connects run in one turn of the queue, so the second one finds the first one's engine
    // still connecting.
    manager.runOnHandleQueue([&] {
        manager.connect();
        first = manager.engine();
        manager.connect();
        second = manager.engine();
    });
    qInstallMessageHandler(g_previous);
    EXPECT_NE(first, nullptr);
    // The second start is refused: the engine stays the same and exactly one console line is
    // written.
    EXPECT_EQ(first, second);
    EXPECT_NE(dynamic_cast<RemoteTransportEngine*>(first), nullptr);
    EXPECT_EQ(manager.status(), SocketStatus::Connecting);
    QMutexLocker lock(&g_linesMutex);
    EXPECT_EQ(g_lines.filter(QStringLiteral("Tried connecting an already active socket")).size(), 1);
}

TEST(RemoteConnectionManager, ForceNewReplacesTheEngine)
{
    RemoteConnectionManager manager(kNowhere, {{QStringLiteral("reconnects"), false}});
    manager.runOnHandleQueue([&] {
        manager.addEngine();
        socketio::Engine* old = manager.engine();
        ASSERT_NE(old, nullptr);
        // With forceNew set, connect builds a fresh engine even though one already exists.
        manager.setForceNew(true);
        manager.connect();
        socketio::Engine* replacement = manager.engine();
        EXPECT_NE(replacement, old);
        EXPECT_NE(dynamic_cast<RemoteTransportEngine*>(replacement), nullptr);
        EXPECT_EQ(old->client(), nullptr);   // detached before it was told to go
        EXPECT_EQ(replacement->client(), &manager);
    });
}

class AdjustmentsOnTheWire : public ::testing::TestWithParam<ProtocolVersion> {
protected:
    void SetUp() override
    {
        TestServer::Options options;
        // With tracing on, the server logs each packet it receives as a "recv ..." line, and the
        // tests match those lines.
        options.trace = true;
        ASSERT_TRUE(server.start(options)) << server.error().toStdString();
    }
    // Each run passes its protocol version as an int under the "version" key.
    QVariantMap config() const { return {{QStringLiteral("version"), int(GetParam())}}; }
    // Matches one whole logged line exactly, unlike the substring search over the joined lines.
    bool sawLine(const QString& line) { return server.lines().contains(line); }

    TestServer server;
};

TEST_P(AdjustmentsOnTheWire, EngineOpenJoinsOnlyWaitingSockets)
{
    RemoteConnectionManager manager(QUrl(server.url()), config());
    socketio::Socket* chat = manager.socket(QStringLiteral("/chat"));
    chat->setStatus(SocketStatus::Connected);   // as if joined: must not be joined again
    socketio::Socket* root = manager.defaultSocket();
    // Only "/" is joined explicitly; opening the engine must not join "/chat" again.
    root->connect(std::nullopt, 5.0, {});
    ASSERT_TRUE(waitUntil([&] { return root->status() == SocketStatus::Connected; }));
    // A round trip on "/" proves every earlier packet has reached the server.
    Events events;
    events.attach(root);
    root->emitEvent(QStringLiteral("echo"), {1});
    ASSERT_TRUE(waitUntil([&] { return !events.named(QStringLiteral("echo")).isEmpty(); }));
    ASSERT_TRUE(server.waitForLine(QStringLiteral("recv 2[\"echo\",1]")));
    // A bare CONNECT for "/" appears only under V5, because the older protocol joins the default
    // namespace without one.
    EXPECT_EQ(sawLine(QStringLiteral("recv 0")), GetParam() == ProtocolVersion::V5);
    // A substring search over all lines, so any CONNECT for "/chat", with or without a payload,
    // fails the test.
    EXPECT_FALSE(server.lines().join(QLatin1Char('\n')).contains(QStringLiteral("recv 0/chat")));
    // No connect payload was given, so none is recorded.
    EXPECT_EQ(root->connectPayload(), std::nullopt);
}

TEST_P(AdjustmentsOnTheWire, LeavingSendsTheSocketsOwnDisconnectPacket)
{
    RemoteConnectionManager manager(QUrl(server.url()), config());
    socketio::Socket* chat = manager.socket(QStringLiteral("/chat"));
    socketio::Socket* root = manager.defaultSocket();
    Events rootEvents, chatEvents;
    rootEvents.attach(root);
    chatEvents.attach(chat);
    root->connect(std::nullopt, 5.0, {});
    chat->connect(std::nullopt, 5.0, {});
    ASSERT_TRUE(waitUntil([&] { return root->status() == SocketStatus::Connected && chat->status() == SocketStatus::Connected; }));

    // Leaving reports "Namespace leave" locally and sends a DISCONNECT for the namespace, which
    // the server logs as "recv 1/chat,".
    chat->disconnect();
    ASSERT_TRUE(waitUntil([&] { return !chatEvents.named(QStringLiteral("disconnect")).isEmpty(); }));
    EXPECT_EQ(chatEvents.named(QStringLiteral("disconnect"))[0].items, QVariantList{QStringLiteral("Namespace leave")});
    EXPECT_TRUE(server.waitForLine(QStringLiteral("recv 1/chat,")));

    // The root socket gives the same reason when it leaves.
    root->disconnect();
    ASSERT_TRUE(waitUntil([&] { return !rootEvents.named(QStringLiteral("disconnect")).isEmpty(); }));
    EXPECT_EQ(rootEvents.named(QStringLiteral("disconnect"))[0].items, QVariantList{QStringLiteral("Namespace leave")});
    // "41" on the wire: a bare DISCONNECT for "/".
    EXPECT_TRUE(waitUntil([&] { return sawLine(QStringLiteral("recv 1")); }));
}

TEST_P(AdjustmentsOnTheWire, CloseFrameTurnsReconnectionOffButATransportLossDoesNot)
{
    RemoteConnectionManager manager(QUrl(server.url()), config());
    socketio::Socket* root = manager.defaultSocket();
    Events events;
    events.attach(root);
    root->connect(std::nullopt, 5.0, {});
    ASSERT_TRUE(waitUntil([&] { return root->status() == SocketStatus::Connected; }));
    // Reconnection is on at the start; the close frame is what has to turn it off.
    ASSERT_TRUE(manager.reconnects());

    // Asks the test server to close the WebSocket, which ends in a close frame.
    root->emitEvent(QStringLiteral("close-transport"), {});
    ASSERT_TRUE(waitUntil([&] { return !events.named(QStringLiteral("disconnect")).isEmpty(); }));
    // Polled, because the engine's hook runs on the manager's queue and may finish after the
    // disconnect event has already been recorded.
    EXPECT_TRUE(waitUntil([&] { return !manager.reconnects(); }));
    EXPECT_EQ(root->status(), SocketStatus::Disconnected);

    // A killed server sends no close frame: reconnection stays on.
    manager.setReconnects(true);
    // Reconnection was switched back on by hand, so the second session starts in the same state as
    // the first.
    root->connect(std::nullopt, 5.0, {});
    ASSERT_TRUE(waitUntil([&] { return root->status() == SocketStatus::Connected; }));
    // Killing the process drops the transport without a close frame.
    server.kill();
    ASSERT_TRUE(waitUntil([&] { return events.named(QStringLiteral("disconnect")).size() == 2; }));
    // A reconnect attempt shows that reconnection stayed on after the loss.
    EXPECT_TRUE(waitUntil([&] { return !events.named(QStringLiteral("reconnectAttempt")).isEmpty(); }));
    EXPECT_TRUE(manager.reconnects());
}

// Runs every wire test once per protocol, named v5 and v4 in the test output.
INSTANTIATE_TEST_SUITE_P(Protocols, AdjustmentsOnTheWire,
                         ::testing::Values(ProtocolVersion::V5, ProtocolVersion::V4),
                         [](const auto& info) { return info.param == ProtocolVersion::V5 ? "v5" : "v4"; });

// A namespace socket: joins one namespace over its manager's connection,
// keeps the handlers of the client's own notifications apart from those of
// server events, matches acknowledgements to their callbacks, and holds
// emits made before the namespace is joined until it is.
//
// Thread: connect, disconnect, emit and the handler calls may come from any
// thread; they post their work to the manager's queue thread. Handlers and
// callbacks run on that thread, and may add or remove handlers; they may run
// until the manager has stopped (stop() waits for one that is running), so
// what they capture must live that long. The packet
// operations (handlePacket, didConnect, ...) run on the queue thread only.
#pragma once

#include "socketio/manager.h"

#include <QVariantList>

#include <atomic>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>

namespace socketio {

// The client's own notifications, distinct from server events of any name.
enum class ClientEvent { Connect, Disconnect, Error, Ping, Pong, ReconnectAttempt };

QUILLMAPSOCKETIO_EXPORT QString clientEventName(ClientEvent event);

// A value that knows its Socket.IO form; emitted as one argument.
class QUILLMAPSOCKETIO_EXPORT SocketData {
public:
    virtual ~SocketData();
    virtual QVariant socketRepresentation() const = 0;
};

// What the catch-all handler receives.
struct AnyEvent {
    QString event;
    QVariantList items;
    bool internal = false;   // a client notification, not a server event
};

// The answer to a server event that asked for an acknowledgement. Copies
// share one answer: only the first send() goes out. Must not outlive the manager.
class QUILLMAPSOCKETIO_EXPORT Ack {
public:
    Ack() = default;
    Ack(Socket* socket, qint64 id);
    bool expected() const { return m_id >= 0; }
    void send(const QVariantList& items) const;

private:
    Socket* m_socket = nullptr;
    qint64 m_id = -1;
    std::shared_ptr<std::atomic<bool>> m_sent;
};

// An emit waiting for its acknowledgement; timingOut() sends it.
class QUILLMAPSOCKETIO_EXPORT AckRequest {
public:
    AckRequest(Socket* socket, QString event, QVariantList items);
    // callback runs once on the queue thread: with the server's items, or
    // with ["NO ACK"] when seconds (> 0) pass first. 0 waits forever.
    void timingOut(double seconds, std::function<void(const QVariantList&)> callback);

private:
    Socket* m_socket;
    QString m_event;
    QVariantList m_items;
};

class QUILLMAPSOCKETIO_EXPORT Socket {
public:
    using Handler = std::function<void(const QVariantList& items, const Ack& ack)>;
    using AnyHandler = std::function<void(const AnyEvent& event)>;
    using HandlerId = quint64;

    Socket(Manager& manager, const QString& nsp);
    virtual ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    Manager& manager() const { return m_manager; }
    QString nsp() const { return m_nsp; }
    SocketStatus status() const { return SocketStatus(m_status.load()); }
    void setStatus(SocketStatus status) { m_status.store(int(status)); }
    std::optional<QVariantMap> connectPayload() const;

    HandlerId on(ClientEvent event, Handler handler);
    HandlerId on(const QString& event, Handler handler);
    HandlerId onAny(AnyHandler handler);
    void off(HandlerId id);
    void removeAllHandlers();
    int handlerCount() const;

    // Joins the namespace. With timeoutSeconds > 0, timeoutHandler runs on the
    // queue thread if the namespace is not joined in time, and the attempt ends.
    virtual void connect(const std::optional<QVariantMap>& payload = std::nullopt, double timeoutSeconds = 0,
                         std::function<void()> timeoutHandler = {});
    // Leaves the namespace (or ends an attempt to join it).
    void disconnect();

    // completion runs on the queue thread once the packet is written. Emits
    // made before the namespace is joined wait for it (also through
    // reconnection). Every emit ends in exactly one callback: completion, or
    // refused with the reason when it cannot be sent (the attempt to join
    // failed, reconnection gave up, the socket left, the packet is over the
    // server's limit). An emit with acknowledgement gets "NO ACK" in those
    // cases, and also when the connection it was sent on is lost, since
    // the server can no longer answer it; a timed-out one is never sent.
    using Refused = std::function<void(const QString& reason)>;
    void emitEvent(const QString& event, const QVariantList& items, std::function<void()> completion = {},
                   Refused refused = {});
    AckRequest emitWithAck(const QString& event, const QVariantList& items);
    // One value as the only argument. Templates, so that emitEvent(name, {})
    // means the empty list: a braced {} deduces no type.
    template <std::derived_from<SocketData> Data>
    void emitEvent(const QString& event, const Data& item, std::function<void()> completion = {},
                   Refused refused = {})
    {
        emitEvent(event, QVariantList{item.socketRepresentation()}, std::move(completion), std::move(refused));
    }
    template <std::derived_from<SocketData> Data>
    AckRequest emitWithAck(const QString& event, const Data& item)
    {
        return emitWithAck(event, QVariantList{item.socketRepresentation()});
    }

    // Packet handling; queue thread only.
    virtual void handlePacket(const Packet& packet);
    void didConnect(const QString& nsp, const std::optional<QVariantMap>& payload);
    void didDisconnect(const QString& reason);
    void handleAck(qint64 id, const QVariantList& items);
    // Calls the handlers of event (client notifications when isInternal) and
    // the catch-all handler; ackId >= 0 lets handlers answer.
    void handleEvent(const QString& event, const QVariantList& items, bool isInternal, qint64 ackId = -1);
    void handleClientEvent(ClientEvent event, const QVariantList& items);
    // Ends an attempt to join without notifications (a failed connect, a cancel).
    void abortConnect(bool dropBuffered);

protected:
    // What a subclass's packet handling may change: the reason a DISCONNECT
    // from the server reports, and an item appended to every server event's
    // items before they are dispatched.
    struct PacketAdjustments {
        QString disconnectReason;
        std::optional<QVariant> eventMarker;
    };
    // The one place a received packet becomes calls; handlePacket() is this
    // with the reason "io server disconnect" and no marker.
    void dispatchPacket(const Packet& packet, const PacketAdjustments& adjustments);

private:
    friend class Ack;
    friend class AckRequest;
    friend class Manager;
    struct Private;
    std::unique_ptr<Private> d;
    Manager& m_manager;
    QString m_nsp;
    std::atomic<int> m_status{int(SocketStatus::NotConnected)};

    void sendAck(qint64 id, const QVariantList& items);
    void sendEmit(const QString& event, const QVariantList& items, qint64 ackId, std::function<void()> completion,
                  Refused refused);
    void flushBuffer();
    // Answers "NO ACK" to every acknowledgement the server can no longer
    // send and, with buffered, refuses every emit still waiting.
    void failPending(const QString& reason, bool buffered);
    // Transport loss: joined or joining sockets wait for the reconnection;
    // when there is none, waiting emits are refused with failure (else reason).
    void transportLost(const QString& reason, bool willReconnect, const QString& failure = {});
    void rejoin();
};

} // namespace socketio

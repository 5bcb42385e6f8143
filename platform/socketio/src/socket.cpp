/*
 * Implements a namespace socket: handler registration, emits with optional acknowledgements, and
 * the connect and disconnect states driven by the manager. Public calls post their work to the
 * manager's handle queue, where the emit buffer, pending acks and connect timer are used without a
 * lock. Only the handler list and the connect payload are shared across threads, under the mutex.
 * Emits made while not connected wait in the buffer until didConnect flushes it, and failPending
 * answers acks that can no longer arrive with "NO ACK". Incoming packets for this namespace reach
 * handlers through handleEvent, which walks a copy of the handler list.
 */
#include "socketio/socket.h"

#include "socketio/scheduler.h"

#include <QMutex>

#include <algorithm>
#include <map>
#include <vector>

namespace socketio {

namespace {

// Given to ack callbacks as the only item when no answer will come: on time-out, on refusal or
// after the connection is lost.
const QString kNoAck = QStringLiteral("NO ACK");

// One registered handler: kind selects whether handler or any is set and whether clientEvent or
// name is matched. alive is shared with the copies handleEvent walks, so removing an entry also
// stops it within a dispatch already under way.
struct HandlerEntry {
    enum class Kind { Client, Server, Any };
    Socket::HandlerId id = 0;
    Kind kind = Kind::Server;
    ClientEvent clientEvent = ClientEvent::Connect;
    QString name;
    Socket::Handler handler;
    Socket::AnyHandler any;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
};

// Reverse of clientEventName over the six client events; any other name yields nullopt, which
// makes handleEvent drop the internal event.
std::optional<ClientEvent> clientEventFromName(const QString& name)
{
    for (ClientEvent e : {ClientEvent::Connect, ClientEvent::Disconnect, ClientEvent::Error, ClientEvent::Ping,
                          ClientEvent::Pong, ClientEvent::ReconnectAttempt})
        if (clientEventName(e) == name)
            return e;
    return std::nullopt;
}

} // namespace

SocketData::~SocketData() = default;

QString clientEventName(ClientEvent event)
{
    switch (event) {
    case ClientEvent::Connect: return QStringLiteral("connect");
    case ClientEvent::Disconnect: return QStringLiteral("disconnect");
    case ClientEvent::Error: return QStringLiteral("error");
    case ClientEvent::Ping: return QStringLiteral("ping");
    case ClientEvent::Pong: return QStringLiteral("pong");
    case ClientEvent::ReconnectAttempt: return QStringLiteral("reconnectAttempt");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

struct Socket::Private {
    // An emit held until the socket is connected; ackId is -1 for a plain emit, otherwise the key
    // of its entry in acks.
    struct Buffered {
        QString event;
        QVariantList items;
        qint64 ackId;
        std::function<void()> completion;
        Socket::Refused refused;
    };
    // A callback waiting for the server's answer; timer is 0 when no time-out was armed.
    struct PendingAck {
        std::function<void(const QVariantList&)> callback;
        Scheduler::TimerId timer = 0;
    };

    mutable QMutex mutex;   // handlers and payload: touched from any thread
    std::vector<HandlerEntry> handlers;
    HandlerId nextHandler = 0;
    std::optional<QVariantMap> payload;

    // Ids start at 1 and are taken under the mutex, so registrations from different threads never
    // share an id.
    HandlerId add(HandlerEntry entry)
    {
        QMutexLocker lock(&mutex);
        const HandlerId id = ++nextHandler;
        entry.id = id;
        handlers.push_back(std::move(entry));
        return id;
    }

    // Queue thread only.
    Scheduler::TimerId connectTimer = 0;
    std::vector<Buffered> buffer;
    // Keyed by the id sent with the event packet; the answer packet carries the same id.
    std::map<qint64, PendingAck> acks;
    // Post-incremented, so the first ack id is 0 and every ack id is non-negative, leaving -1 for
    // "no ack".
    qint64 nextAck = 0;
};

Ack::Ack(Socket* socket, qint64 id)
    : m_socket(socket)
    , m_id(id)
    , m_sent(std::make_shared<std::atomic<bool>>(false))
{
}

void Ack::send(const QVariantList& items) const
{
    // Does nothing for a default Ack with no socket, for events sent without an id (negative), or
    // after the first send: the shared flag makes all copies of one Ack answer at most once.
    if (!m_socket || m_id < 0 || m_sent->exchange(true))
        return;
    Socket* socket = m_socket;
    const qint64 id = m_id;
    // Posted so the packet is built on the queue thread whatever thread the handler runs on.
    socket->manager().postToHandleQueue([socket, id, items] { socket->sendAck(id, items); });
}

AckRequest::AckRequest(Socket* socket, QString event, QVariantList items)
    : m_socket(socket)
    , m_event(std::move(event))
    , m_items(std::move(items))
{
}

void AckRequest::timingOut(double seconds, std::function<void(const QVariantList&)> callback)
{
    Socket* socket = m_socket;
    socket->manager().postToHandleQueue(
        [socket, seconds, event = m_event, items = m_items, callback = std::move(callback)]() mutable {
            // Taken on the queue thread, so the counter needs no lock.
            const qint64 id = socket->d->nextAck++;
            Socket::Private::PendingAck pending;
            pending.callback = std::move(callback);
            // A zero or negative time-out arms no timer, leaving the callback to the answer or to
            // failPending; timingOut(0.3) arms 300 ms.
            if (seconds > 0) {
                pending.timer = socket->manager().scheduler().schedule(int(seconds * 1000.0), [socket, id] {
                    auto it = socket->d->acks.find(id);
                    if (it == socket->d->acks.end())
                        return;
                    // The caller has its answer: an emit still waiting for
                    // the connection must not go out after all.
                    std::erase_if(socket->d->buffer, [id](const auto& b) { return b.ackId == id; });
                    auto cb = std::move(it->second.callback);
                    socket->d->acks.erase(it);
                    if (cb)
                        cb({kNoAck});
                });
            }
            // Registered before sendEmit, so an answer or a refusal for this id finds its entry.
            socket->d->acks.emplace(id, std::move(pending));
            socket->sendEmit(event, items, id, {}, {});
        });
}

// An empty namespace is taken as the root "/".
Socket::Socket(Manager& manager, const QString& nsp)
    : d(std::make_unique<Private>())
    , m_manager(manager)
    , m_nsp(nsp.isEmpty() ? QStringLiteral("/") : nsp)
{
}

Socket::~Socket() = default;

std::optional<QVariantMap> Socket::connectPayload() const
{
    QMutexLocker lock(&d->mutex);
    return d->payload;
}

Socket::HandlerId Socket::on(ClientEvent event, Handler handler)
{
    HandlerEntry e;
    e.kind = HandlerEntry::Kind::Client;
    e.clientEvent = event;
    e.handler = std::move(handler);
    return d->add(std::move(e));
}

Socket::HandlerId Socket::on(const QString& event, Handler handler)
{
    HandlerEntry e;
    e.kind = HandlerEntry::Kind::Server;
    e.name = event;
    e.handler = std::move(handler);
    return d->add(std::move(e));
}

Socket::HandlerId Socket::onAny(AnyHandler handler)
{
    HandlerEntry e;
    e.kind = HandlerEntry::Kind::Any;
    e.any = std::move(handler);
    return d->add(std::move(e));
}

// Clearing alive before erasing keeps a copy held by a running dispatch from calling the handler;
// an unknown id changes nothing.
void Socket::off(HandlerId id)
{
    QMutexLocker lock(&d->mutex);
    for (auto it = d->handlers.begin(); it != d->handlers.end(); ++it) {
        if (it->id == id) {
            it->alive->store(false);
            d->handlers.erase(it);
            return;
        }
    }
}

void Socket::removeAllHandlers()
{
    QMutexLocker lock(&d->mutex);
    for (HandlerEntry& e : d->handlers)
        e.alive->store(false);
    d->handlers.clear();
}

int Socket::handlerCount() const
{
    QMutexLocker lock(&d->mutex);
    return int(d->handlers.size());
}

void Socket::connect(const std::optional<QVariantMap>& payload, double timeoutSeconds,
                     std::function<void()> timeoutHandler)
{
    // The queue thread may change the status meanwhile: never overwrite Connected.
    int current = m_status.load();
    // compare_exchange_weak reloads current on failure, so the loop retries until it either sees
    // Connected or swaps Connecting in over whatever status was there.
    do {
        if (current == int(SocketStatus::Connected)) {
            m_manager.log(QStringLiteral("connect: %1 is already connected").arg(m_nsp));
            return;
        }
    } while (!m_status.compare_exchange_weak(current, int(SocketStatus::Connecting)));
    {
        QMutexLocker lock(&d->mutex);
        d->payload = payload;
    }
    m_manager.postToHandleQueue([this, payload, timeoutSeconds, timeoutHandler = std::move(timeoutHandler)] {
        if (status() != SocketStatus::Connecting)
            return;   // cancelled or joined in the meantime
        // A repeated connect replaces the earlier attempt's time-out rather than adding a second
        // one.
        if (d->connectTimer)
            m_manager.scheduler().cancel(d->connectTimer);
        d->connectTimer = 0;
        if (timeoutSeconds > 0) {
            // timeoutSeconds 5 becomes a 5000 ms timer; a zero or negative value arms none.
            d->connectTimer = m_manager.scheduler().schedule(int(timeoutSeconds * 1000.0), [this, timeoutHandler] {
                d->connectTimer = 0;
                if (status() == SocketStatus::Connected)
                    return;
                // Ends the attempt, refusing buffered emits and answering their acks, before the
                // caller's handler runs.
                abortConnect(true);
                if (timeoutHandler)
                    timeoutHandler();
            });
        }
        m_manager.connectSocket(this, payload);
    });
}

void Socket::disconnect()
{
    // Posted so the status is read on the queue thread; a socket already Disconnected is left as
    // it is.
    m_manager.postToHandleQueue([this] {
        if (status() == SocketStatus::Connected)
            m_manager.disconnectSocket(this);
        else if (status() == SocketStatus::Connecting)
            abortConnect(true);
    });
}

// Stops the connect time-out and, unless the join already succeeded, marks the socket Disconnected
// and tells the manager it left; with dropBuffered, buffered emits are refused and pending acks
// answered.
void Socket::abortConnect(bool dropBuffered)
{
    if (d->connectTimer)
        m_manager.scheduler().cancel(d->connectTimer);
    d->connectTimer = 0;
    if (status() == SocketStatus::Connected)
        return;
    setStatus(SocketStatus::Disconnected);
    if (dropBuffered)
        failPending(QStringLiteral("the connection attempt ended"), true);
    m_manager.socketDidLeave(this);
}

void Socket::emitEvent(const QString& event, const QVariantList& items, std::function<void()> completion,
                       Refused refused)
{
    m_manager.postToHandleQueue(
        [this, event, items, completion = std::move(completion), refused = std::move(refused)]() mutable {
            // -1 marks an emit that expects no answer.
            sendEmit(event, items, -1, std::move(completion), std::move(refused));
        });
}

AckRequest Socket::emitWithAck(const QString& event, const QVariantList& items)
{
    return AckRequest(this, event, items);
}

void Socket::sendEmit(const QString& event, const QVariantList& items, qint64 ackId, std::function<void()> completion,
                      Refused refused)
{
    // Not connected: the emit waits with its callbacks until flushBuffer sends it or failPending
    // drops it.
    if (status() != SocketStatus::Connected) {
        d->buffer.push_back({event, items, ackId, std::move(completion), std::move(refused)});
        return;
    }
    if (ackId >= 0) {
        // For an emit with an ack the refusal answers the pending ack with NO ACK, so the ack
        // callback is the single outcome.
        refused = [this, ackId](const QString&) { handleAck(ackId, {kNoAck}); };
    }
    Packet packet;
    packet.type = PacketType::Event;
    packet.nsp = m_nsp;
    packet.id = ackId;
    // The wire data is the event name followed by the items, hence one extra slot.
    packet.data.reserve(items.size() + 1);
    packet.data.append(event);
    packet.data.append(items);
    m_manager.sendPacket(packet, std::move(completion), std::move(refused));
}

void Socket::sendAck(qint64 id, const QVariantList& items)
{
    Packet packet;
    packet.type = PacketType::Ack;
    packet.nsp = m_nsp;
    packet.id = id;
    packet.data = items;
    m_manager.sendPacket(packet);
}

void Socket::flushBuffer()
{
    std::vector<Private::Buffered> pending;
    // Swapped out first, so anything sendEmit buffers again goes into a fresh list and not the one
    // being walked.
    pending.swap(d->buffer);
    for (Private::Buffered& b : pending)
        sendEmit(b.event, b.items, b.ackId, std::move(b.completion), std::move(b.refused));
}

// Answers with NO ACK each pending ack whose emit no longer waits in the buffer, and calls refused
// with reason for each dropped plain emit. With buffered false the buffer is kept, so acks of
// emits queued for a reconnection stay pending; with true it is emptied first, so every pending
// ack is answered.
void Socket::failPending(const QString& reason, bool buffered)
{
    std::vector<Private::Buffered> dropped;
    if (buffered)
        dropped.swap(d->buffer);
    std::vector<qint64> unanswerable;
    for (const auto& [id, pending] : d->acks) {
        const bool waiting = std::any_of(d->buffer.cbegin(), d->buffer.cend(),
                                         [id = id](const Private::Buffered& b) { return b.ackId == id; });
        if (!waiting)
            unanswerable.push_back(id);
    }
    // Collected first because handleAck erases from acks, the map walked above.
    for (const qint64 id : unanswerable)
        handleAck(id, {kNoAck});
    for (const Private::Buffered& b : dropped)
        if (b.ackId < 0 && b.refused)
            b.refused(reason);
}

void Socket::handlePacket(const Packet& packet)
{
    // A DISCONNECT from the server reports "io server disconnect"; no marker is added to events.
    dispatchPacket(packet, {QStringLiteral("io server disconnect"), std::nullopt});
}

void Socket::dispatchPacket(const Packet& packet, const PacketAdjustments& adjustments)
{
    // Packets of other namespaces on the shared connection are ignored.
    if (packet.nsp != m_nsp)
        return;
    switch (packet.type) {
    case PacketType::Connect:
        didConnect(m_nsp, packet.connectPayload());
        break;
    case PacketType::Disconnect:
        didDisconnect(adjustments.disconnectReason);
        break;
    case PacketType::Event:
    case PacketType::BinaryEvent: {
        QVariantList items = packet.args();
        if (adjustments.eventMarker)
            items.append(*adjustments.eventMarker);
        handleEvent(packet.eventName(), items, false, packet.id);
        break;
    }
    case PacketType::Ack:
    case PacketType::BinaryAck:
        handleAck(packet.id, packet.data);
        break;
    case PacketType::ConnectError:
        // A refused join arrives as the internal "error" event, delivered to handlers on
        // ClientEvent::Error and to onAny handlers, with an Ack that sends nothing.
        handleEvent(QStringLiteral("error"), packet.data, true, packet.id);
        break;
    }
}

void Socket::didConnect(const QString& nsp, const std::optional<QVariantMap>& payload)
{
    // Only a socket waiting to join accepts CONNECT; a repeated one while connected is ignored.
    if (status() != SocketStatus::Connecting)
        return;
    if (d->connectTimer)
        m_manager.scheduler().cancel(d->connectTimer);
    d->connectTimer = 0;
    setStatus(SocketStatus::Connected);
    // Buffered emits go out before the connect handlers run.
    flushBuffer();
    // Connect handlers receive the namespace and, when the packet carries one, its payload.
    QVariantList items{nsp};
    if (payload)
        items.append(*payload);
    handleClientEvent(ClientEvent::Connect, items);
}

void Socket::didDisconnect(const QString& reason)
{
    // Only a connected socket leaves here; abortConnect covers one still connecting.
    if (status() != SocketStatus::Connected)
        return;
    setStatus(SocketStatus::Disconnected);
    failPending(reason, true);
    handleClientEvent(ClientEvent::Disconnect, {reason});
    m_manager.socketDidLeave(this);
}

// When the manager will reconnect, the socket returns to Connecting and keeps its buffer, so
// buffered emits and their acks wait for the next connection while acks already sent get NO ACK.
// Otherwise it stops the connect time-out, ends Disconnected and refuses everything, giving
// failure when set and reason otherwise. Only a socket that was Connected notifies Disconnect.
void Socket::transportLost(const QString& reason, bool willReconnect, const QString& failure)
{
    const SocketStatus before = status();
    if (before != SocketStatus::Connected && before != SocketStatus::Connecting)
        return;
    if (willReconnect) {
        setStatus(SocketStatus::Connecting);
        failPending(reason, false);
    } else {
        if (d->connectTimer)
            m_manager.scheduler().cancel(d->connectTimer);
        d->connectTimer = 0;
        setStatus(SocketStatus::Disconnected);
        failPending(failure.isEmpty() ? reason : failure, true);
    }
    if (before == SocketStatus::Connected)
        handleClientEvent(ClientEvent::Disconnect, {reason});
}

void Socket::handleAck(qint64 id, const QVariantList& items)
{
    auto it = d->acks.find(id);
    if (it == d->acks.end())
        return;
    // Moved out and erased before the callback, so a second answer with the same id finds nothing
    // and a callback that emits again cannot meet its own entry.
    Private::PendingAck pending = std::move(it->second);
    d->acks.erase(it);
    if (pending.timer)
        m_manager.scheduler().cancel(pending.timer);
    if (pending.callback)
        pending.callback(items);
}

void Socket::handleEvent(const QString& event, const QVariantList& items, bool isInternal, qint64 ackId)
{
    std::optional<ClientEvent> clientEvent;
    // Internal names outside the client events are dropped before any handler, onAny handlers
    // included.
    if (isInternal) {
        clientEvent = clientEventFromName(event);
        if (!clientEvent)
            return;
    }
    std::vector<HandlerEntry> handlers;
    {
        QMutexLocker lock(&d->mutex);
        // Copied under the lock and run without it, so handlers may call on, off or emit without
        // deadlocking on the mutex; a handler added now runs from the next dispatch on.
        handlers = d->handlers;
    }
    // Internal events get an Ack without a socket, so sending on it does nothing.
    const Ack ack = isInternal ? Ack() : Ack(this, ackId);
    for (const HandlerEntry& h : handlers) {
        if (!h.alive->load())
            continue;   // removed by an earlier handler of this dispatch
        switch (h.kind) {
        case HandlerEntry::Kind::Client:
            if (isInternal && h.clientEvent == *clientEvent)
                h.handler(items, ack);
            break;
        case HandlerEntry::Kind::Server:
            if (!isInternal && h.name == event)
                h.handler(items, ack);
            break;
        case HandlerEntry::Kind::Any:
            // onAny handlers see every event, client notifications included, told apart by
            // isInternal.
            h.any(AnyEvent{event, items, isInternal});
            break;
        }
    }
}

void Socket::handleClientEvent(ClientEvent event, const QVariantList& items)
{
    handleEvent(clientEventName(event), items, true);
}

} // namespace socketio

/*
 * Implements the host-facing client over the manager's default namespace socket. ConnectAsync
 * registers handlers that turn Socket.IO notifications into RemoteSocketClientEvent values, and
 * each outcome passes through onEventHandler, which posts the current callback to the main thread
 * with a ResponseEventArgs. Callbacks and the four key texts sit in atomic shared-pointer slots,
 * so they can be swapped while the client's thread reads them. A shared Anchor, held weakly by
 * every handler and posted block, lets the destructor cut them all off before the manager stops.
 * m_firstConnection separates a failed first attempt, reported once as connectionFailed, from
 * later errors.
 */
#include "sockvane/remotesocketclient.h"

#include "remoteconnectionmanager.h"
#include "remotenamespacesocket.h"
#include "sockvane/mainthreaddispatcher.h"
#include "sockvane/response.h"
#include "sockvane/responseeventargs.h"

namespace sockvane {

using socketio::ClientEvent;
using socketio::SocketStatus;

namespace {

enum TextIndex { NoAckText = 0, SucceededText = 1, CancelledText = 2, ErrorText = 3 };

// Seconds the connect may take before its time-out handler in ConnectAsync reports
// reconnectFailed.
constexpr double kConnectTimeoutSeconds = 5.0;

} // namespace

// What handlers and deliveries hold weakly; it dies with the client.
struct RemoteSocketClient::Anchor {
    // Not owning: it is used only after a weak lock succeeds, and the destructor releases the
    // Anchor before anything else.
    RemoteSocketClient* client;
};

QString rawValue(RemoteSocketClientEvent event)
{
    switch (event) {
    case RemoteSocketClientEvent::connect: return QStringLiteral("connect");
    case RemoteSocketClientEvent::connectionFailed: return QStringLiteral("connectionFailed");
    case RemoteSocketClientEvent::disconnect: return QStringLiteral("disconnect");
    case RemoteSocketClientEvent::emitComplete: return QStringLiteral("emitComplete");
    case RemoteSocketClientEvent::error: return QStringLiteral("error");
    case RemoteSocketClientEvent::ping: return QStringLiteral("ping");
    case RemoteSocketClientEvent::pong: return QStringLiteral("pong");
    case RemoteSocketClientEvent::received: return QStringLiteral("received");
    case RemoteSocketClientEvent::reconnectAttempt: return QStringLiteral("reconnectAttempt");
    case RemoteSocketClientEvent::reconnectFailed: return QStringLiteral("reconnectFailed");
    }
    // Reached only for a value outside the enumerators; the result is then the empty text.
    return {};
}

RemoteSocketClient::RemoteSocketClient(const QUrl& socketURL, const QVariantMap& query)
    : m_anchor(std::make_shared<Anchor>(Anchor{this}))
{
    // After these four stores no text slot is null again, because setText always stores a value.
    setText(NoAckText, QStringLiteral("NO ACK"));
    setText(SucceededText, QStringLiteral("succeeded"));
    setText(CancelledText, QStringLiteral("cancelled"));
    setText(ErrorText, QStringLiteral("error"));
    m_socketManager = std::make_unique<RemoteConnectionManager>(socketURL, query);
}

std::unique_ptr<RemoteSocketClient> RemoteSocketClient::initWithAddress(const QString& address,
                                                                        const QVariantMap& query)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return nullptr;
    return std::make_unique<RemoteSocketClient>(url, query);
}

RemoteSocketClient::~RemoteSocketClient()
{
    // Deliveries already posted find the anchor gone; stopping the manager
    // waits for a handler that is running and closes the connection.
    m_anchor.reset();
    // Stopped before it is released: a handler still running may read
    // m_socketManager, which reset() clears before the manager is destroyed.
    m_socketManager->stop();
    m_socketManager.reset();
}

bool RemoteSocketClient::Connected() const
{
    // Each status query reads the default namespace socket's status, not the manager's.
    return m_socketManager->defaultSocket()->status() == SocketStatus::Connected;
}

bool RemoteSocketClient::Disconnected() const
{
    return m_socketManager->defaultSocket()->status() == SocketStatus::Disconnected;
}

bool RemoteSocketClient::Connecting() const
{
    return m_socketManager->defaultSocket()->status() == SocketStatus::Connecting;
}

bool RemoteSocketClient::NotConnected() const
{
    return m_socketManager->defaultSocket()->status() == SocketStatus::NotConnected;
}

bool RemoteSocketClient::reconnects() const
{
    return m_socketManager->reconnects();
}

void RemoteSocketClient::setReconnects(bool reconnects)
{
    m_socketManager->setReconnects(reconnects);
}

QString RemoteSocketClient::text(int index) const
{
    // One atomic load of the shared pointer: a concurrent setText replaces the whole pointer, and
    // the copy returned here stays valid.
    const std::shared_ptr<const QString> value = m_texts[index].load();
    return value ? *value : QString();
}

void RemoteSocketClient::setText(int index, const QString& text)
{
    m_texts[index].store(std::make_shared<const QString>(text));
}

QString RemoteSocketClient::noAck() const { return text(NoAckText); }
void RemoteSocketClient::setNoAck(const QString& value) { setText(NoAckText, value); }
QString RemoteSocketClient::SucceededKey() const { return text(SucceededText); }
void RemoteSocketClient::setSucceededKey(const QString& value) { setText(SucceededText, value); }
QString RemoteSocketClient::CancelledKey() const { return text(CancelledText); }
void RemoteSocketClient::setCancelledKey(const QString& value) { setText(CancelledText, value); }
QString RemoteSocketClient::ErrorKey() const { return text(ErrorText); }
void RemoteSocketClient::setErrorKey(const QString& value) { setText(ErrorText, value); }

RemoteSocketClient::Callback RemoteSocketClient::callback(RemoteSocketClientEvent event) const
{
    // Returns a copy of the stored function, so the caller can run it even if the slot is replaced
    // meanwhile; an unset slot yields an empty Callback.
    const std::shared_ptr<const Callback> cb = m_callbacks[size_t(event)].load();
    return cb ? *cb : Callback();
}

void RemoteSocketClient::setCallback(RemoteSocketClientEvent event, Callback cb)
{
    // An empty function is stored as null, so checkHandlers treats it the same as no callback.
    m_callbacks[size_t(event)].store(cb ? std::make_shared<const Callback>(std::move(cb)) : nullptr);
}

void RemoteSocketClient::ConnectAsync()
{
    socketio::Socket* socket = m_socketManager->defaultSocket();
    // Drops the handlers of any earlier ConnectAsync, so a repeated call does not register each
    // notification twice.
    socket->removeAllHandlers();
    // A live connection has nothing left to fail: only an attempt starts the
    // first-connection phase.
    m_firstConnection.store(socket->status() != SocketStatus::Connected);

    const std::weak_ptr<Anchor> weak = m_anchor;
    // Runs body with the client, unless the client is gone.
    const auto withClient = [weak](auto body) {
        // Each wrapper locks the weak anchor on every call; once the client is destroyed, the
        // handlers return without touching it.
        return [weak, body](const QVariantList& items, const socketio::Ack&) {
            if (const std::shared_ptr<Anchor> anchor = weak.lock())
                body(anchor->client, items);
        };
    };
    socket->on(ClientEvent::Connect, withClient([](RemoteSocketClient* self, const QVariantList& items) {
        // Cleared before reporting, so a later error goes to the error callback and not to the
        // connection-failure path.
        self->m_firstConnection.store(false);
        self->onEventHandler(RemoteSocketClientEvent::connect, QStringLiteral("connect"), items);
    }));
    socket->on(ClientEvent::Disconnect, withClient([](RemoteSocketClient* self, const QVariantList& items) {
        self->onEventHandler(RemoteSocketClientEvent::disconnect, QStringLiteral("disconnect"), items);
    }));
    socket->on(ClientEvent::Error, withClient([](RemoteSocketClient* self, const QVariantList& items) {
        // During the first attempt an error becomes connectionFailed. Afterwards it is reported
        // only while handlers remain registered, and OnConnectionFailedHandler removes them after
        // a failed attempt.
        if (self->m_firstConnection.load())
            self->OnConnectionFailedHandler(RemoteSocketClientEvent::error, items);
        else if (self->m_socketManager->defaultSocket()->handlerCount() > 0)
            self->onEventHandler(RemoteSocketClientEvent::error, QStringLiteral("error"), items);
    }));
    socket->on(ClientEvent::ReconnectAttempt, withClient([](RemoteSocketClient* self, const QVariantList& items) {
        self->onEventHandler(RemoteSocketClientEvent::reconnectAttempt, QStringLiteral("reconnectAttempt"), items);
    }));
    // Sees every event; onAnyEvent keeps only those that carry the marker.
    socket->onAny([weak](const socketio::AnyEvent& event) {
        if (const std::shared_ptr<Anchor> anchor = weak.lock())
            anchor->client->onAnyEvent(event.event, event.items);
    });
    socket->on(ClientEvent::Ping, withClient([](RemoteSocketClient* self, const QVariantList& items) {
        self->onEventHandler(RemoteSocketClientEvent::ping, QStringLiteral("ping"), items);
    }));
    socket->on(ClientEvent::Pong, withClient([](RemoteSocketClient* self, const QVariantList& items) {
        self->onEventHandler(RemoteSocketClientEvent::pong, QStringLiteral("pong"), items);
    }));

    // No payload is sent. The time-out handler reports reconnectFailed as connectionFailed with an
    // empty error while the first attempt is open, and as reconnectFailed later while handlers
    // remain.
    socket->connect(std::nullopt, kConnectTimeoutSeconds, [weak] {
        const std::shared_ptr<Anchor> anchor = weak.lock();
        if (!anchor)
            return;
        RemoteSocketClient* self = anchor->client;
        const QVariantList data{QStringLiteral("reconnectFailed")};
        if (self->m_firstConnection.load())
            self->OnConnectionFailedHandler(RemoteSocketClientEvent::reconnectFailed, data);
        else if (self->m_socketManager->defaultSocket()->handlerCount() > 0)
            self->onEventHandler(RemoteSocketClientEvent::reconnectFailed, QStringLiteral("reconnectFailed"), data);
    });
}

void RemoteSocketClient::onAnyEvent(const QString& event, const QVariantList& items)
{
    // Only server events carry the marker; the client's own notifications
    // reach their handlers above.
    bool marked = false;
    QVariantList arguments;
    arguments.reserve(items.size());
    for (const QVariant& item : items) {
        // Each item equal to the marker text is removed, wherever it sits: items
        // ["OnReceivedEvent", 42] give marked with arguments [42].
        if (item.metaType().id() == QMetaType::QString && item.toString() == RemoteNamespaceSocket::receivedEventMarker)
            marked = true;
        else
            arguments.append(item);
    }
    // Unmarked events are the client's own notifications. A marked event with no other item, such
    // as ["OnReceivedEvent"], is dropped as well.
    if (!marked || arguments.isEmpty())
        return;
    onEventHandler(RemoteSocketClientEvent::received, event, arguments);
}

void RemoteSocketClient::OnConnectionFailedHandler(RemoteSocketClientEvent event, const QVariantList& data)
{
    // Exactly one failure per attempt, whichever of error and time-out comes first.
    if (!m_firstConnection.exchange(false))
        return;
    socketio::Socket* socket = m_socketManager->defaultSocket();
    // A socket that connected meanwhile is left alone; otherwise its handlers go, so no later
    // notification of this attempt reaches the host.
    if (socket->status() != SocketStatus::Connected) {
        socket->removeAllHandlers();
        // The attempt is over for the host: stop the manager from going on
        // with it in the background.
        socket->disconnect();
    }
    // A time-out reports an empty error text. An error also goes to the error callback first, and
    // its items become the error value.
    QVariant errorValue = QStringLiteral("");
    if (event == RemoteSocketClientEvent::error) {
        onEventHandler(RemoteSocketClientEvent::error, QStringLiteral("error"), data);
        errorValue = data;
    }
    // With the default keys a time-out yields {"succeeded": false, "cancelled": false, "error":
    // ""}; keys changed by the setters rename the entries, and equal keys overwrite one another.
    QVariantMap result;
    result.insert(SucceededKey(), false);
    result.insert(CancelledKey(), false);
    result.insert(ErrorKey(), errorValue);
    onEventHandler(RemoteSocketClientEvent::connectionFailed, QStringLiteral("connectionFailed"), {result});
}

void RemoteSocketClient::DisconnectAsync()
{
    socketio::Socket* socket = m_socketManager->defaultSocket();
    const SocketStatus status = socket->status();
    // A live socket is disconnected directly; its disconnect handler then reports to the host.
    if (status == SocketStatus::Connected) {
        socket->disconnect();
        return;
    }
    // No attempt remains to fail, so a late error or time-out no longer reports connectionFailed.
    m_firstConnection.store(false);
    // Neither connected nor connecting means there is nothing to close, so the disconnect is
    // reported at once with one empty item.
    if (status != SocketStatus::Connecting) {
        onEventHandler(RemoteSocketClientEvent::disconnect, QStringLiteral("disconnect"), {QStringLiteral("")});
        return;
    }
    // Cancel the attempt on the client's queue, so that a connect already
    // reported comes first and none can follow the disconnection.
    const std::weak_ptr<Anchor> weak = m_anchor;
    m_socketManager->postToHandleQueue([weak, socket] {
        const std::shared_ptr<Anchor> anchor = weak.lock();
        if (!anchor)
            return;
        // The connect finished before this block ran: the namespace is left the same way a
        // connected socket leaves it.
        if (socket->status() == SocketStatus::Connected) {
            anchor->client->m_socketManager->disconnectSocket(socket);
            return;
        }
        // The pending attempt is aborted, and the disconnect is reported here with one empty item,
        // as in the case where nothing was connecting.
        socket->abortConnect(true);
        anchor->client->onEventHandler(RemoteSocketClientEvent::disconnect, QStringLiteral("disconnect"),
                                       {QStringLiteral("")});
    });
}

void RemoteSocketClient::EmitAsyncWithEventName(const QString& eventName, const RemoteSocketData& data, bool waitAck,
                                                qint64 timeOut)
{
    socketio::Socket* socket = m_socketManager->defaultSocket();
    const std::weak_ptr<Anchor> weak = m_anchor;
    if (waitAck) {
        // timeOut is converted from milliseconds to seconds, so 2500 becomes 2.5; the
        // acknowledgement's items become the emitComplete data under the event's own name.
        socket->emitWithAck(eventName, data).timingOut(double(timeOut) / 1000.0,
                                                        [weak, eventName](const QVariantList& items) {
            if (const std::shared_ptr<Anchor> anchor = weak.lock())
                anchor->client->onEventHandler(RemoteSocketClientEvent::emitComplete, eventName, items);
        });
        return;
    }
    // Without an acknowledgement, completion is reported with one empty item; the second handler
    // reports an event that was never sent as an error.
    socket->emitEvent(
        eventName, data,
        [weak, eventName] {
            if (const std::shared_ptr<Anchor> anchor = weak.lock())
                anchor->client->onEventHandler(RemoteSocketClientEvent::emitComplete, eventName, {QStringLiteral("")});
        },
        [weak, eventName](const QString& reason) {
            // Never sent: the host hears why instead of a completion.
            if (const std::shared_ptr<Anchor> anchor = weak.lock())
                anchor->client->onEventHandler(RemoteSocketClientEvent::error, QStringLiteral("error"),
                                               {QStringLiteral("%1 was not sent: %2").arg(eventName, reason)});
        });
}

bool RemoteSocketClient::checkHandlers(RemoteSocketClientEvent event) const
{
    // True when the slot is non-null; since setCallback stores null for empty functions, this
    // means a real callback is set.
    return bool(m_callbacks[size_t(event)].load());
}

void RemoteSocketClient::onEventHandler(RemoteSocketClientEvent event, const QString& eventName,
                                        const QVariantList& data)
{
    // With no callback there is nothing to allocate or post. The slot is read again on the main
    // thread, because it may change before the block runs.
    if (!checkHandlers(event))
        return;
    std::atomic<bool>* heartbeat = nullptr;
    if (event == RemoteSocketClientEvent::ping || event == RemoteSocketClientEvent::pong) {
        // Index 0 is ping and 1 is pong. exchange returns the previous value, so only the first
        // heartbeat after a delivery has run posts a new one.
        heartbeat = &m_heartbeatPosted[event == RemoteSocketClientEvent::ping ? 0 : 1];
        if (heartbeat->exchange(true))
            return;   // the one already waiting stands for this one too
    }
    auto args = std::make_shared<ResponseEventArgs>(std::make_shared<Response>(data, eventName));
    const std::weak_ptr<Anchor> weak = m_anchor;
    // The block captures the arguments, not the callback: the callback set when the block runs is
    // the one called, and a slot cleared meanwhile calls nothing.
    MainThreadDispatcher::dispatch([weak, event, args, heartbeat] {
        const std::shared_ptr<Anchor> anchor = weak.lock();
        if (!anchor)
            return;
        RemoteSocketClient* self = anchor->client;
        // Cleared before the callback runs, so a heartbeat arriving during the callback posts a
        // fresh delivery. The pointer is used only after the anchor lock has shown that the client
        // is alive.
        if (heartbeat)
            heartbeat->store(false);
        if (const Callback cb = self->callback(event))
            cb(self, args);
    });
}

} // namespace sockvane

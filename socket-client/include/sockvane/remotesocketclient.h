// The host's client of one Socket.IO server. The host creates it with the
// server URL and the Socket.IO client's option dictionary (see
// socketio/options.h), sets the callbacks it wants and calls ConnectAsync,
// EmitAsyncWithEventName and DisconnectAsync; every outcome comes back
// through the callbacks.
//
// Thread: the host calls from its main thread; no call blocks. Callbacks run
// on the Qt main thread, asynchronously, in the order they were posted, with
// the client as sender and a ResponseEventArgs. Callback slots and the key
// texts may be set while notifications arrive on the client's thread.
// Destroying the client closes its connection, and deliveries still in
// flight are dropped.
#pragma once

#include "sockvane_export.h"

#include "sockvane/eventargs.h"
#include "sockvane/remotesocketdata.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace sockvane {

class RemoteConnectionManager;

// The notifications; each selects one callback.
enum class RemoteSocketClientEvent {
    connect = 0,
    connectionFailed = 1,
    disconnect = 2,
    emitComplete = 3,
    error = 4,
    ping = 5,
    pong = 6,
    received = 7,
    reconnectAttempt = 8,
    reconnectFailed = 9,
};

SOCKVANE_EXPORT QString rawValue(RemoteSocketClientEvent event);

class SOCKVANE_EXPORT RemoteSocketClient {
public:
    using Callback = std::function<void(RemoteSocketClient* sender, const std::shared_ptr<EventArgs>& args)>;

    RemoteSocketClient(const QUrl& socketURL, const QVariantMap& query);
    // Parses address as a URL; nullptr when it is not an absolute URL.
    static std::unique_ptr<RemoteSocketClient> initWithAddress(const QString& address, const QVariantMap& query);
    ~RemoteSocketClient();
    RemoteSocketClient(const RemoteSocketClient&) = delete;
    RemoteSocketClient& operator=(const RemoteSocketClient&) = delete;

    bool Connected() const;
    bool Disconnected() const;
    bool Connecting() const;
    bool NotConnected() const;

    bool reconnects() const;
    void setReconnects(bool reconnects);

    QString noAck() const;
    void setNoAck(const QString& text);
    QString SucceededKey() const;
    void setSucceededKey(const QString& key);
    QString CancelledKey() const;
    void setCancelledKey(const QString& key);
    QString ErrorKey() const;
    void setErrorKey(const QString& key);

    Callback OnConnected() const { return callback(RemoteSocketClientEvent::connect); }
    void setOnConnected(Callback cb) { setCallback(RemoteSocketClientEvent::connect, std::move(cb)); }
    Callback OnConnectionFailed() const { return callback(RemoteSocketClientEvent::connectionFailed); }
    void setOnConnectionFailed(Callback cb) { setCallback(RemoteSocketClientEvent::connectionFailed, std::move(cb)); }
    Callback OnDisconnected() const { return callback(RemoteSocketClientEvent::disconnect); }
    void setOnDisconnected(Callback cb) { setCallback(RemoteSocketClientEvent::disconnect, std::move(cb)); }
    Callback OnError() const { return callback(RemoteSocketClientEvent::error); }
    void setOnError(Callback cb) { setCallback(RemoteSocketClientEvent::error, std::move(cb)); }
    Callback OnReconnecting() const { return callback(RemoteSocketClientEvent::reconnectAttempt); }
    void setOnReconnecting(Callback cb) { setCallback(RemoteSocketClientEvent::reconnectAttempt, std::move(cb)); }
    Callback OnReconnectFailed() const { return callback(RemoteSocketClientEvent::reconnectFailed); }
    void setOnReconnectFailed(Callback cb) { setCallback(RemoteSocketClientEvent::reconnectFailed, std::move(cb)); }
    Callback OnReceivedEvent() const { return callback(RemoteSocketClientEvent::received); }
    void setOnReceivedEvent(Callback cb) { setCallback(RemoteSocketClientEvent::received, std::move(cb)); }
    Callback OnPing() const { return callback(RemoteSocketClientEvent::ping); }
    void setOnPing(Callback cb) { setCallback(RemoteSocketClientEvent::ping, std::move(cb)); }
    Callback OnPong() const { return callback(RemoteSocketClientEvent::pong); }
    void setOnPong(Callback cb) { setCallback(RemoteSocketClientEvent::pong, std::move(cb)); }
    Callback OnEmitComplete() const { return callback(RemoteSocketClientEvent::emitComplete); }
    void setOnEmitComplete(Callback cb) { setCallback(RemoteSocketClientEvent::emitComplete, std::move(cb)); }

    void ConnectAsync();
    void DisconnectAsync();
    // timeOut in milliseconds; 0 waits for the acknowledgement without limit.
    void EmitAsyncWithEventName(const QString& eventName, const RemoteSocketData& data, bool waitAck, qint64 timeOut);

    // Outside the host's interface.
    bool firstConnection() const { return m_firstConnection.load(); }
    void setFirstConnection(bool on) { m_firstConnection.store(on); }
    RemoteConnectionManager* socketManager() const { return m_socketManager.get(); }

private:
    using CallbackSlot = std::atomic<std::shared_ptr<const Callback>>;
    struct Anchor;

    std::atomic<bool> m_firstConnection{false};
    // noAck, SucceededKey, CancelledKey, ErrorKey
    std::array<std::atomic<std::shared_ptr<const QString>>, 4> m_texts;
    // OnConnected ... OnEmitComplete, indexed by RemoteSocketClientEvent
    std::array<CallbackSlot, 10> m_callbacks;
    // A ping or pong delivery is posted and has not run yet: later ones
    // join it, so a flood of heartbeats cannot fill the main thread's queue.
    std::array<std::atomic<bool>, 2> m_heartbeatPosted{};
    std::unique_ptr<RemoteConnectionManager> m_socketManager;
    // Held weakly by handlers and posted deliveries: gone with the client.
    std::shared_ptr<Anchor> m_anchor;

    Callback callback(RemoteSocketClientEvent event) const;
    void setCallback(RemoteSocketClientEvent event, Callback cb);
    QString text(int index) const;
    void setText(int index, const QString& text);

    void onEventHandler(RemoteSocketClientEvent event, const QString& eventName, const QVariantList& data);
    bool checkHandlers(RemoteSocketClientEvent event) const;
    void OnConnectionFailedHandler(RemoteSocketClientEvent event, const QVariantList& data);
    void onAnyEvent(const QString& event, const QVariantList& items);
};

} // namespace sockvane

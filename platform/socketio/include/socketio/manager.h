// The manager of one server URL: it owns the queue thread on which all of
// the client's work runs, the engine (the one Engine.IO connection), the
// table of namespace sockets that share it, and reconnection with back-off
// after a transport loss.
//
// Thread: the constructor starts the queue thread; public calls may come from
// any thread: connect, disconnect, connectSocket, disconnectSocket, addEngine
// and sendPacket called elsewhere post themselves to the queue thread and
// return at once (overrides keep that through runsOnHandleQueue()). The
// engine and the EngineClient notifications run on the queue thread only. stop() (also run by the
// destructor) lets the work posted before it finish, refuses any posted after
// it, closes the connection and joins the thread; a subclass that
// overrides virtual operations calls stop() in its own destructor, so that no
// queued work reaches a half-destroyed object.
#pragma once

#include "socketio/engine.h"
#include "socketio/options.h"
#include "socketio/packet.h"

#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace socketio {

class Scheduler;
class Socket;
enum class ClientEvent;

// Status of a manager and of a namespace socket.
enum class SocketStatus { NotConnected = 0, Disconnected = 1, Connecting = 2, Connected = 3 };

class QUILLMAPSOCKETIO_EXPORT Manager : public EngineClient {
public:
    // config: the option dictionary of options.h.
    Manager(const QUrl& socketURL, const QVariantMap& config = {});
    ~Manager() override;
    Manager(const Manager&) = delete;
    Manager& operator=(const Manager&) = delete;

    void stop();

    QUrl socketURL() const { return m_socketURL; }
    const ClientOptions& config() const { return m_config; }
    ProtocolVersion version() const { return m_config.version; }

    SocketStatus status() const { return SocketStatus(m_status.load()); }
    void setStatus(SocketStatus status) { m_status.store(int(status)); }
    bool reconnects() const { return m_reconnects.load(); }
    void setReconnects(bool on) { m_reconnects.store(on); }
    bool forceNew() const { return m_forceNew.load(); }
    void setForceNew(bool on) { m_forceNew.store(on); }

    // The queue thread ("handle queue"; the engine runs on it too).
    void postToHandleQueue(std::function<void()> work);
    // Runs work on the queue thread and waits for it; runs it at once when
    // already there.
    void runOnHandleQueue(const std::function<void()>& work);
    bool isOnHandleQueue() const;
    // True when the caller is on the queue thread; otherwise posts work there
    // and returns false. The pattern of every call that may come from any
    // thread: if (!runsOnHandleQueue([=] { call(); })) return;
    bool runsOnHandleQueue(std::function<void()> work);
    // Replaces the timer source; call before the first connect, from any thread.
    void setScheduler(std::unique_ptr<Scheduler> scheduler);
    Scheduler& scheduler();

    // The engine; queue thread only. setEngine() detaches and frees the old one later.
    Engine* engine() const { return m_engine; }
    void setEngine(Engine* engine);

    // The namespace table. existingSocket() and insertSocket() may be called
    // from any thread; insertSocket() keeps the socket already stored under
    // the same namespace, if any, and returns the stored one.
    Socket* existingSocket(const QString& nsp) const;
    Socket* insertSocket(std::unique_ptr<Socket> socket);
    QList<Socket*> sockets() const;
    Socket* defaultSocket() { return socket(QStringLiteral("/")); }

    // Virtual operations subclasses may replace.
    virtual void connect();
    virtual void disconnectSocket(Socket* socket);
    void engineDidOpen(const QString& reason) override;
    // The socket of nsp, created (and stored) on first use.
    virtual Socket* socket(const QString& nsp);
    virtual void addEngine();

    // Joins socket to its namespace, opening the engine first when needed.
    void connectSocket(Socket* socket, const std::optional<QVariantMap>& payload);
    // Every socket leaves and the connection closes, without reconnection.
    void disconnect();
    // Sends a Socket.IO packet. completion runs once it is written; refused,
    // instead, when it cannot go: no connection, or a message larger than
    // the server's announced limit (the server would close the connection).
    void sendPacket(const Packet& packet, std::function<void()> completion = {},
                    std::function<void(const QString& reason)> refused = {});
    // The decoder of incoming packets (its limit and accounting); queue thread only.
    const PacketDecoder& decoder() const;

    // EngineClient
    void engineDidClose(const QString& reason) override;
    void engineDidError(const QString& reason) override;
    void engineDidReceiveText(const QString& text) override;
    void engineDidReceiveBinary(const QByteArray& data) override;
    void engineDidPing() override;
    void engineDidPong() override;

protected:
    // Called by a socket that stopped being active; closes the connection
    // when no socket needs it any more.
    friend class Socket;
    void socketDidLeave(Socket* socket);
    void log(const QString& line) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
    QUrl m_socketURL;
    ClientOptions m_config;
    std::atomic<int> m_status{int(SocketStatus::NotConnected)};
    std::atomic<bool> m_reconnects;
    std::atomic<bool> m_forceNew;
    Engine* m_engine = nullptr;

    void dispatch(const Packet& packet);
    void handleDecoded(const PacketDecoder::Result& result);
    void notifyJoined(ClientEvent event);
    void scheduleReconnect(const QString& reason);
};

} // namespace socketio

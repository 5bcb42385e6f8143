// The Engine.IO connection over one QWebSocket: the handshake (open packet),
// the heartbeat (answering the server's pings under Engine.IO 4, sending pings
// under Engine.IO 3), the write buffer that holds packets until the connection
// is open, and the framing of binary messages. It reports to its client, the
// manager, through EngineClient.
//
// Thread: an engine is created, used and destroyed on its manager's queue
// thread only. Every WebSocket event reaches didReceiveWebSocketEvent(),
// which subclasses override to watch the transport, and then the engine's own
// processing.
#pragma once

#include "socketio/options.h"
#include "socketio/packet.h"

#include <QObject>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

namespace socketio {

class Scheduler;

// Told by the engine about its connection; implemented by the manager.
class QUILLMAPSOCKETIO_EXPORT EngineClient {
public:
    virtual ~EngineClient();
    virtual void engineDidOpen(const QString& reason) = 0;
    virtual void engineDidClose(const QString& reason) = 0;
    virtual void engineDidError(const QString& reason) = 0;
    virtual void engineDidReceiveText(const QString& text) = 0;
    virtual void engineDidReceiveBinary(const QByteArray& data) = 0;
    // A heartbeat packet crossed the wire: ping when one was received (Engine.IO 4)
    // or sent (Engine.IO 3), pong likewise.
    virtual void engineDidPing() = 0;
    virtual void engineDidPong() = 0;
};

// One event of the WebSocket beneath the engine.
struct WebSocketEvent {
    enum class Kind {
        Connected,     // handshake done
        Text,          // a text frame
        Binary,        // a binary frame
        Disconnected,  // the peer closed the connection with a close frame: closeCode, reason
        Cancelled,     // the engine closed the connection itself
        Error,         // the transport failed (refused, reset, lost): reason; or the
                       // WebSocket layer closed it on broken input: closeCode too
    };
    Kind kind = Kind::Connected;
    QString text;
    QByteArray binary;
    quint16 closeCode = 0;
    QString reason;

    static WebSocketEvent of(Kind kind)
    {
        WebSocketEvent event;
        event.kind = kind;
        return event;
    }
};

class QUILLMAPSOCKETIO_EXPORT Engine : public QObject {
    Q_OBJECT
public:
    // url is the server URL as the host gave it (http, https, ws or wss).
    Engine(EngineClient* client, const QUrl& url, const ClientOptions& options, Scheduler& scheduler,
           QObject* parent = nullptr);
    ~Engine() override;

    // The client is held weakly: the manager clears it when it lets the engine go.
    EngineClient* client() const { return m_client.load(); }
    void setClient(EngineClient* client) { m_client.store(client); }

    // The WebSocket URL the engine opens.
    QUrl endpoint() const;
    ProtocolVersion version() const { return m_options.version; }
    QString sid() const { return m_sid; }
    bool isOpen() const { return m_open; }
    qint64 pingIntervalMs() const { return m_pingInterval; }
    qint64 pingTimeoutMs() const { return m_pingTimeout; }
    // The largest message the server accepts, from its open packet; 0 when it
    // did not say (Engine.IO 3).
    qint64 serverMaxPayload() const { return m_serverMaxPayload; }

    void connect();
    // Closes the connection; the client hears engineDidClose(reason) unless
    // it was cleared first.
    void disconnect(const QString& reason);
    // Sends text as an Engine.IO packet of type, followed by the binary
    // frames; completion runs once the frames are handed to the socket.
    // Before the connection is open, messages wait in the write buffer.
    void send(const QString& text, EnginePacketType type = EnginePacketType::Message,
              const QList<QByteArray>& binary = {}, std::function<void()> completion = {});

    // The client refused what the server sent: reports error to the client
    // and closes the connection (with closeCode) as a transport error, which
    // reconnection treats like a lost link.
    void protocolError(const QString& error, quint16 closeCode = 1002);

protected:
    virtual void didReceiveWebSocketEvent(const WebSocketEvent& event);

private:
    struct Private;
    std::unique_ptr<Private> d;
    std::atomic<EngineClient*> m_client;
    QUrl m_url;
    ClientOptions m_options;
    QString m_sid;
    bool m_open = false;
    qint64 m_pingInterval = 25000;
    qint64 m_pingTimeout = 20000;
    qint64 m_serverMaxPayload = 0;

    void transportEnded();
    void deliver(const WebSocketEvent& event);
    void process(const WebSocketEvent& event);
    void handleOpen(const QByteArray& json);
    void flushWriteBuffer();
    void armHeartbeat();
    // closeCode, when set, goes to the server in a close frame.
    void closeWith(const QString& reason, bool transportLost, quint16 closeCode = 0);
    void heartbeatFailed();
    void reportSilentServer(bool heartbeatExpired);
    void sendNow(const QString& text, EnginePacketType type, const QList<QByteArray>& binary,
                 const std::function<void()>& completion);
};

} // namespace socketio

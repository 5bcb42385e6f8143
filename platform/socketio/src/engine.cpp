/*
 * Runs one Engine.IO connection over a QWebSocket on behalf of an EngineClient. connect() opens
 * the socket at endpoint() and starts a connect timer, and each Qt signal becomes a WebSocketEvent
 * that deliver() hands first to the overridable hook and then to process(). process() decodes
 * frames, takes the open handshake, keeps the heartbeat of whichever protocol generation is
 * configured, and forwards messages, errors and the end of the connection to the client. Sends
 * made before the open packet wait in a write buffer that handleOpen() flushes. closeWith() ends
 * the engine: it cancels the timers, drops the buffer, shuts the socket and reports
 * engineDidClose, after which process() ignores events and send() drops packets.
 */
#include "socketio/engine.h"

#include "socketio/scheduler.h"

#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QWebSocket>

#include <deque>

namespace socketio {

namespace {

// The reasons Qt gives when its WebSocket layer closes a connection on input
// it refuses. Qt offers no other way to tell its own close from the peer's
// close frame, so these texts are how a close is traced back to this side.
bool isOwnWebSocketClose(quint16 code, const QString& reason)
{
    // Only these three close codes can come from Qt's own refusals; any other code returns false
    // at once, so a close counts as ours only when the code and a known text both match.
    if (code != QWebSocketProtocol::CloseCodeProtocolError && code != QWebSocketProtocol::CloseCodeWrongDatatype
        && code != QWebSocketProtocol::CloseCodeTooMuchData)
        return false;
    // Matched by prefix, since some texts, such as the opcode and close-code ones, are followed by
    // a value.
    static const char* const texts[] = {
        "Maximum framesize exceeded.",
        "Received message is too big.",
        "Invalid UTF-8 code encountered.",
        "Rsv field is non-zero",
        "Used reserved opcode",
        "Invalid opcode detected: ",
        "Control frame is larger than 125 bytes",
        "Control frames cannot be fragmented",
        "Lengths smaller than 126 must be expressed as one byte.",
        "Lengths smaller than 65536 (2^16) must be expressed as 2 bytes.",
        "Highest bit of payload length is not 0.",
        "Payload of close frame is too small.",
        "Invalid close code ",
        "Received Continuation frame, while there is nothing to continue.",
        "All data frames after the initial data frame must have opcode 0 (continuation).",
    };
    // The first prefix that matches is enough.
    for (const char* text : texts)
        if (reason.startsWith(QLatin1String(text)))
            return true;
    return false;
}

// A peer close with either of these codes is not reported as an error; process() uses this for
// Disconnected events.
bool isNormalClose(quint16 code)
{
    return code == QWebSocketProtocol::CloseCodeNormal || code == QWebSocketProtocol::CloseCodeGoingAway;
}

// The hint reportSilentServer() gives when a version-5 connection never hears a server ping;
// kUseVersion5 is given for a server ping under version 4 or a silent version-4 heartbeat.
const QString kUseVersion4 = QStringLiteral(
    "No ping from the server: it may speak Engine.IO 3 (Socket.IO 2); set the option \"version\" to 4");
const QString kUseVersion5 = QStringLiteral(
    "The server speaks Engine.IO 4 (Socket.IO 3 or later); set the option \"version\" to 5");

} // namespace

EngineClient::~EngineClient() = default;

// The engine's mutable state. Timer ids are 0 when no timer is pending, which cancel() relies on.
struct Engine::Private {
    // A send made before the open packet, kept with its completion so that the completion runs
    // once the packet is written.
    struct Pending {
        QString text;
        EnginePacketType type;
        QList<QByteArray> binary;
        std::function<void()> completion;
    };

    explicit Private(Scheduler& s) : scheduler(s) {}

    Scheduler& scheduler;
    QWebSocket* socket = nullptr;
    // First in, first out, so buffered packets go out in the order send() was called.
    std::deque<Pending> writeBuffer;
    Scheduler::TimerId connectTimer = 0;
    Scheduler::TimerId heartbeatTimer = 0;   // Engine.IO 4: no ping in time; Engine.IO 3: next ping
    Scheduler::TimerId pongTimer = 0;        // Engine.IO 3: no pong in time
    // Makes connect() one-shot: a second call returns without opening again.
    bool started = false;
    // Set by closeWith(); from then on process() and send() do nothing.
    bool closed = false;
    // Tells transportEnded() that the socket went down after our own close or abort, so it reports
    // Cancelled.
    bool closingByUs = false;
    // Without a completed WebSocket handshake, any end is classified as an Error.
    bool wasConnected = false;
    bool ended = false;          // the socket's end was reported to deliver()
    bool serverSentPing = false;     // a ping came from the server on this connection
    bool serverSentPong = false;
    // Keeps the version hint to at most one per engine, whichever path raises it.
    bool mismatchReported = false;
    QElapsedTimer openFor;           // since the open packet

    // Cancels only a nonzero id and always zeroes the field, so it can be called on any timer any
    // number of times.
    void cancel(Scheduler::TimerId& id)
    {
        if (id)
            scheduler.cancel(id);
        id = 0;
    }
};

Engine::Engine(EngineClient* client, const QUrl& url, const ClientOptions& options, Scheduler& scheduler,
               QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(scheduler))
    , m_client(client)
    , m_url(url)
    , m_options(options)
{
    // Parented to the engine, so Qt deletes it with the engine.
    d->socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // Qt refuses a larger message before buffering it, and closes the
    // connection (1009); one byte is the Engine.IO packet type.
    d->socket->setMaxAllowedIncomingMessageSize(quint64(m_options.maxPayload) + 1);
    // Example: with maxPayload 1000, frames and messages up to 1001 bytes are accepted.
    d->socket->setMaxAllowedIncomingFrameSize(quint64(m_options.maxPayload) + 1);

    // Each signal becomes a WebSocketEvent for deliver(); error and disconnected both go to
    // transportEnded(), which reports the end only once.
    QWebSocket* ws = d->socket;
    QObject::connect(ws, &QWebSocket::connected, this, [this] {
        // Records that the WebSocket handshake succeeded; the Engine.IO session is not open until
        // the open packet.
        d->wasConnected = true;
        deliver(WebSocketEvent::of(WebSocketEvent::Kind::Connected));
    });
    QObject::connect(ws, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        WebSocketEvent event = WebSocketEvent::of(WebSocketEvent::Kind::Text);
        event.text = text;
        deliver(event);
    });
    QObject::connect(ws, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& data) {
        WebSocketEvent event = WebSocketEvent::of(WebSocketEvent::Kind::Binary);
        event.binary = data;
        deliver(event);
    });
    QObject::connect(ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this](QAbstractSocket::SocketError) { transportEnded(); });
    QObject::connect(ws, &QWebSocket::disconnected, this, [this] { transportEnded(); });
}

// Timers are cancelled first so that none fires into a destroyed engine; signals are cut before
// abort() so that the abort's own disconnected signal reaches neither transportEnded() nor the
// client.
Engine::~Engine()
{
    d->cancel(d->connectTimer);
    d->cancel(d->heartbeatTimer);
    d->cancel(d->pongTimer);
    QObject::disconnect(d->socket, nullptr, this, nullptr);
    d->socket->abort();
}

QUrl Engine::endpoint() const
{
    QUrl url = m_url;
    const QString scheme = url.scheme().toLower();
    url.setScheme(scheme == QLatin1String("https") || scheme == QLatin1String("wss") ? QStringLiteral("wss")
                                                                                     : QStringLiteral("ws"));
    url.setPath(m_options.path);
    QUrlQuery query(url);
    for (auto it = m_options.query.cbegin(); it != m_options.query.cend(); ++it) {
        query.removeAllQueryItems(it.key());
        query.addQueryItem(it.key(), it.value().toString());
    }
    query.removeAllQueryItems(QStringLiteral("EIO"));
    query.removeAllQueryItems(QStringLiteral("transport"));
    query.addQueryItem(QStringLiteral("EIO"), QString::number(engineIOVersion(m_options.version)));
    query.addQueryItem(QStringLiteral("transport"), QStringLiteral("websocket"));
    url.setQuery(query);
    url.setFragment(QString());
    return url;
}

void Engine::connect()
{
    if (d->started)
        return;
    d->started = true;
    QNetworkRequest request(endpoint());
    for (auto it = m_options.extraHeaders.cbegin(); it != m_options.extraHeaders.cend(); ++it)
        request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    // Armed before the socket opens; if no open packet has come in connectTimeoutMs, the client
    // gets an error and the engine closes with "timeout". handleOpen() cancels it.
    d->connectTimer = d->scheduler.schedule(m_options.connectTimeoutMs, [this] {
        d->connectTimer = 0;
        if (m_open)
            return;
        if (EngineClient* c = client())
            c->engineDidError(QStringLiteral("Connection timed out"));
        closeWith(QStringLiteral("timeout"), true);
    });
    d->socket->open(request);
}

void Engine::disconnect(const QString& reason)
{
    closeWith(reason, false);
}

// Before the open packet, packets queue; once closed, they are dropped and their completion is not
// called.
void Engine::send(const QString& text, EnginePacketType type, const QList<QByteArray>& binary,
                  std::function<void()> completion)
{
    if (d->closed)
        return;
    if (!m_open) {
        d->writeBuffer.push_back({text, type, binary, std::move(completion)});
        return;
    }
    sendNow(text, type, binary, completion);
}

// The text frame goes first, then each binary attachment in order; completion runs synchronously,
// once the frames are handed to QWebSocket.
void Engine::sendNow(const QString& text, EnginePacketType type, const QList<QByteArray>& binary,
                     const std::function<void()>& completion)
{
    d->socket->sendTextMessage(encodeEngineText(type, text));
    for (const QByteArray& data : binary)
        d->socket->sendBinaryMessage(encodeEngineBinary(data, m_options.version));
    if (completion)
        completion();
}

void Engine::flushWriteBuffer()
{
    // Each packet leaves the queue before it is sent, and m_open is checked on every pass, so the
    // loop stops if sending ends the session; closeWith() also empties the queue.
    while (m_open && !d->writeBuffer.empty()) {
        Private::Pending p = std::move(d->writeBuffer.front());
        d->writeBuffer.pop_front();
        sendNow(p.text, p.type, p.binary, p.completion);
    }
}

// The default hook does nothing; deliver() calls it before process().
void Engine::didReceiveWebSocketEvent(const WebSocketEvent&) {}

void Engine::transportEnded()
{
    // Qt signals the end of a connection as an error, a disconnection or
    // both, in either order; classify it once, when the socket is down.
    if (d->ended || d->socket->state() != QAbstractSocket::UnconnectedState)
        return;
    // Set before classifying, so the second of Qt's two end signals returns at once.
    d->ended = true;
    WebSocketEvent event;
    // Our own close or abort; process() ignores it, because closeWith() already reported the end.
    if (d->closingByUs) {
        event.kind = WebSocketEvent::Kind::Cancelled;
    } else if (d->socket->error() != QAbstractSocket::UnknownSocketError || !d->wasConnected) {
        // Refused, reset, dropped without a close frame, or failed handshake.
        event.kind = WebSocketEvent::Kind::Error;
        event.reason = d->socket->errorString();
    } else if (isOwnWebSocketClose(quint16(d->socket->closeCode()), d->socket->closeReason())) {
        // Our WebSocket layer refused what the server sent: a transport
        // error, not the server's decision to close.
        event.kind = WebSocketEvent::Kind::Error;
        event.closeCode = quint16(d->socket->closeCode());
        event.reason = d->socket->closeReason();
    } else {
        // A clean end that we did not ask for: the peer sent a close frame.
        event.kind = WebSocketEvent::Kind::Disconnected;
        event.closeCode = quint16(d->socket->closeCode());
        event.reason = d->socket->closeReason();
    }
    deliver(event);
}

void Engine::deliver(const WebSocketEvent& event)
{
    // The hook first: what it changes (say, reconnection) holds for the
    // processing of the same event.
    didReceiveWebSocketEvent(event);
    process(event);
}

void Engine::process(const WebSocketEvent& event)
{
    // After closeWith(), every later event is ignored, including the socket's end that our own
    // close causes.
    if (d->closed)
        return;
    EngineClient* c = client();
    switch (event.kind) {
    case WebSocketEvent::Kind::Connected:
        return;   // the open packet follows
    case WebSocketEvent::Kind::Text: {
        // Counted in UTF-8 bytes against maxPayload + 1, because one byte is the packet type: with
        // maxPayload 100, a 101-byte frame passes and a 102-byte one closes the connection.
        if (utf8SizeExceeds(event.text, m_options.maxPayload + 1)) {
            protocolError(QStringLiteral("Message larger than the payload limit of %1 bytes").arg(m_options.maxPayload),
                          QWebSocketProtocol::CloseCodeTooMuchData);
            return;
        }
        QString error;
        const std::optional<EnginePacket> packet = decodeEngineText(event.text, &error);
        // An undecodable frame is reported but leaves the connection open.
        if (!packet) {
            if (c)
                c->engineDidError(error);
            return;
        }
        switch (packet->type) {
        case EnginePacketType::Open:
            handleOpen(packet->data);
            return;
        case EnginePacketType::Ping:
            if (m_options.version == ProtocolVersion::V4) {
                // Engine.IO 3 servers never ping: this one is newer.
                if (!d->mismatchReported && c)
                    c->engineDidError(kUseVersion5);
                d->mismatchReported = true;
            }
            // Under version 5 the server's ping is answered with a pong echoing its data, the
            // silence watchdog restarts, and the client hears both ping and pong.
            if (m_options.version == ProtocolVersion::V5) {
                d->serverSentPing = true;
                if (c)
                    c->engineDidPing();
                sendNow(QString::fromUtf8(packet->data), EnginePacketType::Pong, {}, {});
                armHeartbeat();
                if (c)
                    c->engineDidPong();
            }
            return;
        case EnginePacketType::Pong:
            // Under version 4 a pong answers our ping and stops the pong deadline; under version 5
            // a server pong is ignored.
            if (m_options.version == ProtocolVersion::V4) {
                d->serverSentPong = true;
                d->cancel(d->pongTimer);
                if (c)
                    c->engineDidPong();
            }
            return;
        case EnginePacketType::Message:
            // A message before the handshake is reported and dropped.
            if (!m_open) {
                if (c)
                    c->engineDidError(QStringLiteral("Message before the open packet"));
                return;
            }
            if (c)
                c->engineDidReceiveText(QString::fromUtf8(packet->data));
            return;
        case EnginePacketType::Close:
            // The server's close packet ends the engine as a lost transport, which lets the
            // manager reconnect.
            closeWith(QStringLiteral("transport close"), true);
            return;
        case EnginePacketType::Upgrade:
        case EnginePacketType::Noop:
            return;
        }
        return;
    }
    case WebSocketEvent::Kind::Binary: {
        // Binary frames are compared by raw size, with the same one-byte allowance as text.
        if (event.binary.size() > m_options.maxPayload + 1) {
            protocolError(QStringLiteral("Message larger than the payload limit of %1 bytes").arg(m_options.maxPayload),
                          QWebSocketProtocol::CloseCodeTooMuchData);
            return;
        }
        QString error;
        const std::optional<EnginePacket> packet = decodeEngineBinary(event.binary, m_options.version, &error);
        // A frame that fails to decode, or arrives before the open packet, is reported and
        // dropped.
        if (!packet || !m_open) {
            if (c)
                c->engineDidError(packet ? QStringLiteral("Message before the open packet") : error);
            return;
        }
        if (c)
            c->engineDidReceiveBinary(packet->data);
        return;
    }
    case WebSocketEvent::Kind::Disconnected:
        // A close frame from the peer: the version check runs first, so its hint comes before the
        // close is reported.
        reportSilentServer(false);
        if (c && !isNormalClose(event.closeCode))
            c->engineDidError(QStringLiteral("The server closed the connection with code %1: %2")
                                  .arg(event.closeCode)
                                  .arg(event.reason));
        closeWith(QStringLiteral("transport close"), true);
        return;
    case WebSocketEvent::Kind::Cancelled:
        return;
    case WebSocketEvent::Kind::Error:
        // A nonzero code here comes only from transportEnded()'s own-close branch: Qt refused the
        // server's input.
        if (event.closeCode) {
            if (c)
                c->engineDidError(QStringLiteral("The connection was closed with code %1: %2")
                                      .arg(event.closeCode)
                                      .arg(event.reason));
            closeWith(QStringLiteral("transport error"), true);
            return;
        }
        reportSilentServer(false);
        // A connection that never opened failed to connect: that is an error
        // to report; one that was open was lost.
        if (c && !m_open)
            c->engineDidError(event.reason);
        // A session that never opened ends as "transport error", an open one as "transport close".
        closeWith(m_open ? QStringLiteral("transport close") : QStringLiteral("transport error"), true);
        return;
    }
}

// A second open packet or an unreadable handshake is a protocol error that closes the connection.
// m_open is already true when the client is told, so sends made from engineDidOpen go out at once,
// ahead of the buffered ones.
void Engine::handleOpen(const QByteArray& json)
{
    QString error;
    const std::optional<Handshake> handshake = decodeHandshake(json, &error);
    if (m_open || !handshake) {
        protocolError(m_open ? QStringLiteral("Invalid open packet: the session is already open") : error);
        return;
    }
    m_sid = handshake->sid;
    m_pingInterval = handshake->pingInterval;
    m_pingTimeout = handshake->pingTimeout;
    m_serverMaxPayload = handshake->maxPayload;
    m_open = true;
    // Starts the clock that reportSilentServer() compares with the ping interval.
    d->openFor.start();
    d->cancel(d->connectTimer);
    armHeartbeat();
    if (EngineClient* c = client())
        c->engineDidOpen(QStringLiteral("Connect"));
    flushWriteBuffer();
}

void Engine::armHeartbeat()
{
    // Every call restarts from zero; under version 5 each server ping calls it, so the timer acts
    // as a silence watchdog. Example: interval 25000 and timeout 20000 end the link after 45000 ms
    // without a ping.
    d->cancel(d->heartbeatTimer);
    if (m_options.version == ProtocolVersion::V5) {
        // The server pings every interval; silence past interval + timeout
        // means the link is gone. Both are at most a day, so the sum fits.
        d->heartbeatTimer = d->scheduler.schedule(int(m_pingInterval + m_pingTimeout), [this] {
            d->heartbeatTimer = 0;
            heartbeatFailed();
        });
        return;
    }
    // Under version 4 we ping every interval, arm a pong deadline, and rearm this timer.
    d->heartbeatTimer = d->scheduler.schedule(int(m_pingInterval), [this] {
        d->heartbeatTimer = 0;
        if (!m_open)
            return;
        sendNow(QString(), EnginePacketType::Ping, {}, {});
        if (EngineClient* c = client())
            c->engineDidPing();
        // Not restarted while one is pending, so the deadline counts from the oldest unanswered
        // ping.
        if (!d->pongTimer) {
            d->pongTimer = d->scheduler.schedule(int(m_pingTimeout), [this] {
                d->pongTimer = 0;
                heartbeatFailed();
            });
        }
        armHeartbeat();
    });
}

// The version hint goes out before the close, while the session still counts as open.
void Engine::heartbeatFailed()
{
    reportSilentServer(true);
    closeWith(QStringLiteral("ping timeout"), true);
}

void Engine::reportSilentServer(bool heartbeatExpired)
{
    // A connection that never saw the server's side of the heartbeat is
    // likely talking to the other protocol generation: say which option
    // fixes it. An Engine.IO 3 server, waiting for pings of its own, closes
    // such a connection itself, often just before our timer runs out; any
    // end after a whole ping interval without one tells the same.
    if (d->mismatchReported || !m_open)
        return;
    // Version 5: with interval 25000 and no ping yet, an end after 30000 ms is silent, one after
    // 10000 ms is not unless the watchdog fired. Version 4: only an expired heartbeat with no pong
    // ever, and a handshake that announced maxPayload.
    bool silent = false;
    if (m_options.version == ProtocolVersion::V5)
        silent = !d->serverSentPing && (heartbeatExpired || d->openFor.elapsed() >= m_pingInterval);
    else   // only Engine.IO 4 servers announce maxPayload
        silent = heartbeatExpired && !d->serverSentPong && m_serverMaxPayload > 0;
    if (!silent)
        return;
    d->mismatchReported = true;
    if (EngineClient* c = client())
        c->engineDidError(m_options.version == ProtocolVersion::V5 ? kUseVersion4 : kUseVersion5);
}

// With a nonzero close code the socket closes with that code and the error; with zero, closeWith()
// aborts it.
void Engine::protocolError(const QString& error, quint16 closeCode)
{
    if (EngineClient* c = client())
        c->engineDidError(error);
    // The close frame tells the server why.
    closeWith(QStringLiteral("transport error"), true, closeCode);
}

// Three ways to shut the socket: a close frame with the given code and the reason, an abort
// without a close frame for a lost transport, or a normal close. engineDidClose is reported even
// when the socket is already down.
void Engine::closeWith(const QString& reason, bool transportLost, quint16 closeCode)
{
    if (d->closed)
        return;
    // Set first, so re-entrant calls from client callbacks return at once.
    d->closed = true;
    m_open = false;
    d->cancel(d->connectTimer);
    d->cancel(d->heartbeatTimer);
    d->cancel(d->pongTimer);
    d->writeBuffer.clear();
    if (d->socket->state() != QAbstractSocket::UnconnectedState) {
        d->closingByUs = true;
        if (closeCode)
            d->socket->close(QWebSocketProtocol::CloseCode(closeCode), reason);
        else if (transportLost)
            d->socket->abort();
        else
            d->socket->close(QWebSocketProtocol::CloseCodeNormal);
    }
    if (EngineClient* c = client())
        c->engineDidClose(reason);
}

} // namespace socketio

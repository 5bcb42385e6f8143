#include "socketio/engine.h"

#include "socketio/scheduler.h"

#include <QNetworkRequest>
#include <QUrlQuery>
#include <QWebSocket>

#include <deque>

namespace socketio {

EngineClient::~EngineClient() = default;

struct Engine::Private {
    struct Pending {
        QString text;
        EnginePacketType type;
        QList<QByteArray> binary;
        std::function<void()> completion;
    };

    explicit Private(Scheduler& s) : scheduler(s) {}

    Scheduler& scheduler;
    QWebSocket* socket = nullptr;
    std::deque<Pending> writeBuffer;
    Scheduler::TimerId connectTimer = 0;
    Scheduler::TimerId heartbeatTimer = 0;   // Engine.IO 4: no ping in time; Engine.IO 3: next ping
    Scheduler::TimerId pongTimer = 0;        // Engine.IO 3: no pong in time
    bool started = false;
    bool closed = false;
    bool closingByUs = false;
    bool wasConnected = false;
    bool ended = false;          // the socket's end was reported to deliver()
    QString lastError;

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
    d->socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // Messages up to twice the limit arrive and are dropped with an error;
    // Qt closes the connection on anything larger, before buffering it.
    d->socket->setMaxAllowedIncomingMessageSize(quint64(m_options.maxPayload) * 2);
    d->socket->setMaxAllowedIncomingFrameSize(quint64(m_options.maxPayload) * 2);

    QWebSocket* ws = d->socket;
    QObject::connect(ws, &QWebSocket::connected, this, [this] {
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
    while (m_open && !d->writeBuffer.empty()) {
        Private::Pending p = std::move(d->writeBuffer.front());
        d->writeBuffer.pop_front();
        sendNow(p.text, p.type, p.binary, p.completion);
    }
}

void Engine::didReceiveWebSocketEvent(const WebSocketEvent&) {}

void Engine::transportEnded()
{
    // Qt signals the end of a connection as an error, a disconnection or
    // both, in either order; classify it once, when the socket is down.
    if (d->ended || d->socket->state() != QAbstractSocket::UnconnectedState)
        return;
    d->ended = true;
    WebSocketEvent event;
    if (d->closingByUs) {
        event.kind = WebSocketEvent::Kind::Cancelled;
    } else if (d->socket->error() != QAbstractSocket::UnknownSocketError || !d->wasConnected) {
        // Refused, reset, dropped without a close frame, or failed handshake.
        event.kind = WebSocketEvent::Kind::Error;
        event.reason = d->socket->errorString();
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
    if (d->closed)
        return;
    EngineClient* c = client();
    switch (event.kind) {
    case WebSocketEvent::Kind::Connected:
        return;   // the open packet follows
    case WebSocketEvent::Kind::Text: {
        if (event.text.toUtf8().size() > m_options.maxPayload) {
            if (c)
                c->engineDidError(QStringLiteral("Payload too large"));
            return;
        }
        QString error;
        const std::optional<EnginePacket> packet = decodeEngineText(event.text, &error);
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
            if (m_options.version == ProtocolVersion::V5) {
                if (c)
                    c->engineDidPing();
                sendNow(QString::fromUtf8(packet->data), EnginePacketType::Pong, {}, {});
                armHeartbeat();
                if (c)
                    c->engineDidPong();
            }
            return;
        case EnginePacketType::Pong:
            if (m_options.version == ProtocolVersion::V4) {
                d->cancel(d->pongTimer);
                if (c)
                    c->engineDidPong();
            }
            return;
        case EnginePacketType::Message:
            if (!m_open) {
                if (c)
                    c->engineDidError(QStringLiteral("Message before the open packet"));
                return;
            }
            if (c)
                c->engineDidReceiveText(QString::fromUtf8(packet->data));
            return;
        case EnginePacketType::Close:
            closeWith(QStringLiteral("transport close"), true);
            return;
        case EnginePacketType::Upgrade:
        case EnginePacketType::Noop:
            return;
        }
        return;
    }
    case WebSocketEvent::Kind::Binary: {
        if (event.binary.size() > m_options.maxPayload) {
            if (c)
                c->engineDidError(QStringLiteral("Payload too large"));
            return;
        }
        QString error;
        const std::optional<EnginePacket> packet = decodeEngineBinary(event.binary, m_options.version, &error);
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
        closeWith(QStringLiteral("transport close"), true);
        return;
    case WebSocketEvent::Kind::Cancelled:
        return;
    case WebSocketEvent::Kind::Error:
        // A connection that never opened failed to connect: that is an error
        // to report; one that was open was lost.
        if (c && !m_open)
            c->engineDidError(event.reason);
        closeWith(m_open ? QStringLiteral("transport close") : QStringLiteral("transport error"), true);
        return;
    }
}

void Engine::handleOpen(const QByteArray& json)
{
    const std::optional<QVariant> value = fromJson(json);
    const QVariantMap handshake = value ? value->toMap() : QVariantMap();
    if (m_open || handshake.value(QStringLiteral("sid")).toString().isEmpty()) {
        if (EngineClient* c = client())
            c->engineDidError(QStringLiteral("Invalid open packet"));
        closeWith(QStringLiteral("transport error"), true);
        return;
    }
    m_sid = handshake.value(QStringLiteral("sid")).toString();
    m_pingInterval = qMax(1, handshake.value(QStringLiteral("pingInterval"), 25000).toInt());
    m_pingTimeout = qMax(1, handshake.value(QStringLiteral("pingTimeout"), 20000).toInt());
    m_open = true;
    d->cancel(d->connectTimer);
    armHeartbeat();
    if (EngineClient* c = client())
        c->engineDidOpen(QStringLiteral("Connect"));
    flushWriteBuffer();
}

void Engine::armHeartbeat()
{
    d->cancel(d->heartbeatTimer);
    if (m_options.version == ProtocolVersion::V5) {
        // The server pings every interval; silence past interval + timeout means the link is gone.
        d->heartbeatTimer = d->scheduler.schedule(m_pingInterval + m_pingTimeout, [this] {
            d->heartbeatTimer = 0;
            closeWith(QStringLiteral("ping timeout"), true);
        });
        return;
    }
    d->heartbeatTimer = d->scheduler.schedule(m_pingInterval, [this] {
        d->heartbeatTimer = 0;
        if (!m_open)
            return;
        sendNow(QString(), EnginePacketType::Ping, {}, {});
        if (EngineClient* c = client())
            c->engineDidPing();
        if (!d->pongTimer) {
            d->pongTimer = d->scheduler.schedule(m_pingTimeout, [this] {
                d->pongTimer = 0;
                closeWith(QStringLiteral("ping timeout"), true);
            });
        }
        armHeartbeat();
    });
}

void Engine::closeWith(const QString& reason, bool transportLost)
{
    if (d->closed)
        return;
    d->closed = true;
    m_open = false;
    d->cancel(d->connectTimer);
    d->cancel(d->heartbeatTimer);
    d->cancel(d->pongTimer);
    d->writeBuffer.clear();
    if (d->socket->state() != QAbstractSocket::UnconnectedState) {
        d->closingByUs = true;
        if (transportLost)
            d->socket->abort();
        else
            d->socket->close(QWebSocketProtocol::CloseCodeNormal);
    }
    if (EngineClient* c = client())
        c->engineDidClose(reason);
}

} // namespace socketio

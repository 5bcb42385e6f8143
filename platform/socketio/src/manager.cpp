/*
 * Owns the queue thread, the table of namespace sockets, the engine and reconnection. Public calls
 * from any thread re-post themselves through runsOnHandleQueue(), so engine, decoder, back-off and
 * root-namespace work happens on that thread, while the socket table has its own mutex because
 * socket() and sockets() may run anywhere. As the engine's client it turns an open into namespace
 * joins, decoded packets into socket dispatch, errors and heartbeats into client events, and a
 * close into back-off reconnection or a final disconnection. stop() refuses further posts,
 * destroys the engine and scheduler on the queue thread, then joins the thread.
 */
#include "socketio/manager.h"

#include "socketio/backoff.h"
#include "socketio/scheduler.h"
#include "socketio/socket.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <vector>

Q_LOGGING_CATEGORY(lcSocketIO, "socketio")

namespace socketio {

namespace {

// A joined or joining socket; while any exists, the connection and reconnection are kept up.
bool isActive(SocketStatus s)
{
    return s == SocketStatus::Connecting || s == SocketStatus::Connected;
}

// What the server did about "/" under protocol 4, where it joins it by itself.
enum class LegacyRoot { Pending, Joined, Left };

} // namespace

struct Manager::Private {
    explicit Private(const ClientOptions& o)
        : decoder(o.version, 1000, o.maxPayload)
        , backoff(o.reconnectWaitMs, o.reconnectWaitMaxMs, o.randomizationFactor)
    {
    }

    QThread thread;
    // Lives on the queue thread: queued invocations on it run there, and the scheduler's timers
    // belong to it.
    QObject* context = nullptr;
    // Guards the check of stopped together with the post, so that no work
    // lands in the queue behind the final clean-up of stop().
    QMutex postMutex;
    std::atomic<bool> stopped{false};
    std::unique_ptr<Scheduler> scheduler;
    mutable QMutex tableMutex;
    std::vector<std::unique_ptr<Socket>> table;
    PacketDecoder decoder;
    Backoff backoff;
    Scheduler::TimerId reconnectTimer = 0;
    // Set before an engine is closed for the client, so engineDidClose() ends in Disconnected
    // without reconnecting; cleared there.
    bool closingByClient = false;
    LegacyRoot legacyRoot = LegacyRoot::Pending;

    // Checks the scheduler because stop() resets it.
    void cancelReconnect()
    {
        if (reconnectTimer && scheduler)
            scheduler->cancel(reconnectTimer);
        reconnectTimer = 0;
    }
};

Manager::Manager(const QUrl& socketURL, const QVariantMap& config)
    : m_socketURL(socketURL)
{
    QStringList unknown;
    // Parsed before Private is built, since the decoder and back-off read these options; unknown
    // keys are only logged.
    m_config = ClientOptions::fromMap(config, &unknown);
    d = std::make_unique<Private>(m_config);
    m_reconnects.store(m_config.reconnects);
    m_forceNew.store(m_config.forceNew);
    if (!unknown.isEmpty())
        log(QStringLiteral("ignoring unknown options: %1").arg(unknown.join(QStringLiteral(", "))));

    d->thread.setObjectName(QStringLiteral("socketio.handleQueue"));
    // Created without a parent and moved before the thread starts, so queued work can never run on
    // the wrong thread.
    d->context = new QObject;
    d->context->moveToThread(&d->thread);
    d->scheduler = makeQtScheduler(d->context);
    d->thread.start();
}

Manager::~Manager()
{
    stop();
}

void Manager::stop()
{
    {
        QMutexLocker lock(&d->postMutex);
        // exchange() under the post lock makes stop() one-shot and closes the queue to any post
        // that arrives after it.
        if (d->stopped.exchange(true))
            return;
    }
    // Work posted before this point runs first; nothing is posted after it.
    const auto finish = [this] {
        d->closingByClient = true;
        d->cancelReconnect();
        if (m_engine) {
            m_engine->setClient(nullptr);
            delete m_engine;
            m_engine = nullptr;
        }
        // Queued work can no longer reach a timer: the timers go here, on their thread.
        d->scheduler.reset();
    };
    // A blocking invoke from the queue thread itself would wait on itself, so the clean-up runs
    // directly.
    if (isOnHandleQueue())
        finish();
    else
        QMetaObject::invokeMethod(d->context, finish, Qt::BlockingQueuedConnection);
    // The context is deleted only after the thread has finished running.
    d->thread.quit();
    d->thread.wait();
    delete d->context;
    d->context = nullptr;
}

// After stop() the work is dropped silently.
void Manager::postToHandleQueue(std::function<void()> work)
{
    QMutexLocker lock(&d->postMutex);
    if (d->stopped.load())
        return;
    QMetaObject::invokeMethod(d->context, std::move(work), Qt::QueuedConnection);
}

// Runs work on the queue thread and waits for it; capturing work by reference is fine because this
// call does not return before work has run. After stop() it returns without running work.
void Manager::runOnHandleQueue(const std::function<void()>& work)
{
    if (isOnHandleQueue()) {
        work();
        return;
    }
    // Queued under the lock, awaited outside it: the work may post more.
    auto done = std::make_shared<QSemaphore>();
    {
        QMutexLocker lock(&d->postMutex);
        if (d->stopped.load())
            return;
        QMetaObject::invokeMethod(
            d->context,
            [&work, done] {
                work();
                done->release();
            },
            Qt::QueuedConnection);
    }
    done->acquire();
}

bool Manager::isOnHandleQueue() const
{
    return QThread::currentThread() == &d->thread;
}

// Returns true when the caller is already on the queue thread and should go on; otherwise it posts
// work, normally the caller itself, and returns false.
bool Manager::runsOnHandleQueue(std::function<void()> work)
{
    if (isOnHandleQueue())
        return true;
    postToHandleQueue(std::move(work));
    return false;
}

const PacketDecoder& Manager::decoder() const
{
    return d->decoder;
}

void Manager::setScheduler(std::unique_ptr<Scheduler> scheduler)
{
    // Swapped on the queue thread, and the call waits until it is done.
    runOnHandleQueue([&] { d->scheduler = std::move(scheduler); });
}

Scheduler& Manager::scheduler()
{
    return *d->scheduler;
}

void Manager::setEngine(Engine* engine)
{
    Engine* old = m_engine;
    m_engine = engine;
    // The old engine is detached first, so nothing it reports later reaches this manager.
    if (old && old != engine) {
        old->setClient(nullptr);
        // The old engine may be on the stack that called us.
        old->deleteLater();
    }
}

Socket* Manager::existingSocket(const QString& nsp) const
{
    QMutexLocker lock(&d->tableMutex);
    for (const auto& s : d->table)
        if (s->nsp() == nsp)
            return s.get();
    return nullptr;
}

// Rechecks under the lock: if another thread added the namespace meanwhile, that socket is
// returned and the new one is discarded.
Socket* Manager::insertSocket(std::unique_ptr<Socket> socket)
{
    QMutexLocker lock(&d->tableMutex);
    for (const auto& s : d->table)
        if (s->nsp() == socket->nsp())
            return s.get();
    d->table.push_back(std::move(socket));
    return d->table.back().get();
}

// A snapshot, so handlers may add sockets while callers loop over it.
QList<Socket*> Manager::sockets() const
{
    QMutexLocker lock(&d->tableMutex);
    QList<Socket*> out;
    for (const auto& s : d->table)
        out.append(s.get());
    return out;
}

Socket* Manager::socket(const QString& nsp)
{
    if (Socket* s = existingSocket(nsp))
        return s;
    return insertSocket(std::make_unique<Socket>(*this, nsp));
}

void Manager::connect()
{
    if (!runsOnHandleQueue([this] { connect(); }))
        return;
    // Connecting or Connected makes this a no-op; the engine is replaced only when missing or
    // forceNew is set.
    if (isActive(status())) {
        log(QStringLiteral("connect: the manager is already active"));
        return;
    }
    if (!m_engine || forceNew())
        addEngine();
    setStatus(SocketStatus::Connecting);
    if (m_engine)
        m_engine->connect();
}

void Manager::addEngine()
{
    if (!runsOnHandleQueue([this] { addEngine(); }))
        return;
    // Detached before it is closed, so its engineDidClose cannot tear down the manager's new
    // state.
    if (m_engine) {
        m_engine->setClient(nullptr);
        m_engine->disconnect(QStringLiteral("Adding new engine"));
    }
    setEngine(new Engine(this, m_socketURL, m_config, *d->scheduler));
}

void Manager::connectSocket(Socket* socket, const std::optional<QVariantMap>& payload)
{
    if (!runsOnHandleQueue([this, socket, payload] { connectSocket(socket, payload); }))
        return;
    // Without a connection this starts one; engineDidOpen() then joins the socket with its
    // connectPayload().
    if (status() != SocketStatus::Connected) {
        connect();
        return;
    }
    // Under version 4, "/" is joined locally once the server has joined it, waits while Pending,
    // and only after Left is a CONNECT sent.
    if (version() == ProtocolVersion::V4 && socket->nsp() == QLatin1String("/")) {
        // The server joins "/" by itself right after the handshake.
        if (d->legacyRoot == LegacyRoot::Joined) {
            socket->didConnect(socket->nsp(), std::nullopt);
            return;
        }
        if (d->legacyRoot == LegacyRoot::Pending)
            return;
    }
    Packet packet;
    packet.type = PacketType::Connect;
    packet.nsp = socket->nsp();
    if (payload)
        packet.data.append(*payload);
    sendPacket(packet);
}

void Manager::disconnectSocket(Socket* socket)
{
    if (!runsOnHandleQueue([this, socket] { disconnectSocket(socket); }))
        return;
    Packet packet;
    packet.type = PacketType::Disconnect;
    packet.nsp = socket->nsp();
    sendPacket(packet);
    // The DISCONNECT goes out first, then the socket is told locally with the client's reason.
    socket->didDisconnect(QStringLiteral("io client disconnect"));
}

void Manager::disconnect()
{
    if (!runsOnHandleQueue([this] { disconnect(); }))
        return;
    // Joined sockets send DISCONNECT; joining ones are aborted with their buffered emits dropped.
    for (Socket* s : sockets()) {
        if (s->status() == SocketStatus::Connected)
            disconnectSocket(s);
        else if (s->status() == SocketStatus::Connecting)
            s->abortConnect(true);
    }
    d->cancelReconnect();
    if (m_engine) {
        d->closingByClient = true;
        m_engine->disconnect(QStringLiteral("io client disconnect"));
    }
    // Disconnected is set at once, before the engine reports its close.
    setStatus(SocketStatus::Disconnected);
}

void Manager::socketDidLeave(Socket* socket)
{
    if (version() == ProtocolVersion::V4 && socket->nsp() == QLatin1String("/") && d->legacyRoot == LegacyRoot::Joined)
        d->legacyRoot = LegacyRoot::Left;
    // The engine is closed only when no socket is still joined or joining.
    for (Socket* s : sockets())
        if (isActive(s->status()))
            return;
    d->cancelReconnect();
    if (m_engine) {
        d->closingByClient = true;
        m_engine->disconnect(QStringLiteral("io client disconnect"));
    }
}

void Manager::sendPacket(const Packet& packet, std::function<void()> completion,
                         std::function<void(const QString&)> refused)
{
    if (!runsOnHandleQueue([this, packet, completion, refused] { sendPacket(packet, completion, refused); }))
        return;
    if (!m_engine) {
        if (refused)
            refused(QStringLiteral("not connected"));
        return;
    }
    // Example: with a server limit of 1000, text may take 999 UTF-8 bytes; an attachment may take
    // 999 bytes under version 4 and 1000 under version 5.
    const EncodedPacket encoded = encodePacket(packet, version());
    // A server closes the connection on a message over its limit: refuse it
    // here instead, so that only this packet fails. Text frames, and binary
    // ones under Engine.IO 3, carry a one-byte Engine.IO type.
    if (const qint64 limit = m_engine->serverMaxPayload(); limit > 0) {
        const qint64 binaryPrefix = version() == ProtocolVersion::V4 ? 1 : 0;
        bool tooLarge = utf8SizeExceeds(encoded.text, limit - 1);
        for (const QByteArray& attachment : encoded.attachments)
            tooLarge = tooLarge || attachment.size() + binaryPrefix > limit;
        if (tooLarge) {
            // Only this packet is refused; the connection stays up.
            log(QStringLiteral("refused a packet over the server's limit of %1 bytes").arg(limit));
            if (refused)
                refused(QStringLiteral("Packet larger than the server's limit of %1 bytes").arg(limit));
            return;
        }
    }
    log(QStringLiteral("send %1").arg(encoded.text));
    m_engine->send(encoded.text, EnginePacketType::Message, encoded.attachments, std::move(completion));
}

void Manager::engineDidOpen(const QString&)
{
    setStatus(SocketStatus::Connected);
    for (Socket* s : sockets()) {
        if (s->status() != SocketStatus::Connecting)
            continue;
        // Under version 4 the server joins "/" itself, and dispatch() records it as Joined.
        if (version() == ProtocolVersion::V4 && s->nsp() == QLatin1String("/"))
            continue;
        connectSocket(s, s->connectPayload());
    }
}

void Manager::engineDidClose(const QString& reason)
{
    log(QStringLiteral("engine closed: %1").arg(reason));
    // The engine is dropped and partly decoded packets are discarded before deciding what comes
    // next.
    setEngine(nullptr);
    d->decoder.reset();
    d->legacyRoot = LegacyRoot::Pending;
    if (d->closingByClient) {
        d->closingByClient = false;
        setStatus(SocketStatus::Disconnected);
        return;
    }
    // NotConnected means a loss, not a client close; with no active socket, nothing reconnects.
    setStatus(SocketStatus::NotConnected);
    bool active = false;
    for (Socket* s : sockets())
        active = active || isActive(s->status());
    if (!active)
        return;
    const int allowed = m_config.reconnectAttempts;
    // A negative limit means no limit. Example: reconnectAttempts 3 after three back-off delays
    // gives no retry.
    const bool exhausted = allowed >= 0 && d->backoff.attempts() >= allowed;
    const bool retry = reconnects() && !exhausted;
    // With reconnection on, waiting emits are refused with "Reconnect Failed"; with it off, with
    // the engine's reason.
    const QString failure = reconnects() ? QStringLiteral("Reconnect Failed") : reason;
    for (Socket* s : sockets())
        s->transportLost(reason, retry, failure);
    if (retry) {
        scheduleReconnect(reason);
    } else {
        if (reconnects())
            for (Socket* s : sockets())
                s->handleClientEvent(ClientEvent::Error, {QStringLiteral("Reconnect Failed")});
        d->backoff.reset();
        setStatus(SocketStatus::Disconnected);
    }
}

void Manager::scheduleReconnect(const QString&)
{
    d->cancelReconnect();
    // next() counts the attempt, so attempt is 1 for the first retry.
    const int delay = d->backoff.next();
    const int attempt = d->backoff.attempts();
    log(QStringLiteral("reconnect attempt %1 in %2 ms").arg(attempt).arg(delay));
    d->reconnectTimer = d->scheduler->schedule(delay, [this, attempt] {
        d->reconnectTimer = 0;
        // A connect() or disconnect() made while waiting changes the status, and the timer then
        // does nothing.
        if (status() != SocketStatus::NotConnected)
            return;
        if (!reconnects()) {
            // Turned off while waiting: the sockets stop waiting too.
            for (Socket* s : sockets())
                s->transportLost(QString(), false, QStringLiteral("reconnection was turned off"));
            setStatus(SocketStatus::Disconnected);
            return;
        }
        bool active = false;
        for (Socket* s : sockets())
            active = active || isActive(s->status());
        if (!active)
            return;
        for (Socket* s : sockets())
            if (isActive(s->status()))
                s->handleClientEvent(ClientEvent::ReconnectAttempt, {qlonglong(attempt)});
        connect();
    });
}

void Manager::engineDidError(const QString& reason)
{
    log(QStringLiteral("error: %1").arg(reason));
    for (Socket* s : sockets())
        if (isActive(s->status()))
            s->handleClientEvent(ClientEvent::Error, {reason});
}

void Manager::engineDidReceiveText(const QString& text)
{
    // Only the first 200 characters are logged.
    log(QStringLiteral("receive %1").arg(text.left(200)));
    handleDecoded(d->decoder.addText(text));
}

void Manager::engineDidReceiveBinary(const QByteArray& data)
{
    handleDecoded(d->decoder.addBinary(data));
}

void Manager::handleDecoded(const PacketDecoder::Result& result)
{
    // An oversized packet closes the link, whatever else the result holds; otherwise an error is
    // reported, and only then is a packet dispatched.
    if (result.oversized && m_engine) {
        // A server past the agreed limit is not to be trusted with the link.
        m_engine->protocolError(result.error, 1009);
    } else if (!result.error.isEmpty()) {
        engineDidError(result.error);
    } else if (result.packet) {
        dispatch(*result.packet);
    }
}

void Manager::dispatch(const Packet& packet)
{
    // Recorded before the socket lookup, so Joined holds even when no socket for "/" exists yet.
    if (packet.type == PacketType::Connect && packet.nsp == QLatin1String("/") && version() == ProtocolVersion::V4)
        d->legacyRoot = LegacyRoot::Joined;
    Socket* s = existingSocket(packet.nsp);
    // Packets for namespaces without a socket are dropped.
    if (!s)
        return;
    // The attempt is aborted before handlePacket() sees the refusal.
    if (packet.type == PacketType::ConnectError && s->status() == SocketStatus::Connecting) {
        // The server refused the namespace: the attempt is over.
        s->abortConnect(true);
    } else if (packet.type == PacketType::Disconnect && version() == ProtocolVersion::V4
               && packet.nsp == QLatin1String("/")) {
        d->legacyRoot = LegacyRoot::Left;
    }
    s->handlePacket(packet);
}

void Manager::engineDidPing()
{
    notifyJoined(ClientEvent::Ping);
}

void Manager::engineDidPong()
{
    // A completed heartbeat shows the link holds: only then do reconnection
    // attempts start counting afresh, so a server that accepts and drops
    // every connection still uses up reconnectAttempts.
    d->backoff.reset();
    notifyJoined(ClientEvent::Pong);
}

void Manager::notifyJoined(ClientEvent event)
{
    // Only joined sockets hear heartbeats.
    for (Socket* s : sockets())
        if (s->status() == SocketStatus::Connected)
            s->handleClientEvent(event, {});
}

void Manager::log(const QString& line) const
{
    // Logging goes through the "socketio" category only when the log option is set.
    if (m_config.log)
        qCInfo(lcSocketIO).noquote() << line;
}

} // namespace socketio

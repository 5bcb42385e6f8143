/*
 * Specializes the Socket.IO manager for this adapter. Each entry point hands its own call to
 * runsOnHandleQueue and goes on only where that returns true, and engine creation, namespace
 * joining and namespace leaving are redone with the adapter's socket and engine types.
 */
#include "remoteconnectionmanager.h"

#include "remotenamespacesocket.h"
#include "remotetransportengine.h"

#include <QDebug>

namespace sockvane {

using socketio::SocketStatus;

RemoteConnectionManager::RemoteConnectionManager(const QUrl& socketURL, const QVariantMap& config)
    : socketio::Manager(socketURL, config)
{
}

RemoteConnectionManager::~RemoteConnectionManager()
{
    // No queued work may reach the overrides once this subclass is gone.
    stop();
}

void RemoteConnectionManager::connect()
{
    // runsOnHandleQueue receives this same call to repeat; the body below runs only when it
    // returns true, so the status checks and changes happen on the handle queue.
    if (!runsOnHandleQueue([this] { connect(); }))
        return;
    if (status() == SocketStatus::Connecting || status() == SocketStatus::Connected) {
        qWarning().noquote() << "RemoteConnectionManager: Tried connecting an already active socket";
        return;
    }
    // A new engine is made when none exists or forceNew is set; otherwise the existing engine is
    // connected again.
    if (!engine() || forceNew())
        addEngine();
    setStatus(SocketStatus::Connecting);
    if (engine())
        engine()->connect();
}

void RemoteConnectionManager::addEngine()
{
    if (!runsOnHandleQueue([this] { addEngine(); }))
        return;
    if (socketio::Engine* old = engine()) {
        // The old engine's client is cleared before it disconnects, so its closing reaches no
        // manager, and this happens on the handle queue rather than inline.
        runOnHandleQueue([old] {
            old->setClient(nullptr);
            old->disconnect(QStringLiteral("Adding new engine"));
        });
    }
    setEngine(new RemoteTransportEngine(this, socketURL(), config(), scheduler()));
}

void RemoteConnectionManager::engineDidOpen(const QString&)
{
    // Posted rather than run inline, so the status change and the namespace joins happen together
    // on the handle queue.
    postToHandleQueue([this] {
        setStatus(SocketStatus::Connected);
        for (socketio::Socket* s : sockets()) {
            if (s->status() != SocketStatus::Connecting)
                continue;
            // Under protocol 4 the server joins "/" by itself.
            if (version() == socketio::ProtocolVersion::V4 && s->nsp() == QLatin1String("/"))
                continue;
            // The cast holds because socket() below creates only RemoteNamespaceSocket objects;
            // the payload is the one stored by RemoteNamespaceSocket::connect for this attempt.
            connectSocket(s, static_cast<RemoteNamespaceSocket*>(s)->socketConnectPayload());
        }
    });
}

void RemoteConnectionManager::disconnectSocket(socketio::Socket* socket)
{
    if (!runsOnHandleQueue([this, socket] { disconnectSocket(socket); }))
        return;
    // The DISCONNECT packet names the socket's own namespace ("1" for "/").
    socketio::Packet leave;
    leave.type = socketio::PacketType::Disconnect;
    leave.nsp = socket->nsp();
    sendPacket(leave);
    socket->didDisconnect(QStringLiteral("Namespace leave"));
}

socketio::Socket* RemoteConnectionManager::socket(const QString& nsp)
{
    // One socket per namespace: a second lookup of the same namespace returns the object made the
    // first time.
    if (socketio::Socket* s = existingSocket(nsp))
        return s;
    return insertSocket(std::make_unique<RemoteNamespaceSocket>(*this, nsp));
}

} // namespace sockvane

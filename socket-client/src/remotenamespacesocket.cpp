/*
 * Subclasses the Socket.IO namespace socket to remember the last connect payload under a mutex,
 * and to pass a fixed disconnect reason and the event marker to the base packet dispatch.
 */
#include "remotenamespacesocket.h"

namespace sockvane {

const QString RemoteNamespaceSocket::receivedEventMarker = QStringLiteral("OnReceivedEvent");

RemoteNamespaceSocket::RemoteNamespaceSocket(socketio::Manager& manager, const QString& nsp)
    : socketio::Socket(manager, nsp)
{
}

std::optional<QVariantMap> RemoteNamespaceSocket::socketConnectPayload() const
{
    QMutexLocker lock(&m_payloadMutex);
    return m_socketConnectPayload;
}

void RemoteNamespaceSocket::connect(const std::optional<QVariantMap>& payload, double timeoutSeconds,
                                    std::function<void()> timeoutHandler)
{
    {
        QMutexLocker lock(&m_payloadMutex);
        // Stored before the base connect runs, so engineDidOpen, reading it on the queue, finds
        // this attempt's payload; the lock covers the read from the other thread.
        m_socketConnectPayload = payload;
    }
    socketio::Socket::connect(payload, timeoutSeconds, std::move(timeoutHandler));
}

void RemoteNamespaceSocket::handlePacket(const socketio::Packet& packet)
{
    // The base's handling, with this adapter's disconnect reason and the
    // marker on every server event.
    dispatchPacket(packet, {QStringLiteral("Got Disconnect"), QVariant(receivedEventMarker)});
}

} // namespace sockvane

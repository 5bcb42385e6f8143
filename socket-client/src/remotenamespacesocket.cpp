#include "remotenamespacesocket.h"

namespace sockvane {

using socketio::PacketType;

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
        m_socketConnectPayload = payload;
    }
    socketio::Socket::connect(payload, timeoutSeconds, std::move(timeoutHandler));
}

void RemoteNamespaceSocket::handlePacket(const socketio::Packet& packet)
{
    if (packet.nsp != nsp())
        return;
    switch (packet.type) {
    case PacketType::Connect:
        didConnect(nsp(), packet.connectPayload());
        break;
    case PacketType::Disconnect:
        didDisconnect(QStringLiteral("Got Disconnect"));
        break;
    case PacketType::Event:
    case PacketType::BinaryEvent: {
        QVariantList items = packet.args();
        items.append(receivedEventMarker);
        handleEvent(packet.eventName(), items, false, packet.id);
        break;
    }
    case PacketType::Ack:
    case PacketType::BinaryAck:
        handleAck(packet.id, packet.data);
        break;
    case PacketType::ConnectError:
        handleEvent(QStringLiteral("error"), packet.data, true, packet.id);
        break;
    }
}

} // namespace sockvane

// The adapter's namespace socket: it marks every server event with the text
// "OnReceivedEvent", so the client's catch-all handler can tell server events
// from the Socket.IO client's own notifications, and it keeps the connect
// payload for the moment the Engine.IO connection opens.
// Thread: as socketio::Socket.
#pragma once

#include "sockvane_export.h"

#include <socketio/socket.h>

#include <QMutex>

namespace sockvane {

class SOCKVANE_EXPORT RemoteNamespaceSocket : public socketio::Socket {
public:
    static const QString receivedEventMarker;   // "OnReceivedEvent"

    RemoteNamespaceSocket(socketio::Manager& manager, const QString& nsp);

    std::optional<QVariantMap> socketConnectPayload() const;

    void connect(const std::optional<QVariantMap>& payload, double timeoutSeconds,
                 std::function<void()> timeoutHandler) override;
    void handlePacket(const socketio::Packet& packet) override;

private:
    std::optional<QVariantMap> m_socketConnectPayload;
    mutable QMutex m_payloadMutex;   // written by the host's thread, read on the queue
};

} // namespace sockvane

/*
 * Subclasses the Socket.IO engine so that a WebSocket Disconnected event turns off automatic
 * reconnection on the owning manager.
 */
#include "remotetransportengine.h"

#include "remoteconnectionmanager.h"

namespace sockvane {

RemoteTransportEngine::RemoteTransportEngine(socketio::EngineClient* client, const QUrl& url,
                                             const socketio::ClientOptions& options, socketio::Scheduler& scheduler)
    : socketio::Engine(client, url, options, scheduler)
{
}

void RemoteTransportEngine::didReceiveWebSocketEvent(const socketio::WebSocketEvent& event)
{
    if (event.kind != socketio::WebSocketEvent::Kind::Disconnected)
        return;
    // Only a RemoteConnectionManager client is changed; any other kind of client, or none, is left
    // as it was.
    if (auto* manager = dynamic_cast<RemoteConnectionManager*>(client()))
        manager->setReconnects(false);
}

} // namespace sockvane

// The adapter's engine: a close frame from the server turns the manager's
// automatic reconnection off; every WebSocket event keeps the engine's own
// processing. Thread: the manager's queue.
#pragma once

#include "sockvane_export.h"

#include <socketio/engine.h>

namespace sockvane {

class SOCKVANE_EXPORT RemoteTransportEngine : public socketio::Engine {
    Q_OBJECT
public:
    RemoteTransportEngine(socketio::EngineClient* client, const QUrl& url, const socketio::ClientOptions& options,
                          socketio::Scheduler& scheduler);

protected:
    void didReceiveWebSocketEvent(const socketio::WebSocketEvent& event) override;
};

} // namespace sockvane

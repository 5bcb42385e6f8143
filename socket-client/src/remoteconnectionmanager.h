// The adapter's manager: refuses a second start while active (with one
// console line), leaves a namespace with a bare DISCONNECT packet, joins the
// waiting namespaces with their stored payloads once the engine opens, and
// makes only RemoteNamespaceSocket and RemoteTransportEngine objects.
// Thread: as socketio::Manager; the destructor stops the queue first.
#pragma once

#include "sockvane_export.h"

#include <socketio/manager.h>

namespace sockvane {

class SOCKVANE_EXPORT RemoteConnectionManager : public socketio::Manager {
public:
    RemoteConnectionManager(const QUrl& socketURL, const QVariantMap& config);
    ~RemoteConnectionManager() override;

    void connect() override;
    void disconnectSocket(socketio::Socket* socket) override;
    void engineDidOpen(const QString& reason) override;
    socketio::Socket* socket(const QString& nsp) override;
    void addEngine() override;
};

} // namespace sockvane

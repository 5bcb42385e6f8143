// The client's configuration, read from a key-value dictionary. Unknown keys
// are ignored (the manager logs them when "log" is on); values of the wrong
// type fall back to the default.
//
//   key                  type                  default        meaning
//   "path"               string                "/socket.io/"  server path of the endpoint
//   "query"              map string -> value   {}             added to the handshake URL
//   "extraHeaders"       map string -> string  {}             sent with the WebSocket handshake
//   "reconnects"         bool                  true           reconnect after a transport loss
//   "reconnectAttempts"  int                   -1             attempts before giving up; -1 forever
//   "reconnectWait"      int, ms               1000           first back-off delay
//   "reconnectWaitMax"   int, ms               5000           largest back-off delay
//   "randomizationFactor" double 0..1          0.5            jitter of each delay
//   "forceNew"           bool                  false          a new engine for every connect
//   "version"            int 4 or 5            5              Socket.IO protocol: 5 (Engine.IO 4) or 4 (Engine.IO 3)
//   "log"                bool                  false          debug lines on the "socketio" category
//   "connectTimeout"     int, ms               20000          WebSocket handshake and Engine.IO open
//   "maxPayload"         int, bytes            16777216       most one incoming message, or all attachments of
//                                                             one packet, may hold; past it: an error, and the
//                                                             link closes as broken (reconnection applies)
//
// A wss:// (or https://) URL verifies the server's certificate; there is no
// option to skip that.
#pragma once

#include "socketio/packet.h"

#include <QMap>
#include <QStringList>
#include <QVariantMap>

namespace socketio {

struct QUILLMAPSOCKETIO_EXPORT ClientOptions {
    QString path = QStringLiteral("/socket.io/");
    QVariantMap query;
    QMap<QString, QString> extraHeaders;
    bool reconnects = true;
    int reconnectAttempts = -1;
    int reconnectWaitMs = 1000;
    int reconnectWaitMaxMs = 5000;
    double randomizationFactor = 0.5;
    bool forceNew = false;
    ProtocolVersion version = ProtocolVersion::V5;
    bool log = false;
    int connectTimeoutMs = 20000;
    qint64 maxPayload = 16 * 1024 * 1024;

    // Reads the dictionary; keys it does not know go to unknownKeys.
    static ClientOptions fromMap(const QVariantMap& map, QStringList* unknownKeys = nullptr);
};

} // namespace socketio

// The one value the host sends with an event: exactly one of seven kinds,
// fixed at construction, turned into its Socket.IO form when the event goes
// out. Thread: immutable once built.
#pragma once

#include "sockvane_export.h"

#include <socketio/socket.h>

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace sockvane {

class SOCKVANE_EXPORT RemoteSocketData : public socketio::SocketData {
public:
    explicit RemoteSocketData(const QVariantList& array);
    explicit RemoteSocketData(bool boolValue);
    explicit RemoteSocketData(const QVariantMap& dictionary);
    explicit RemoteSocketData(const QString& string);
    explicit RemoteSocketData(const char* string);   // text, never a Boolean
    explicit RemoteSocketData(double doubleValue);
    explicit RemoteSocketData(qint64 intValue);
    explicit RemoteSocketData(int intValue);
    explicit RemoteSocketData(const QByteArray& data);

    // The Socket.IO form: array, Boolean, object, string, number, number,
    // binary, in that order of preference; null for a holder without a value.
    QVariant socketRepresentation() const override;

private:
    enum class Kind { None, Array, Boolean, Dictionary, Text, Double, Integer, Binary };
    RemoteSocketData(Kind kind, QVariant value);

    Kind m_kind = Kind::None;
    QVariant m_data;
};

} // namespace sockvane

/*
 * Wraps one host value together with a kind tag, which is fixed by whichever constructor was used,
 * and turns it back into the variant sent over the socket. Every typed constructor delegates to
 * the private (kind, value) constructor. socketRepresentation converts the stored variant
 * according to that tag. A None kind yields the socket library's null value.
 */
#include "sockvane/remotesocketdata.h"

#include <socketio/packet.h>

namespace sockvane {

RemoteSocketData::RemoteSocketData(Kind kind, QVariant value)
    : m_kind(kind)
    , m_data(std::move(value))
{
}

RemoteSocketData::RemoteSocketData(const QVariantList& array) : RemoteSocketData(Kind::Array, array) {}
RemoteSocketData::RemoteSocketData(bool boolValue) : RemoteSocketData(Kind::Boolean, boolValue) {}
RemoteSocketData::RemoteSocketData(const QVariantMap& dictionary) : RemoteSocketData(Kind::Dictionary, dictionary) {}
RemoteSocketData::RemoteSocketData(const QString& string) : RemoteSocketData(Kind::Text, string) {}
// Without this overload a string literal would select the bool constructor, because
// pointer-to-bool is a standard conversion while QString needs a user-defined one. Here the text
// is read as UTF-8 and kept as Text.
RemoteSocketData::RemoteSocketData(const char* string) : RemoteSocketData(Kind::Text, QString::fromUtf8(string)) {}
RemoteSocketData::RemoteSocketData(double doubleValue) : RemoteSocketData(Kind::Double, doubleValue) {}
// Both integer widths are stored as qlonglong, so Integer always reads back through toLongLong.
RemoteSocketData::RemoteSocketData(qint64 intValue) : RemoteSocketData(Kind::Integer, qlonglong(intValue)) {}
// An int argument gets its own overload because it would otherwise be ambiguous between the
// qint64, double and bool constructors.
RemoteSocketData::RemoteSocketData(int intValue) : RemoteSocketData(Kind::Integer, qlonglong(intValue)) {}
RemoteSocketData::RemoteSocketData(const QByteArray& data) : RemoteSocketData(Kind::Binary, data) {}

QVariant RemoteSocketData::socketRepresentation() const
{
    // The kind recorded at construction decides, so 0 never becomes false
    // and an empty buffer stays binary.
    switch (m_kind) {
    case Kind::Array: return m_data.toList();
    case Kind::Boolean: return m_data.toBool();
    case Kind::Dictionary: return m_data.toMap();
    case Kind::Text: return m_data.toString();
    case Kind::Double: return m_data.toDouble();
    case Kind::Integer: return m_data.toLongLong();
    case Kind::Binary: return m_data.toByteArray();
    case Kind::None: break;
    }
    // Only the None kind reaches this point, and it is sent as the socket library's null value.
    return socketio::nullValue();
}

} // namespace sockvane

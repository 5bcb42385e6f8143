/*
 * Builds a ClientOptions from a loosely typed map. Each known key is copied only when its value
 * has the expected type and range, and otherwise the default stays. Keys that match nothing are
 * appended to the caller's list when one is given. After the loop, the maximum reconnect wait is
 * raised so it is never below the base wait.
 */
#include "socketio/options.h"

namespace socketio {

namespace {

// Only these five types count as numbers, so a numeric string such as "5" leaves the option at its
// default.
bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

} // namespace

ClientOptions ClientOptions::fromMap(const QVariantMap& map, QStringList* unknownKeys)
{
    ClientOptions o;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString& key = it.key();
        const QVariant& v = it.value();
        const bool isBool = v.metaType().id() == QMetaType::Bool;
        if (key == QLatin1String("path")) {
            // Non-string or empty values are ignored. Otherwise the path gets a leading and a
            // trailing slash, e.g. "socket.io" becomes "/socket.io/".
            if (v.metaType().id() == QMetaType::QString && !v.toString().isEmpty()) {
                o.path = v.toString();
                if (!o.path.startsWith(QLatin1Char('/')))
                    o.path.prepend(QLatin1Char('/'));
                if (!o.path.endsWith(QLatin1Char('/')))
                    o.path.append(QLatin1Char('/'));
            }
        } else if (key == QLatin1String("query")) {
            o.query = v.toMap();
        } else if (key == QLatin1String("extraHeaders")) {
            const QVariantMap headers = v.toMap();
            for (auto h = headers.cbegin(); h != headers.cend(); ++h)
                o.extraHeaders.insert(h.key(), h.value().toString());
        } else if (key == QLatin1String("reconnects")) {
            if (isBool)
                o.reconnects = v.toBool();
        } else if (key == QLatin1String("reconnectAttempts")) {
            // -1 is the floor, so -5 becomes -1. The wait values below are floored at 0 the same
            // way.
            if (isNumber(v))
                o.reconnectAttempts = qMax(-1, v.toInt());
        } else if (key == QLatin1String("reconnectWait")) {
            if (isNumber(v))
                o.reconnectWaitMs = qMax(0, v.toInt());
        } else if (key == QLatin1String("reconnectWaitMax")) {
            if (isNumber(v))
                o.reconnectWaitMaxMs = qMax(0, v.toInt());
        } else if (key == QLatin1String("randomizationFactor")) {
            // Clamped into [0, 1], so 1.5 becomes 1.0.
            if (isNumber(v))
                o.randomizationFactor = qBound(0.0, v.toDouble(), 1.0);
        } else if (key == QLatin1String("forceNew")) {
            if (isBool)
                o.forceNew = v.toBool();
        } else if (key == QLatin1String("version")) {
            // Only 4 or 5 selects a version; any other number keeps the default.
            if (isNumber(v) && v.toInt() == 4)
                o.version = ProtocolVersion::V4;
            else if (isNumber(v) && v.toInt() == 5)
                o.version = ProtocolVersion::V5;
        } else if (key == QLatin1String("log")) {
            if (isBool)
                o.log = v.toBool();
        } else if (key == QLatin1String("connectTimeout")) {
            if (isNumber(v) && v.toInt() > 0)
                o.connectTimeoutMs = v.toInt();
        } else if (key == QLatin1String("maxPayload")) {
            if (isNumber(v) && v.toLongLong() > 0)
                o.maxPayload = v.toLongLong();
        } else if (unknownKeys) {
            unknownKeys->append(key);
        }
    }
    // Runs after the loop so key order does not matter: wait 5000 with max 1000 yields max 5000.
    o.reconnectWaitMaxMs = qMax(o.reconnectWaitMaxMs, o.reconnectWaitMs);
    return o;
}

} // namespace socketio

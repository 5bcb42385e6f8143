/*
 * Converts Socket.IO packets between the QVariant trees callers use and the wire form. Encoding
 * pulls byte arrays out into attachment buffers, puts numbered placeholder objects in their place,
 * and writes a header of type, attachment count, namespace and ack id before the JSON. Decoding
 * runs in two steps: decodePacketText parses one text frame, and PacketDecoder keeps a binary
 * packet pending until the announced number of binary frames has arrived, then puts the buffers
 * back. JSON values round-trip through toJsonValue and fromJsonValue. Engine.IO framing helpers
 * and handshake parsing with heartbeat bounds sit alongside.
 */
#include "socketio/packet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>

#include <algorithm>

#include <cmath>

namespace socketio {

namespace {

const QString kPlaceholder = QStringLiteral("_placeholder");
const QString kNum = QStringLiteral("num");

// An invalid variant and an explicit nullptr variant, the form nullValue builds, are both JSON
// null.
bool isNull(const QVariant& v)
{
    return !v.isValid() || v.metaType().id() == QMetaType::Nullptr;
}

QJsonValue toJsonValue(const QVariant& v)
{
    if (isNull(v))
        return QJsonValue(QJsonValue::Null);
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Signed integers go in as 64-bit values. Unsigned 64-bit values pass through double and
        // lose precision above 2^53.
        return QJsonValue(v.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return QJsonValue(double(v.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QByteArray:
        // Only reached for a value that bypassed the placeholder pass.
        return QString::fromLatin1(v.toByteArray().toBase64());
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        QJsonArray a;
        for (const QVariant& item : v.toList())
            a.append(toJsonValue(item));
        return a;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        QJsonObject o;
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            o.insert(it.key(), toJsonValue(it.value()));
        return o;
    }
    default:
        // Any other type falls back to its string form when Qt can convert it, and to null
        // otherwise.
        if (v.canConvert<QString>())
            return v.toString();
        return QJsonValue(QJsonValue::Null);
    }
}

QVariant fromJsonValue(const QJsonValue& v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return nullValue();
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double: {
        // An integer Qt already holds as qlonglong is returned unchanged. Other whole doubles
        // within ±2^53 also become qlonglong, so 3.0 decodes as 3. isPlaceholder and
        // decodeHandshake depend on this because they require LongLong.
        const QVariant native = v.toVariant();
        if (native.metaType().id() == QMetaType::LongLong)
            return native;
        const double d = v.toDouble();
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= 9007199254740992.0)
            return qlonglong(d);
        return d;
    }
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Array: {
        QVariantList list;
        const QJsonArray a = v.toArray();
        list.reserve(a.size());
        for (const QJsonValue& item : a)
            list.append(fromJsonValue(item));
        return list;
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            map.insert(it.key(), fromJsonValue(it.value()));
        return map;
    }
    }
    return nullValue();
}

// Replaces binary values by placeholders, collecting the buffers in order.
QVariant deconstruct(const QVariant& v, QList<QByteArray>& buffers)
{
    switch (v.metaType().id()) {
    case QMetaType::QByteArray: {
        QVariantMap placeholder;
        placeholder.insert(kPlaceholder, true);
        placeholder.insert(kNum, qlonglong(buffers.size()));
        buffers.append(v.toByteArray());
        return placeholder;
    }
    case QMetaType::QVariantList: {
        QVariantList out;
        for (const QVariant& item : v.toList())
            out.append(deconstruct(item, buffers));
        return out;
    }
    case QMetaType::QVariantMap: {
        QVariantMap out;
        const QVariantMap map = v.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out.insert(it.key(), deconstruct(it.value(), buffers));
        return out;
    }
    default:
        return v;
    }
}

bool isPlaceholder(const QVariantMap& map)
{
    // A map with any extra key, a false flag, or a non-integer num is ordinary data, not a
    // reference.
    return map.size() == 2 && map.value(kPlaceholder).metaType().id() == QMetaType::Bool
        && map.value(kPlaceholder).toBool() && map.value(kNum).metaType().id() == QMetaType::LongLong;
}

// Puts buffers back where the placeholders stand; counts every use.
bool reconstruct(QVariant& v, const QList<QByteArray>& buffers, QList<int>& uses)
{
    // Lists and maps are taken out as copies, their children are rewritten, and the copy is stored
    // back into v. The first num outside 0..buffers-1 aborts with false. uses must have one slot
    // per buffer.
    if (v.metaType().id() == QMetaType::QVariantList) {
        QVariantList list = v.toList();
        for (QVariant& item : list)
            if (!reconstruct(item, buffers, uses))
                return false;
        v = list;
    } else if (v.metaType().id() == QMetaType::QVariantMap) {
        QVariantMap map = v.toMap();
        if (isPlaceholder(map)) {
            const qlonglong num = map.value(kNum).toLongLong();
            if (num < 0 || num >= buffers.size())
                return false;
            ++uses[int(num)];
            v = buffers.at(int(num));
            return true;
        }
        for (auto it = map.begin(); it != map.end(); ++it)
            if (!reconstruct(it.value(), buffers, uses))
                return false;
        v = map;
    }
    return true;
}

int countPlaceholders(const QVariant& v, QList<qlonglong>& seen)
{
    // Returns how many placeholders the tree holds and appends each num to seen, so addText can
    // check that the numbers are exactly 0..count-1.
    if (v.metaType().id() == QMetaType::QVariantList) {
        int n = 0;
        for (const QVariant& item : v.toList())
            n += countPlaceholders(item, seen);
        return n;
    }
    if (v.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap map = v.toMap();
        if (isPlaceholder(map)) {
            seen.append(map.value(kNum).toLongLong());
            return 1;
        }
        int n = 0;
        for (const QVariant& item : map)
            n += countPlaceholders(item, seen);
        return n;
    }
    return 0;
}

bool fail(QString* error, const QString& why)
{
    // The message is stored only when the caller passed a pointer. The result is always false.
    if (error)
        *error = why;
    return false;
}

QString queryString(const QVariantMap& query)
{
    // Keys and values are percent-encoded and joined in map key order, e.g. {b: "x y", a: 1} gives
    // "a=1&b=x%20y".
    QStringList parts;
    for (auto it = query.cbegin(); it != query.cend(); ++it)
        parts << QString::fromLatin1(QUrl::toPercentEncoding(it.key())) + QLatin1Char('=')
                     + QString::fromLatin1(QUrl::toPercentEncoding(it.value().toString()));
    return parts.join(QLatin1Char('&'));
}

} // namespace

bool utf8SizeExceeds(const QString& text, qint64 limit)
{
    // One UTF-16 unit takes one to three bytes in UTF-8: count only when the
    // bounds leave it open.
    const qint64 units = text.size();
    // Example with limit 100: 101 units is over without encoding, 30 units (at most 90 bytes) is
    // under, and 40 units (up to 120 bytes) must be encoded to decide.
    if (units > limit)
        return true;
    if (units * 3 <= limit)
        return false;
    return text.toUtf8().size() > limit;
}

QVariant nullValue()
{
    return QVariant::fromValue(nullptr);
}

QString Packet::eventName() const
{
    // Returns the first element as a string, or an empty string for non-events and empty data.
    if (!isEvent() || data.isEmpty())
        return {};
    return data.first().toString();
}

QVariantList Packet::args() const
{
    // The leading name is dropped only for events; other packets return all their data.
    if (!isEvent())
        return data;
    return data.mid(1);
}

std::optional<QVariantMap> Packet::connectPayload() const
{
    // Present only when the first element is a map.
    if (data.isEmpty() || data.first().metaType().id() != QMetaType::QVariantMap)
        return std::nullopt;
    return data.first().toMap();
}

QByteArray toJson(const QVariant& value)
{
    // QJsonDocument only holds arrays and objects: wrap and unwrap.
    QJsonArray wrapper;
    // Compact output has no padding, so cutting the first and last character strips the brackets:
    // "a" is written as ["a"] and returns "a" with its quotes.
    wrapper.append(toJsonValue(value));
    const QByteArray text = QJsonDocument(wrapper).toJson(QJsonDocument::Compact);
    return text.mid(1, text.size() - 2);
}

std::optional<QVariant> fromJson(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    // The brackets let a bare scalar parse. The size check rejects input such as 1,2, which would
    // otherwise parse as a two-element array.
    const QJsonDocument doc = QJsonDocument::fromJson('[' + json + ']', &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
        fail(error, QStringLiteral("invalid JSON: %1").arg(parseError.errorString()));
        return std::nullopt;
    }
    return fromJsonValue(doc.array().at(0));
}

bool hasBinary(const QVariant& value)
{
    // Recurses only into QVariantList and QVariantMap.
    switch (value.metaType().id()) {
    case QMetaType::QByteArray:
        return true;
    case QMetaType::QVariantList:
        for (const QVariant& item : value.toList())
            if (hasBinary(item))
                return true;
        return false;
    case QMetaType::QVariantMap:
        for (const QVariant& item : value.toMap())
            if (hasBinary(item))
                return true;
        return false;
    default:
        return false;
    }
}

EncodedPacket encodePacket(const Packet& packet, ProtocolVersion version)
{
    EncodedPacket out;
    PacketType type = packet.type;
    QVariantList data = packet.data;
    if (type == PacketType::Event || type == PacketType::Ack || type == PacketType::BinaryEvent
        || type == PacketType::BinaryAck) {
        // The binary kind follows the content: an event with no byte arrays goes out as a plain
        // Event, and one with byte arrays as a BinaryEvent. isEvent() picks between the event and
        // ack families.
        const bool binary = hasBinary(data);
        if (binary) {
            data = deconstruct(data, out.attachments).toList();
            type = packet.isEvent() ? PacketType::BinaryEvent : PacketType::BinaryAck;
        } else {
            type = packet.isEvent() ? PacketType::Event : PacketType::Ack;
        }
    }

    // Header layout is <type>[<attachments>-][<nsp>,][<id>]<json>.
    QString text = QString::number(int(type));
    if (type == PacketType::BinaryEvent || type == PacketType::BinaryAck)
        text += QString::number(out.attachments.size()) + QLatin1Char('-');

    // An empty namespace means "/", and the root namespace is left out of the text together with
    // its comma.
    QString nsp = packet.nsp.isEmpty() ? QStringLiteral("/") : packet.nsp;
    // For V4, a non-empty connect map becomes a query on the namespace and no JSON follows. For
    // example, "/admin" with {token: "abc"} is written as "/admin?token=abc,". With root,
    // "/?token=abc," is written because the namespace no longer equals "/".
    const bool v4Query = version == ProtocolVersion::V4 && type == PacketType::Connect && !data.isEmpty()
        && data.first().metaType().id() == QMetaType::QVariantMap && !data.first().toMap().isEmpty();
    if (v4Query)
        nsp += QLatin1Char('?') + queryString(data.first().toMap());
    if (nsp != QLatin1String("/"))
        text += nsp + QLatin1Char(',');
    if (packet.hasId())
        text += QString::number(packet.id);

    // Events and acknowledgements always carry their array, even empty.
    const bool list = type != PacketType::Connect && type != PacketType::ConnectError && type != PacketType::Disconnect;
    if (!v4Query && (!data.isEmpty() || list)) {
        // Connect and ConnectError carry their first element as a single JSON value, not as an
        // array.
        if (type == PacketType::Connect || type == PacketType::ConnectError)
            text += QString::fromUtf8(toJson(data.first()));
        else
            text += QString::fromUtf8(toJson(data));
    }
    out.text = text;
    return out;
}

std::optional<Packet> decodePacketText(const QString& text, int* attachments, QString* error, ProtocolVersion version)
{
    if (attachments)
        *attachments = 0;
    if (text.isEmpty()) {
        fail(error, QStringLiteral("empty packet"));
        return std::nullopt;
    }
    // The type is one digit from 0 to 6.
    const int typeDigit = text.at(0).digitValue();
    if (typeDigit < 0 || typeDigit > 6) {
        fail(error, QStringLiteral("unknown packet type"));
        return std::nullopt;
    }
    Packet packet;
    packet.type = PacketType(typeDigit);
    qsizetype pos = 1;
    const qsizetype len = text.size();

    if (packet.type == PacketType::BinaryEvent || packet.type == PacketType::BinaryAck) {
        // The count sits before a dash and is at most six digits, e.g. "51-…" announces 1. With no
        // dash, indexOf gives -1, the count is never parsed, ok stays false and the frame is
        // rejected.
        const qsizetype dash = text.indexOf(QLatin1Char('-'), pos);
        bool ok = false;
        const QStringView digits = QStringView(text).mid(pos, dash - pos);
        const int count = dash > pos && digits.size() <= 6 ? digits.toInt(&ok) : 0;
        if (!ok || count < 0) {
            fail(error, QStringLiteral("bad attachment count"));
            return std::nullopt;
        }
        if (attachments)
            *attachments = count;
        pos = dash + 1;
    }

    // A namespace is present only when the next character is '/'. It runs to the comma or the end,
    // and any "?query" is dropped, so "/admin?x=1," gives "/admin".
    if (pos < len && text.at(pos) == QLatin1Char('/')) {
        qsizetype comma = text.indexOf(QLatin1Char(','), pos);
        if (comma < 0)
            comma = len;
        packet.nsp = text.mid(pos, comma - pos);
        const qsizetype query = packet.nsp.indexOf(QLatin1Char('?'));
        if (query >= 0)
            packet.nsp.truncate(query);
        pos = comma < len ? comma + 1 : len;
    }

    const qsizetype idStart = pos;
    // isDigit also accepts non-ASCII digits, so the code point check keeps the id ASCII. Allowing
    // at most 15 digits keeps it well inside qlonglong.
    while (pos < len && text.at(pos).isDigit() && text.at(pos).unicode() < 128)
        ++pos;
    if (pos > idStart) {
        if (pos - idStart > 15) {
            fail(error, QStringLiteral("acknowledgement id too long"));
            return std::nullopt;
        }
        packet.id = QStringView(text).mid(idStart, pos - idStart).toLongLong();
    }

    std::optional<QVariant> payload;
    if (pos < len) {
        // Everything after the id must be one JSON value; trailing text makes the whole frame
        // fail.
        payload = fromJson(QStringView(text).mid(pos).toUtf8(), error);
        if (!payload)
            return std::nullopt;
    }

    const auto isList = [&] { return payload && payload->metaType().id() == QMetaType::QVariantList; };
    const auto isMap = [&] { return payload && payload->metaType().id() == QMetaType::QVariantMap; };
    switch (packet.type) {
    case PacketType::Connect:
        // V5 requires the connect payload to be an object, while V4 accepts any JSON value.
        if (payload && !isMap() && version == ProtocolVersion::V5) {
            fail(error, QStringLiteral("connect payload is not an object"));
            return std::nullopt;
        }
        if (payload)
            packet.data.append(*payload);
        break;
    case PacketType::Disconnect:
        if (payload) {
            fail(error, QStringLiteral("disconnect packet with a payload"));
            return std::nullopt;
        }
        break;
    case PacketType::Event:
    case PacketType::BinaryEvent:
        // An event needs an array whose first element is a string name.
        if (!isList() || payload->toList().isEmpty()
            || payload->toList().first().metaType().id() != QMetaType::QString) {
            fail(error, QStringLiteral("event without a name"));
            return std::nullopt;
        }
        packet.data = payload->toList();
        break;
    case PacketType::Ack:
    case PacketType::BinaryAck:
        // An ack needs both an id and an array payload.
        if (!isList() || !packet.hasId()) {
            fail(error, QStringLiteral("malformed acknowledgement"));
            return std::nullopt;
        }
        packet.data = payload->toList();
        break;
    case PacketType::ConnectError:
        if (payload)
            packet.data.append(*payload);
        break;
    }
    return packet;
}

PacketDecoder::PacketDecoder(ProtocolVersion version, qsizetype maxAttachments, qint64 maxPayload)
    : m_version(version)
    , m_maxAttachments(maxAttachments)
    , m_maxPayload(maxPayload)
{
}

void PacketDecoder::reset()
{
    // Drops the pending packet and its buffered attachments so the next frame starts clean.
    m_pending.reset();
    m_expected = 0;
    m_buffers.clear();
    m_bufferedBytes = 0;
}

PacketDecoder::Result PacketDecoder::addText(const QString& text)
{
    Result result;
    // A text frame arriving mid-sequence abandons the pending packet.
    if (m_pending) {
        reset();
        result.error = QStringLiteral("text frame while binary attachments were expected");
        return result;
    }
    if (utf8SizeExceeds(text, m_maxPayload)) {
        result.error = QStringLiteral("Packet larger than the payload limit of %1 bytes").arg(m_maxPayload);
        result.oversized = true;
        return result;
    }
    int count = 0;
    std::optional<Packet> packet = decodePacketText(text, &count, &result.error, m_version);
    if (!packet)
        return result;
    // The sorted placeholder numbers must equal 0..count-1 exactly, within the attachment limit.
    // Announcing 2 with nums {1, 0} passes, while {0, 0}, or a single placeholder, fails.
    if (packet->type == PacketType::BinaryEvent || packet->type == PacketType::BinaryAck) {
        QList<qlonglong> seen;
        countPlaceholders(packet->data, seen);
        std::sort(seen.begin(), seen.end());
        bool exact = seen.size() == count && count <= m_maxAttachments;
        for (int i = 0; exact && i < seen.size(); ++i)
            exact = seen.at(i) == i;
        if (!exact) {
            result.error = QStringLiteral("attachment count does not match the placeholders");
            return result;
        }
        // The packet now waits for its frames. The result has neither a packet nor an error, which
        // tells the caller to keep feeding.
        if (count > 0) {
            m_pending = std::move(packet);
            m_expected = count;
            return result;
        }
    }
    result.packet = std::move(packet);
    return result;
}

PacketDecoder::Result PacketDecoder::addBinary(const QByteArray& data)
{
    Result result;
    if (!m_pending) {
        result.error = QStringLiteral("binary frame without a packet awaiting it");
        return result;
    }
    // The whole packet counts, so no packet can pile up frames past the limit.
    if (data.size() > m_maxPayload - m_bufferedBytes) {
        // Example: limit 1000 with 700 bytes buffered lets only 300 more in, so a 400-byte frame
        // discards the whole packet.
        reset();
        result.error = QStringLiteral("Attachments larger than the payload limit of %1 bytes").arg(m_maxPayload);
        result.oversized = true;
        return result;
    }
    m_buffers.append(data);
    m_bufferedBytes += data.size();
    // Buffers are counted against the header's count, which addText already matched to the
    // placeholders.
    if (m_buffers.size() < m_expected)
        return result;
    Packet packet = std::move(*m_pending);
    // The packet is moved out before reset() clears m_pending, and its data is wrapped as one
    // QVariant so reconstruct can recurse from the root.
    QVariant tree = packet.data;
    QList<int> uses(m_buffers.size(), 0);
    const bool ok = reconstruct(tree, m_buffers, uses);
    // The decoder is reset whether or not reconstruction succeeded, so the next frame starts
    // fresh.
    reset();
    if (!ok) {
        result.error = QStringLiteral("attachment reference out of range");
        return result;
    }
    packet.data = tree.toList();
    result.packet = std::move(packet);
    return result;
}

std::optional<Handshake> decodeHandshake(const QByteArray& json, QString* error)
{
    // Parse errors are not passed on; every failure to get an object with a non-empty sid yields
    // the same message.
    const std::optional<QVariant> value = fromJson(json);
    const QVariantMap map = value ? value->toMap() : QVariantMap();
    Handshake handshake;
    handshake.sid = map.value(QStringLiteral("sid")).toString();
    if (value.value_or(QVariant()).metaType().id() != QMetaType::QVariantMap || handshake.sid.isEmpty()) {
        fail(error, QStringLiteral("Invalid open packet: no session id"));
        return std::nullopt;
    }
    // Absent values keep their defaults; present ones must be sane, or the
    // heartbeat would fire at once or never.
    const auto heartbeat = [&](const QString& key, qint64& out) {
        // An absent key keeps the default. A present one must be an integer within the bounds, so
        // 25000.5, which stays a double, is rejected.
        if (!map.contains(key))
            return true;
        const QVariant v = map.value(key);
        if (v.metaType().id() != QMetaType::LongLong || v.toLongLong() < Handshake::kMinHeartbeatMs
            || v.toLongLong() > Handshake::kMaxHeartbeatMs)
            return false;
        out = v.toLongLong();
        return true;
    };
    if (!heartbeat(QStringLiteral("pingInterval"), handshake.pingInterval)
        || !heartbeat(QStringLiteral("pingTimeout"), handshake.pingTimeout)) {
        fail(error, QStringLiteral("Invalid open packet: pingInterval and pingTimeout must be whole numbers "
                                   "of milliseconds from %1 to %2")
                        .arg(Handshake::kMinHeartbeatMs)
                        .arg(Handshake::kMaxHeartbeatMs));
        return std::nullopt;
    }
    const QVariant maxPayload = map.value(QStringLiteral("maxPayload"));
    // Only a positive integer replaces the default; anything else is ignored without error.
    if (maxPayload.metaType().id() == QMetaType::LongLong && maxPayload.toLongLong() > 0)
        handshake.maxPayload = maxPayload.toLongLong();
    return handshake;
}

std::optional<EnginePacket> decodeEngineText(const QString& frame, QString* error)
{
    if (frame.isEmpty()) {
        fail(error, QStringLiteral("empty Engine.IO packet"));
        return std::nullopt;
    }
    // The type is one digit from 0 to 6, and the rest of the frame becomes the data as UTF-8
    // bytes.
    const int type = frame.at(0).digitValue();
    if (type < 0 || type > 6) {
        fail(error, QStringLiteral("unknown Engine.IO packet type"));
        return std::nullopt;
    }
    EnginePacket packet;
    packet.type = EnginePacketType(type);
    packet.data = QStringView(frame).mid(1).toUtf8();
    return packet;
}

std::optional<EnginePacket> decodeEngineBinary(const QByteArray& frame, ProtocolVersion version, QString* error)
{
    EnginePacket packet;
    packet.binary = true;
    // V5 binary frames are the raw payload with no prefix.
    if (version == ProtocolVersion::V5) {
        packet.data = frame;
        return packet;
    }
    // Engine.IO 3 prefixes binary frames with the packet type as a byte.
    if (frame.isEmpty() || frame.at(0) != char(EnginePacketType::Message)) {
        fail(error, QStringLiteral("binary frame without a message type"));
        return std::nullopt;
    }
    packet.data = frame.mid(1);
    return packet;
}

QString encodeEngineText(EnginePacketType type, const QString& data)
{
    // Prefixes the data with the type number, the reverse of decodeEngineText.
    return QString::number(int(type)) + data;
}

QByteArray encodeEngineBinary(const QByteArray& data, ProtocolVersion version)
{
    if (version == ProtocolVersion::V5)
        return data;
    // For V3 the prefix is the type's raw byte value, not an ASCII digit, which matches the check
    // in decodeEngineBinary.
    return char(EnginePacketType::Message) + data;
}

} // namespace socketio

// Engine.IO and Socket.IO packets: encoding and decoding, nothing else. No I/O,
// no timers, no threads; the engine and the manager feed it frames and send
// what it produces.
//
// Values are QVariants: QString, bool, qlonglong, double, QVariantList,
// QVariantMap, QByteArray (binary) and QVariant::fromValue(nullptr) (null).
// JSON numbers that are whole and fit in 53 bits decode as qlonglong, others
// as double.
#pragma once

#include "quillmapsocketio_export.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace socketio {

// The two wire generations: Socket.IO 5 over Engine.IO 4 (servers 3.x and
// 4.x) and Socket.IO 4 over Engine.IO 3 (servers 2.x, or 4.x with allowEIO3).
enum class ProtocolVersion { V4 = 4, V5 = 5 };

inline int engineIOVersion(ProtocolVersion v) { return v == ProtocolVersion::V5 ? 4 : 3; }

enum class EnginePacketType { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6 };

struct EnginePacket {
    EnginePacketType type = EnginePacketType::Message;
    QByteArray data;     // UTF-8 text, or the bytes of a binary message
    bool binary = false;
};

enum class PacketType {
    Connect = 0,
    Disconnect = 1,
    Event = 2,
    Ack = 3,
    ConnectError = 4,
    BinaryEvent = 5,
    BinaryAck = 6,
};

// One Socket.IO packet with its binary attachments already put back in place.
struct QUILLMAPSOCKETIO_EXPORT Packet {
    PacketType type = PacketType::Event;
    QString nsp = QStringLiteral("/");
    qint64 id = -1;          // acknowledgement id; -1 when none
    QVariantList data;       // events: name then arguments; connect/error: the payload, if any

    bool hasId() const { return id >= 0; }
    bool isEvent() const { return type == PacketType::Event || type == PacketType::BinaryEvent; }
    bool isAck() const { return type == PacketType::Ack || type == PacketType::BinaryAck; }
    QString eventName() const;   // first data item for events, else empty
    QVariantList args() const;   // data without the event name for events, else data
    // Connect packets: the first data item when it is an object.
    std::optional<QVariantMap> connectPayload() const;
};

// Encoded form of a packet: the text frame and the binary frames after it.
struct EncodedPacket {
    QString text;
    QList<QByteArray> attachments;
};

// Builds the wire form. Event and Ack packets that carry QByteArray values
// anywhere become BinaryEvent/BinaryAck with placeholders. Under V4 a Connect
// packet carries its payload as a query string after the namespace.
QUILLMAPSOCKETIO_EXPORT EncodedPacket encodePacket(const Packet& packet, ProtocolVersion version = ProtocolVersion::V5);

// The open packet's JSON: the session and the heartbeat. pingInterval and
// pingTimeout, when present, must be whole numbers of milliseconds from
// kMinHeartbeatMs to kMaxHeartbeatMs (so their sum fits an int with room);
// maxPayload is 0 when the server does not announce it (Engine.IO 3).
struct Handshake {
    static constexpr qint64 kMinHeartbeatMs = 1;
    static constexpr qint64 kMaxHeartbeatMs = 24LL * 60 * 60 * 1000;
    QString sid;
    qint64 pingInterval = 25000;
    qint64 pingTimeout = 20000;
    qint64 maxPayload = 0;
};
QUILLMAPSOCKETIO_EXPORT std::optional<Handshake> decodeHandshake(const QByteArray& json, QString* error = nullptr);

// Engine.IO framing of one WebSocket frame.
QUILLMAPSOCKETIO_EXPORT std::optional<EnginePacket> decodeEngineText(const QString& frame, QString* error = nullptr);
QUILLMAPSOCKETIO_EXPORT std::optional<EnginePacket> decodeEngineBinary(const QByteArray& frame, ProtocolVersion version,
                                                                     QString* error = nullptr);
QUILLMAPSOCKETIO_EXPORT QString encodeEngineText(EnginePacketType type, const QString& data = {});
QUILLMAPSOCKETIO_EXPORT QByteArray encodeEngineBinary(const QByteArray& data, ProtocolVersion version);

// Conversions between values and JSON text (compact).
QUILLMAPSOCKETIO_EXPORT QByteArray toJson(const QVariant& value);
QUILLMAPSOCKETIO_EXPORT std::optional<QVariant> fromJson(const QByteArray& json, QString* error = nullptr);
// True when value holds a QByteArray somewhere inside.
QUILLMAPSOCKETIO_EXPORT bool hasBinary(const QVariant& value);
// True when the UTF-8 form of text is longer than limit bytes.
QUILLMAPSOCKETIO_EXPORT bool utf8SizeExceeds(const QString& text, qint64 limit);
// Null as the tree carries it.
QUILLMAPSOCKETIO_EXPORT QVariant nullValue();

// Reassembles Socket.IO packets from Engine.IO message frames: a binary packet
// is complete once its announced number of binary frames has arrived. Input
// that breaks the protocol yields an error and resets the decoder, so one bad
// packet never poisons the next.
//
// Memory is bounded by maxPayload: a text frame larger than it is refused,
// and so is the binary frame that takes the attachments of one packet past
// it (oversized is then set: the sender broke the limit, not the format).
class QUILLMAPSOCKETIO_EXPORT PacketDecoder {
public:
    struct Result {
        std::optional<Packet> packet;   // a complete packet
        QString error;                  // set when the input was dropped
        bool oversized = false;         // dropped for breaking maxPayload
    };

    static constexpr qint64 kDefaultMaxPayload = 16 * 1024 * 1024;

    explicit PacketDecoder(ProtocolVersion version = ProtocolVersion::V5, qsizetype maxAttachments = 1000,
                           qint64 maxPayload = kDefaultMaxPayload);

    Result addText(const QString& text);
    Result addBinary(const QByteArray& data);
    bool waitingForAttachments() const { return m_pending.has_value(); }
    // Bytes of attachments held for the packet being reassembled.
    qint64 bufferedBytes() const { return m_bufferedBytes; }
    qint64 maxPayload() const { return m_maxPayload; }
    void reset();

private:
    ProtocolVersion m_version;
    qsizetype m_maxAttachments;
    qint64 m_maxPayload;
    std::optional<Packet> m_pending;
    int m_expected = 0;
    QList<QByteArray> m_buffers;
    qint64 m_bufferedBytes = 0;
};

// Parses the text of one packet; attachments stay as placeholders and their
// count is returned through attachments.
QUILLMAPSOCKETIO_EXPORT std::optional<Packet> decodePacketText(const QString& text, int* attachments, QString* error,
                                                             ProtocolVersion version = ProtocolVersion::V5);

} // namespace socketio

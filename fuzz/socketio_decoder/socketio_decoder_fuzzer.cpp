// Feeds WebSocket frames to the decoders the way the engine and the manager
// do, and checks what must hold for any input: no packet holds more than the
// payload limit, and every packet accepted encodes and decodes again.
//
// Input: one byte of settings, then frames separated by the byte 0x1e.
//   settings bit 0: protocol 4 (Engine.IO 3) instead of 5
//   settings bit 1: a payload limit of 64 bytes instead of 4096
//   a frame starting with 'b' is a binary frame (the bytes after the 'b'),
//   any other is a text frame (as UTF-8).
#include <socketio/packet.h>

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace socketio;

namespace {

void check(bool holds)
{
    if (!holds)
        std::abort();
}

void checkPacket(const Packet& packet, ProtocolVersion version)
{
    const EncodedPacket encoded = encodePacket(packet, version);
    check(!encoded.text.isEmpty());
    int attachments = -1;
    QString error;
    const std::optional<Packet> again = decodePacketText(encoded.text, &attachments, &error, version);
    check(again.has_value());
    check(attachments == encoded.attachments.size());
    check(again->type == packet.type || packet.isEvent() || packet.isAck());
    check(again->nsp == packet.nsp);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const ProtocolVersion version = data[0] & 1 ? ProtocolVersion::V4 : ProtocolVersion::V5;
    const qint64 limit = data[0] & 2 ? 64 : 4096;
    PacketDecoder decoder(version, 1000, limit);

    const QByteArrayView input(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    qsizetype start = 0;
    while (start <= input.size()) {
        qsizetype end = input.indexOf('\x1e', start);
        if (end < 0)
            end = input.size();
        const QByteArrayView frame = input.sliced(start, end - start);
        start = end + 1;

        PacketDecoder::Result result;
        if (frame.startsWith('b')) {
            const std::optional<EnginePacket> packet = decodeEngineBinary(frame.sliced(1).toByteArray(), version);
            if (!packet)
                continue;
            result = decoder.addBinary(packet->data);
        } else {
            const std::optional<EnginePacket> packet = decodeEngineText(QString::fromUtf8(frame));
            if (!packet)
                continue;
            if (packet->type == EnginePacketType::Open) {
                if (const std::optional<Handshake> h = decodeHandshake(packet->data)) {
                    check(!h->sid.isEmpty());
                    check(h->pingInterval >= Handshake::kMinHeartbeatMs && h->pingInterval <= Handshake::kMaxHeartbeatMs);
                    check(h->pingTimeout >= Handshake::kMinHeartbeatMs && h->pingTimeout <= Handshake::kMaxHeartbeatMs);
                }
                continue;
            }
            if (packet->type != EnginePacketType::Message)
                continue;
            result = decoder.addText(QString::fromUtf8(packet->data));
        }
        check(decoder.bufferedBytes() <= limit);
        check(result.error.isEmpty() || !result.packet);
        if (result.oversized)
            check(!decoder.waitingForAttachments() && decoder.bufferedBytes() == 0);
        if (result.packet)
            checkPacket(*result.packet, version);
    }
    return 0;
}

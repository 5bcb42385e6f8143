/*
 * Exercises the socketio packet layer through its public functions: encodePacket turns Packet
 * values into wire text plus binary attachments, and PacketDecoder rebuilds packets from text and
 * binary frames. The tests also cover the Engine framing helpers and the JSON conversion helpers.
 * Encoding tests compare exact strings for each protocol version. Decoder tests feed one decoder a
 * sequence of frames and rely on state it keeps between calls: a binary header makes it wait for
 * attachments, an error leaves it ready for a fresh packet, and a byte count is held within a
 * payload limit. A seeded random run checks that arbitrary input never crashes it.
 */
#include <gtest/gtest.h>

#include "socketio/packet.h"

#include <QRandomGenerator>

using namespace socketio;

namespace {

// Builds an Event packet; an id of -1 encodes with no id digits at all, as the "event" row below
// shows.
Packet event(const QString& nsp, qint64 id, QVariantList data)
{
    Packet p;
    p.type = PacketType::Event;
    p.nsp = nsp;
    p.id = id;
    p.data = std::move(data);
    return p;
}

} // namespace

// Table-driven: each row is encoded under its own protocol version and must give exactly the
// expected text and no binary attachments.
TEST(PacketEncode, WireForms)
{
    struct Row {
        const char* name;
        Packet packet;
        ProtocolVersion version;
        QString text;
    };
    Packet connectRoot;
    connectRoot.type = PacketType::Connect;
    // Copying connectRoot keeps the Connect type. Under V5 the object follows the namespace comma
    // as JSON; under V4 it becomes a query string with the space percent-encoded and a bare
    // trailing comma.
    Packet connectChat = connectRoot;
    connectChat.nsp = QStringLiteral("/chat");
    connectChat.data = {QVariantMap{{QStringLiteral("token"), QStringLiteral("a b")}}};
    Packet leaveRoot;
    leaveRoot.type = PacketType::Disconnect;
    Packet ack;
    ack.type = PacketType::Ack;
    ack.id = 7;
    ack.data = {QStringLiteral("ok")};
    // Copied from ack, so it keeps type Ack and id 7, then moves to /chat and loses its items;
    // both versions must still write "[]".
    Packet bareAck = ack;
    bareAck.nsp = QStringLiteral("/chat");
    bareAck.data.clear();

    // The expected forms read as type digit, then the namespace and a comma only when it is not
    // "/", then the id if any, then the JSON array; "37[\"ok\"]" is type 3 with id 7.
    const Row rows[] = {
        {"connect /", connectRoot, ProtocolVersion::V5, QStringLiteral("0")},
        {"connect with payload", connectChat, ProtocolVersion::V5, QStringLiteral("0/chat,{\"token\":\"a b\"}")},
        {"connect v4 query", connectChat, ProtocolVersion::V4, QStringLiteral("0/chat?token=a%20b,")},
        {"leave /", leaveRoot, ProtocolVersion::V5, QStringLiteral("1")},
        {"event", event(QStringLiteral("/"), -1, {QStringLiteral("chat"), QStringLiteral("hi"), 3}),
         ProtocolVersion::V5, QStringLiteral("2[\"chat\",\"hi\",3]")},
        {"event with id and nsp", event(QStringLiteral("/chat"), 12, {QStringLiteral("e"), 2.5, true, nullValue()}),
         ProtocolVersion::V5, QStringLiteral("2/chat,12[\"e\",2.5,true,null]")},
        {"ack", ack, ProtocolVersion::V5, QStringLiteral("37[\"ok\"]")},
        // Servers refuse an acknowledgement without its array.
        {"ack without items", bareAck, ProtocolVersion::V5, QStringLiteral("3/chat,7[]")},
        {"ack without items v4", bareAck, ProtocolVersion::V4, QStringLiteral("3/chat,7[]")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const EncodedPacket encoded = encodePacket(row.packet, row.version);
        EXPECT_EQ(encoded.text, row.text);
        EXPECT_TRUE(encoded.attachments.isEmpty());
    }
}

TEST(PacketEncode, BinaryBecomesPlaceholdersAndRoundTrips)
{
    const QByteArray a("\x00\x01\xff", 3);
    // Even a zero-length QByteArray must become a placeholder and an attachment rather than an
    // empty JSON value.
    const QByteArray b;   // empty buffers are still binary
    const Packet p = event(QStringLiteral("/"), 4,
                           {QStringLiteral("file"), a, QVariantMap{{QStringLiteral("inner"), QVariantList{b}}}});
    const EncodedPacket encoded = encodePacket(p);
    // "52-4" means type 5 (binary event), two attachments, a dash, then id 4; placeholders are
    // numbered in the order buffers are met, so the nested one gets 1.
    EXPECT_EQ(encoded.text,
              QStringLiteral("52-4[\"file\",{\"_placeholder\":true,\"num\":0},{\"inner\":[{\"_placeholder\":true,\"num\":1}]}]"));
    ASSERT_EQ(encoded.attachments.size(), 2);

    PacketDecoder decoder;
    // The header alone yields no packet and leaves the decoder waiting; only the last announced
    // attachment completes it.
    EXPECT_FALSE(decoder.addText(encoded.text).packet);
    EXPECT_TRUE(decoder.waitingForAttachments());
    EXPECT_FALSE(decoder.addBinary(encoded.attachments[0]).packet);
    const PacketDecoder::Result result = decoder.addBinary(encoded.attachments[1]);
    ASSERT_TRUE(result.packet) << result.error.toStdString();
    // A packet rebuilt from attachments keeps the BinaryEvent type rather than turning back into
    // Event.
    EXPECT_EQ(result.packet->type, PacketType::BinaryEvent);
    EXPECT_EQ(result.packet->id, 4);
    EXPECT_EQ(result.packet->eventName(), QStringLiteral("file"));
    // args() leaves out the event name, so "file" is not counted and two arguments remain.
    const QVariantList args = result.packet->args();
    ASSERT_EQ(args.size(), 2);
    // Placeholders come back as QByteArray values, including the one nested inside a map and a
    // list.
    EXPECT_EQ(args[0].metaType().id(), QMetaType::QByteArray);
    EXPECT_EQ(args[0].toByteArray(), a);
    const QVariant inner = args[1].toMap().value(QStringLiteral("inner")).toList().value(0);
    EXPECT_EQ(inner.metaType().id(), QMetaType::QByteArray);
    EXPECT_TRUE(inner.toByteArray().isEmpty());
}

TEST(PacketDecode, ValidPackets)
{
    PacketDecoder decoder;
    // One decoder serves every input; a failed decode returns a default Packet so the checks that
    // follow fail instead of dereferencing an empty optional.
    auto decode = [&](const QString& text) {
        const PacketDecoder::Result r = decoder.addText(text);
        EXPECT_TRUE(r.error.isEmpty()) << text.toStdString() << ": " << r.error.toStdString();
        return r.packet.value_or(Packet());
    };
    Packet p = decode(QStringLiteral("0{\"sid\":\"abc\"}"));
    EXPECT_EQ(p.type, PacketType::Connect);
    EXPECT_EQ(p.data.value(0).toMap().value(QStringLiteral("sid")).toString(), QStringLiteral("abc"));

    // Index 0 of args() is 5 because the name is excluded; whole numbers decode as LongLong,
    // fractions as Double and null as Nullptr.
    p = decode(QStringLiteral("2/chat,15[\"update\",5,1.5,\"x\",null,{\"k\":[true]}]"));
    EXPECT_EQ(p.nsp, QStringLiteral("/chat"));
    EXPECT_EQ(p.id, 15);
    EXPECT_EQ(p.eventName(), QStringLiteral("update"));
    EXPECT_EQ(p.args().value(0).metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(p.args().value(1).metaType().id(), QMetaType::Double);
    EXPECT_EQ(p.args().value(3).metaType().id(), QMetaType::Nullptr);

    // A disconnect may carry its namespace with a trailing comma and nothing after it.
    p = decode(QStringLiteral("1/chat,"));
    EXPECT_EQ(p.type, PacketType::Disconnect);
    EXPECT_EQ(p.nsp, QStringLiteral("/chat"));

    p = decode(QStringLiteral("4{\"message\":\"not authorized\"}"));
    EXPECT_EQ(p.type, PacketType::ConnectError);
    EXPECT_EQ(p.data.value(0).toMap().value(QStringLiteral("message")).toString(), QStringLiteral("not authorized"));

    // An ack with an empty array is valid and decodes to empty data.
    p = decode(QStringLiteral("3/chat,2[]"));
    EXPECT_TRUE(p.isAck());
    EXPECT_EQ(p.id, 2);
    EXPECT_TRUE(p.data.isEmpty());
}

// Broken input is dropped with an error and leaves the decoder usable.
TEST(PacketDecode, BrokenInputIsRejected)
{
    const char* broken[] = {
        "",                         // nothing
        "9[\"x\"]",                 // unknown type
        "x",                        // not a type at all
        "2[\"x\"",                  // bad JSON
        "2{\"a\":1}",               // event that is not an array
        "2[]",                      // event without a name
        "2[1,2]",                   // event name that is not a string
        "1{\"a\":1}",               // disconnect with a payload
        "3[\"no id\"]",             // ack without an id
        "0[1]",                     // connect payload that is not an object
        "5[\"x\"]",                 // binary without a count
        "5x-[\"x\"]",               // bad count
        "52-[\"x\",{\"_placeholder\":true,\"num\":0}]",   // count says 2, one placeholder
        "51-[\"x\",{\"_placeholder\":true,\"num\":3}]",   // placeholder out of range
        "5999999999-[\"x\"]",       // absurd count
        "2123456789012345678[\"x\"]",   // id too long
    };
    // The same decoder sees every broken input, so each check also proves an error never leaves it
    // waiting for attachments.
    PacketDecoder decoder;
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        const PacketDecoder::Result r = decoder.addText(QString::fromUtf8(text));
        EXPECT_FALSE(r.packet);
        EXPECT_FALSE(r.error.isEmpty());
        EXPECT_FALSE(decoder.waitingForAttachments());
    }
    // A binary frame nobody announced, then a text frame while one was expected.
    EXPECT_FALSE(decoder.addBinary(QByteArray("x")).error.isEmpty());
    // This header announces one attachment and is accepted, so the decoder is now waiting; the
    // next text frame is refused for that reason.
    EXPECT_TRUE(decoder.addText(QStringLiteral("51-[\"x\",{\"_placeholder\":true,\"num\":0}]")).error.isEmpty());
    EXPECT_FALSE(decoder.addText(QStringLiteral("2[\"y\"]")).error.isEmpty());
    // And afterwards a good packet decodes again.
    EXPECT_TRUE(decoder.addText(QStringLiteral("2[\"ok\"]")).packet);
}

// Random bytes never crash the decoder; whatever it accepts re-encodes.
TEST(PacketDecode, FuzzedInputNeverCrashes)
{
    // A fixed seed makes every run draw the same sequence, so a failure can be reproduced.
    QRandomGenerator rng(1234);
    // Characters are drawn from the protocol's own syntax so random strings often get past the
    // first checks and reach deeper parsing.
    const QString alphabet = QStringLiteral("0123456-/,[]{}\":_placeholdernumtrue ");
    PacketDecoder decoder;
    for (int i = 0; i < 20000; ++i) {
        QString text;
        const int len = rng.bounded(1, 30);
        for (int j = 0; j < len; ++j)
            text += alphabet.at(rng.bounded(int(alphabet.size())));
        // About one frame in eight is sent as binary, reaching both the unannounced-binary path
        // and the attachment path after a random header.
        const PacketDecoder::Result r = rng.bounded(8) == 0 ? decoder.addBinary(text.toUtf8()) : decoder.addText(text);
        if (r.packet) {
            EXPECT_FALSE(encodePacket(*r.packet).text.isEmpty());
        }
    }
}

// What one packet may hold: all its attachments together, and its text,
// within the payload limit; the decoder's own count shows the bound holds
// after every frame, and a refusal leaves nothing behind.
TEST(PacketDecode, OnePacketStaysWithinThePayloadLimit)
{
    constexpr qint64 limit = 10000;
    // Builds a binary event header with n numbered placeholders; for n = 2 it gives
    // "52-[\"blobs\",{...0},{...1}]".
    const auto header = [](int n) {
        QStringList placeholders;
        for (int i = 0; i < n; ++i)
            placeholders << QStringLiteral("{\"_placeholder\":true,\"num\":%1}").arg(i);
        return QStringLiteral("5%1-[\"blobs\",%2]").arg(n).arg(placeholders.join(QLatin1Char(',')));
    };
    struct Case {
        const char* name;
        int frames;
        int frameSize;
        int refusedAt;   // index of the frame that breaks the limit; -1 when the packet fits
    };
    // 4 × 2500 is exactly 10000 and fits; 3 × 4000 reaches 12000 on the third frame (index 2); 200
    // × 100 reaches the limit after 100 frames, so index 100 is refused; empty frames add nothing.
    const Case cases[] = {
        {"fits exactly", 4, 2500, -1},
        {"one frame over by one byte", 1, 10001, 0},
        {"the sum goes over", 3, 4000, 2},
        {"many small frames", 200, 100, 100},
        {"empty frames", 5, 0, -1},
    };
    for (const ProtocolVersion version : {ProtocolVersion::V5, ProtocolVersion::V4}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            PacketDecoder decoder(version, 1000, limit);
            ASSERT_TRUE(decoder.addText(header(c.frames)).error.isEmpty());
            PacketDecoder::Result last;
            int i = 0;
            for (; i < c.frames; ++i) {
                last = decoder.addBinary(QByteArray(c.frameSize, 'b'));
                // Checked after every frame, including a refused one, so the frame that breaks the
                // limit must never be added to the count.
                EXPECT_LE(decoder.bufferedBytes(), limit);
                if (!last.error.isEmpty())
                    break;
            }
            if (c.refusedAt < 0) {
                ASSERT_TRUE(last.packet) << last.error.toStdString();
                EXPECT_EQ(last.packet->args().size(), c.frames);
            } else {
                EXPECT_EQ(i, c.refusedAt);
                EXPECT_TRUE(last.oversized);
                EXPECT_EQ(last.error, QStringLiteral("Attachments larger than the payload limit of 10000 bytes"));
                EXPECT_FALSE(last.packet);
            }
            // Whether the packet completed or was refused, nothing stays buffered and the decoder
            // is ready for new text.
            EXPECT_EQ(decoder.bufferedBytes(), 0);
            EXPECT_FALSE(decoder.waitingForAttachments());
        }
    }

    // Text: the limit counts UTF-8 bytes ("é" takes two).
    PacketDecoder decoder(ProtocolVersion::V5, 1000, 20);
    // Fourteen 'e' plus the four characters of 2[""] make 18 bytes, under the limit of 20.
    EXPECT_TRUE(decoder.addText(QStringLiteral("2[\"%1\"]").arg(QString(14, QLatin1Char('e')))).packet);
    // The same 18 characters with "é" take 32 UTF-8 bytes, so the packet is refused as oversized.
    const PacketDecoder::Result wide = decoder.addText(QStringLiteral("2[\"%1\"]").arg(QString(14, QChar(0xe9))));
    EXPECT_TRUE(wide.oversized);
    EXPECT_EQ(wide.error, QStringLiteral("Packet larger than the payload limit of 20 bytes"));
}

TEST(EngineFraming, TextAndBinary)
{
    // The leading digit becomes the Engine packet type; the rest is returned as raw bytes.
    const auto open = decodeEngineText(QStringLiteral("0{\"sid\":\"s\"}"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->type, EnginePacketType::Open);
    EXPECT_EQ(open->data, QByteArray("{\"sid\":\"s\"}"));
    EXPECT_FALSE(decodeEngineText(QStringLiteral("")));
    EXPECT_FALSE(decodeEngineText(QStringLiteral("8")));
    // Message packets get the prefix 4 in front of the socketio text.
    EXPECT_EQ(encodeEngineText(EnginePacketType::Message, QStringLiteral("2[\"a\"]")), QStringLiteral("42[\"a\"]"));

    // Engine.IO 3 carries the message type as a leading byte of binary frames.
    const QByteArray data("\x01\x02", 2);
    EXPECT_EQ(encodeEngineBinary(data, ProtocolVersion::V5), data);
    // Under V4 binary frames carry a leading byte 4; under V5 they pass through unchanged.
    EXPECT_EQ(encodeEngineBinary(data, ProtocolVersion::V4), QByteArray("\x04\x01\x02", 3));
    EXPECT_EQ(decodeEngineBinary(QByteArray("\x04\x01\x02", 3), ProtocolVersion::V4)->data, data);
    // A V4 binary frame whose leading byte is not 4, or one with no bytes at all, is refused.
    EXPECT_FALSE(decodeEngineBinary(QByteArray("\x02\x01", 2), ProtocolVersion::V4));
    EXPECT_FALSE(decodeEngineBinary(QByteArray(), ProtocolVersion::V4));
}

TEST(JsonValues, KindsSurviveARoundTrip)
{
    // 9007199254740991 is 2^53 − 1, the largest integer a double holds exactly; it must still come
    // back as LongLong with every digit.
    const QVariantList values{QStringLiteral("t"), qlonglong(9007199254740991LL), -2.75, false, nullValue(),
                              QVariantList{1, QStringLiteral("x")},
                              QVariantMap{{QStringLiteral("k"), QVariantMap{{QStringLiteral("n"), 0}}}}};
    // fromJson returns an empty optional when it cannot parse, so the ASSERT guards every later
    // access.
    const std::optional<QVariant> back = fromJson(toJson(values));
    ASSERT_TRUE(back);
    const QVariantList list = back->toList();
    ASSERT_EQ(list.size(), values.size());
    EXPECT_EQ(list[0].toString(), QStringLiteral("t"));
    EXPECT_EQ(list[1].metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(list[1].toLongLong(), 9007199254740991LL);
    EXPECT_EQ(list[2].toDouble(), -2.75);
    EXPECT_EQ(list[3].metaType().id(), QMetaType::Bool);
    EXPECT_EQ(list[4].metaType().id(), QMetaType::Nullptr);
    EXPECT_EQ(list[6].toMap().value(QStringLiteral("k")).toMap().value(QStringLiteral("n")).toLongLong(), 0);
}

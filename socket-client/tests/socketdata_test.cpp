/*
 * Checks the public behaviour of the sockvane value types and client. Response and
 * ResponseEventArgs keep what they are given. RemoteSocketData hands back each kind of value with
 * the Qt type it was built from. EventArgs::Empty yields one instance even when two threads ask
 * for it at once. The version symbols and event raw names hold fixed values, and
 * RemoteSocketClient refuses addresses it cannot parse.
 */
#include <gtest/gtest.h>

#include "sockvane/sockvane.h"

#include <QSet>

#include <cstring>
#include <future>

using namespace sockvane;

TEST(Response, KeepsWhatItWasGivenAndANullNameBecomesEmpty)
{
    Response named(QVariantList{1, QStringLiteral("a")}, QStringLiteral("update"));
    EXPECT_EQ(named.eventName(), QStringLiteral("update"));
    EXPECT_EQ(named.data(), (QVariantList{1, QStringLiteral("a")}));

    // The constructor turns a null name into an empty one, while setEventName below keeps a null
    // string null, so the two paths differ on null.
    Response unnamed(std::nullopt, QString());
    EXPECT_FALSE(unnamed.eventName().isNull());
    EXPECT_TRUE(unnamed.eventName().isEmpty());
    EXPECT_FALSE(unnamed.data().has_value());
    unnamed.setEventName(QString());
    EXPECT_TRUE(unnamed.eventName().isNull());

    // ResponseEventArgs holds its Response by shared pointer and accepts a null one through
    // setResponse.
    ResponseEventArgs args(std::make_shared<Response>(std::nullopt, QStringLiteral("x")));
    EXPECT_EQ(args.response()->eventName(), QStringLiteral("x"));
    args.setResponse(nullptr);
    EXPECT_EQ(args.response(), nullptr);
}

TEST(RemoteSocketData, EachKindComesOutAsItWentIn)
{
    // Each row pairs a constructed value with the metatype id and QVariant that
    // socketRepresentation must give back.
    struct Row {
        const char* name;
        RemoteSocketData data;
        int type;
        QVariant value;
    };
    // The rows cover boundary kinds: 1 << 40 needs more than 32 bits and must stay LongLong, and
    // an empty QByteArray must still report QByteArray.
    const Row rows[] = {
        {"array", RemoteSocketData(QVariantList{1, QStringLiteral("b")}), QMetaType::QVariantList,
         QVariantList{1, QStringLiteral("b")}},
        {"bool 2 is true", RemoteSocketData(bool(2)), QMetaType::Bool, true},
        {"bool NO is false, not 0", RemoteSocketData(false), QMetaType::Bool, false},
        {"dictionary", RemoteSocketData(QVariantMap{{QStringLiteral("k"), 1}}), QMetaType::QVariantMap,
         QVariantMap{{QStringLiteral("k"), 1}}},
        {"text", RemoteSocketData(QStringLiteral("hi")), QMetaType::QString, QStringLiteral("hi")},
        {"literal text", RemoteSocketData("hi"), QMetaType::QString, QStringLiteral("hi")},
        {"double", RemoteSocketData(2.5), QMetaType::Double, 2.5},
        {"int 0 is 0, not false", RemoteSocketData(qint64(0)), QMetaType::LongLong, qlonglong(0)},
        {"large int", RemoteSocketData(qint64(1) << 40), QMetaType::LongLong, qlonglong(1) << 40},
        {"empty data stays binary", RemoteSocketData(QByteArray()), QMetaType::QByteArray, QByteArray()},
    };
    for (const Row& row : rows) {
        // Names the row in any failure message, since all rows share one test.
        SCOPED_TRACE(row.name);
        const QVariant out = row.data.socketRepresentation();
        // The type id is checked on its own, so a value with the right content but the wrong kind,
        // such as 0 stored as Bool, still fails.
        EXPECT_EQ(out.metaType().id(), row.type);
        EXPECT_EQ(out, row.value);
    }
}

TEST(EventArgs, EmptyIsOneSharedInstanceAlsoUnderConcurrentFirstUse)
{
    // std::launch::async puts each call on its own thread, so both can reach the first use
    // together; equal raw pointers show a single instance.
    auto first = std::async(std::launch::async, [] { return EventArgs::Empty().get(); });
    auto second = std::async(std::launch::async, [] { return EventArgs::Empty().get(); });
    EventArgs* a = first.get();
    EXPECT_EQ(a, second.get());
    EXPECT_EQ(a, EventArgs::Empty().get());
}

TEST(Version, SymbolsAreExported)
{
    EXPECT_EQ(SockvaneVersionNumber, 1.0);
    // The cast lets EXPECT_STREQ compare the symbol as a C string.
    EXPECT_STREQ(reinterpret_cast<const char*>(SockvaneVersionString), "@(#)PROGRAM:Sockvane  PROJECT:Sockvane-1\n");
}

TEST(RemoteSocketClientEvent, RawValues)
{
    const QStringList expected{QStringLiteral("connect"), QStringLiteral("connectionFailed"), QStringLiteral("disconnect"),
                               QStringLiteral("emitComplete"), QStringLiteral("error"), QStringLiteral("ping"),
                               QStringLiteral("pong"), QStringLiteral("received"), QStringLiteral("reconnectAttempt"),
                               QStringLiteral("reconnectFailed")};
    // RemoteSocketClientEvent(i) maps indexes 0 to 9 onto the enumerators, so this list must
    // follow their declaration order.
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rawValue(RemoteSocketClientEvent(i)), expected[i]);
}

TEST(RemoteSocketClient, AddressThatIsNotAUrlIsRefused)
{
    EXPECT_EQ(RemoteSocketClient::initWithAddress(QStringLiteral("not a url"), {}), nullptr);
    // An unclosed IPv6 bracket is refused just like plain text.
    EXPECT_EQ(RemoteSocketClient::initWithAddress(QStringLiteral("http://[::1"), {}), nullptr);
    // Only construction is checked here; the test reads initial state and never connects.
    const auto client = RemoteSocketClient::initWithAddress(QStringLiteral("http://127.0.0.1:9"), {});
    ASSERT_NE(client, nullptr);
    EXPECT_TRUE(client->NotConnected());
    EXPECT_FALSE(client->firstConnection());
    EXPECT_EQ(client->noAck(), QStringLiteral("NO ACK"));
    EXPECT_EQ(client->SucceededKey(), QStringLiteral("succeeded"));
    EXPECT_EQ(client->CancelledKey(), QStringLiteral("cancelled"));
    EXPECT_EQ(client->ErrorKey(), QStringLiteral("error"));
    // Reconnecting is on by default, and the setter turns it off.
    EXPECT_TRUE(client->reconnects());
    client->setReconnects(false);
    EXPECT_FALSE(client->reconnects());
    EXPECT_FALSE(client->OnConnected());
}

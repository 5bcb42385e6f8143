/*
 * Unit tests of the reconnection back-off and of the option parser. The back-off doubles from its
 * first delay up to a ceiling, restarts on reset and spreads each delay by a jitter factor drawn
 * from an injected source. The parser reads typed keys, keeps defaults for values of the wrong
 * type and reports keys it does not know.
 */
#include <gtest/gtest.h>

#include "socketio/backoff.h"
#include "socketio/options.h"

using namespace socketio;

TEST(Backoff, DoublesUpToTheCeilingAndResets)
{
    Backoff b(100, 1000, 0.0);
    EXPECT_EQ(b.next(), 100);
    EXPECT_EQ(b.next(), 200);
    EXPECT_EQ(b.next(), 400);
    EXPECT_EQ(b.next(), 800);
    EXPECT_EQ(b.next(), 1000);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(b.next(), 1000);   // no overflow after many attempts
    // The five calls above plus the hundred in the loop.
    EXPECT_EQ(b.attempts(), 105);
    b.reset();
    EXPECT_EQ(b.next(), 100);
}

TEST(Backoff, JitterStaysWithinItsBand)
{
    double r = 0.0;
    Backoff b(1000, 10000, 0.5, [&] { return r; });
    EXPECT_EQ(b.next(), 500);    // lowest draw: half below
    r = 0.999999;
    EXPECT_NEAR(b.next(), 3000, 1);   // 2000, highest draw: half above
    b.reset();
    r = 0.5;
    // A draw of 0.5 leaves the base delay unchanged, so the first delay after reset is exactly
    // 1000.
    EXPECT_EQ(b.next(), 1000);
}

TEST(ClientOptions, ReadsKnownKeysAndIgnoresWrongTypes)
{
    QStringList unknown;
    const ClientOptions o = ClientOptions::fromMap(
        {{QStringLiteral("path"), QStringLiteral("custom")},
         {QStringLiteral("reconnects"), false},
         {QStringLiteral("reconnectAttempts"), 3},
         {QStringLiteral("reconnectWait"), 50},
         {QStringLiteral("reconnectWaitMax"), 10},
         {QStringLiteral("forceNew"), QStringLiteral("yes")},   // not a bool: default kept
         {QStringLiteral("version"), 4},
         {QStringLiteral("extraHeaders"), QVariantMap{{QStringLiteral("X-Token"), QStringLiteral("t")}}},
         {QStringLiteral("colour"), QStringLiteral("red")}},
        &unknown);
    // A bare path gains a slash on each side.
    EXPECT_EQ(o.path, QStringLiteral("/custom/"));
    EXPECT_FALSE(o.reconnects);
    EXPECT_EQ(o.reconnectAttempts, 3);
    EXPECT_EQ(o.reconnectWaitMs, 50);
    EXPECT_EQ(o.reconnectWaitMaxMs, 50);   // never below the first delay
    EXPECT_FALSE(o.forceNew);
    EXPECT_EQ(o.version, ProtocolVersion::V4);
    EXPECT_EQ(o.extraHeaders.value(QStringLiteral("X-Token")), QStringLiteral("t"));
    EXPECT_EQ(unknown, QStringList{QStringLiteral("colour")});
}

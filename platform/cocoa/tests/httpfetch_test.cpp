#include <gtest/gtest.h>

#include "cocoa/httpfetch.h"

#include "localhttpserver.h"
#include "testsupport.h"
#include "waituntil.h"

#include <QElapsedTimer>
#include <QThread>

#include <semaphore>
#include <string_view>

namespace {

// Fetches and waits as the SDK does: the calling (main) thread blocks.
// The wait is bounded here only so that a loader that never answers fails
// the test instead of hanging it: far past the time-out, so that a loaded
// machine never reaches it.
// Waits for the completion until `bound` (by default well past the time-out).
cocoa::HttpResponse fetchAndWait(const QUrl& url, int timeoutMs, qint64 maxBytes = cocoa::kHttpMaxAnswerBytes,
                                 std::chrono::milliseconds bound = {})
{
    auto done = std::make_shared<std::binary_semaphore>(0);
    auto result = std::make_shared<cocoa::HttpResponse>();
    const cocoa::HttpFetch fetch = cocoa::fetchUrl(
        url, timeoutMs,
        [done, result](const cocoa::HttpResponse& response) {
            *result = response;
            done->release();
        },
        maxBytes);
    if (bound.count() <= 0)
        bound = std::chrono::milliseconds(timeoutMs) + std::chrono::seconds(30);
    if (!done->try_acquire_for(bound)) {
        ADD_FAILURE() << "no completion";
        fetch.cancel();
        return {};
    }
    return *result;
}

TEST(HttpFetch, AnswersAndFailures)
{
    testsupport::LocalHttpServer server;
    server.setAnswer(QStringLiteral("/good.json"), {200, "{\"a\":1}", 0});
    server.setAnswer(QStringLiteral("/fail"), {500, "oops", 0});

    struct Case {
        const char* name;
        QUrl url;
        int status;
        QByteArray body;
        bool errorText;
    };
    const Case cases[] = {
        {"good", server.url(QStringLiteral("/good.json")), 200, "{\"a\":1}", false},
        {"404", server.url(QStringLiteral("/missing")), 404, "{\"error\":\"not found\"}", true},
        {"500", server.url(QStringLiteral("/fail")), 500, "oops", true},
        {"refused", QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(testsupport::LocalHttpServer::refusedPort())), 0, {}, true},
        {"empty address", QUrl(), 0, {}, true},
        {"file scheme", QUrl(QStringLiteral("file:///etc/hostname")), 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cocoa::HttpResponse response = fetchAndWait(c.url, 5000);
        EXPECT_EQ(response.statusCode, c.status);
        EXPECT_EQ(response.body, c.body);
        EXPECT_EQ(!response.errorText.isEmpty(), c.errorText) << response.errorText.toStdString();
        EXPECT_EQ(response.succeeded(), c.status == 200);
    }
}

TEST(HttpFetch, ASilentServerEndsAtTheTimeout)
{
    testsupport::LocalHttpServer server;
    // Ended by the time-out, not by the answer, however slowly the test runs.
    server.setAnswer(QStringLiteral("/slow"), {200, "{}", 120000});
    const cocoa::HttpResponse response = fetchAndWait(server.url(QStringLiteral("/slow")), 300);
    EXPECT_FALSE(response.answered());
    EXPECT_TRUE(response.errorText.contains(QLatin1String("within 300 ms"))) << response.errorText.toStdString();
}

// An answer that never ends is refused at the cap, whatever its headers say,
// and its connection closed; the loader holds no more than the cap meanwhile.
TEST(HttpFetch, AnswersPastTheCapAreRefusedAtOnce)
{
    testsupport::LocalHttpServer server;
    auto endless = testsupport::LocalHttpServer::Answer::endless("{\"a\":\"");
    server.setAnswer(QStringLiteral("/endless"), endless);
    endless.announcedLength = 10LL * 1024 * 1024 * 1024;
    server.setAnswer(QStringLiteral("/announced"), endless);

    int streams = 0;
    for (const char* path : {"/endless", "/announced"}) {
        SCOPED_TRACE(path);
        cocoa::resetHttpLoaderPeak();
        // Refused at once: the cap ends the fetch, not its time-out (whose
        // error would say so, and which lies far beyond the wait), after no
        // more than the cap was read.
        const cocoa::HttpResponse response = fetchAndWait(server.url(QLatin1String(path)), 600000,
                                                          cocoa::kHttpMaxAnswerBytes, std::chrono::minutes(1));
        EXPECT_FALSE(response.answered());
        EXPECT_TRUE(response.body.isEmpty());
        EXPECT_TRUE(response.errorText.contains(QLatin1String("larger than 1048576 bytes")))
            << response.errorText.toStdString();
        EXPECT_LE(cocoa::httpLoaderBytes().peak, cocoa::kHttpMaxAnswerBytes);
        // Without a length the answer is read up to the cap; with one
        // past it, nothing of the body is taken.
        if (std::string_view(path) == "/endless")
            EXPECT_GT(cocoa::httpLoaderBytes().peak, cocoa::kHttpMaxAnswerBytes / 2);
        else
            EXPECT_LT(cocoa::httpLoaderBytes().peak, 1024);
        EXPECT_EQ(cocoa::httpLoaderBytes().held, 0);
        EXPECT_TRUE(server.waitForStreamsClosedByPeer(++streams));
    }
}

TEST(HttpFetch, AnAnswerOfExactlyTheCapIsKept)
{
    testsupport::LocalHttpServer server;
    server.setAnswer(QStringLiteral("/at"), {200, QByteArray(1000, 'a'), 0});
    server.setAnswer(QStringLiteral("/past"), {200, QByteArray(1001, 'a'), 0});
    const cocoa::HttpResponse at = fetchAndWait(server.url(QStringLiteral("/at")), 5000, 1000);
    EXPECT_TRUE(at.succeeded()) << at.errorText.toStdString();
    EXPECT_EQ(at.body.size(), 1000);
    const cocoa::HttpResponse past = fetchAndWait(server.url(QStringLiteral("/past")), 5000, 1000);
    EXPECT_FALSE(past.answered());
    EXPECT_TRUE(past.errorText.contains(QLatin1String("larger than 1000 bytes"))) << past.errorText.toStdString();
    EXPECT_EQ(cocoa::httpLoaderBytes().held, 0);
}

// The time-out is a deadline for the whole answer: a server that keeps
// sending a byte now and then does not hold the caller past it, and its
// connection is closed.
TEST(HttpFetch, ADrippingAnswerEndsAtTheDeadline)
{
    testsupport::LocalHttpServer server;
    server.setAnswer(QStringLiteral("/drip"), testsupport::LocalHttpServer::Answer::dripping("{", 100));
    // Slow but whole within the deadline: still an answer.
    server.setAnswer(QStringLiteral("/slow"), {200, "{}", 300});

    // The drip never ends: only the deadline can end this fetch (a deadline
    // pushed back by each byte would leave it running past the wait's bound).
    QElapsedTimer timer;
    timer.start();
    const cocoa::HttpResponse response = fetchAndWait(server.url(QStringLiteral("/drip")), 800);
    EXPECT_GE(timer.elapsed(), 700) << "not before the deadline";
    EXPECT_FALSE(response.answered()) << "cut, not completed";
    EXPECT_TRUE(response.errorText.contains(QLatin1String("within 800 ms"))) << response.errorText.toStdString();
    EXPECT_TRUE(server.waitForStreamsClosedByPeer(1)) << "the loader closed the connection while the server sent";

    const cocoa::HttpResponse slow = fetchAndWait(server.url(QStringLiteral("/slow")), 2000);
    EXPECT_TRUE(slow.succeeded()) << slow.errorText.toStdString();
    EXPECT_EQ(slow.body, "{}");
}

// The application ends while a completion running on the loader fetches
// again or cancels another fetch: the end waits for the loader, which must
// not wait for the end in turn. Each case runs in a process of its own,
// killed if it has not ended well after its second of calls.
TEST(HttpFetch, TheApplicationEndsWhileACompletionFetchesOrCancels)
{
    for (const char* mode : {"retry", "cancel"}) {
        SCOPED_TRACE(mode);
        const testsupport::ProcessResult result = testsupport::runProcess(
            QStringLiteral(HTTPFETCH_PROBE_PATH), {QString::fromLatin1(mode)}, QProcessEnvironment::systemEnvironment(), 30000);
        ASSERT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut) << "the application's end hung";
        EXPECT_EQ(result.exitCode, 0) << result.err.constData();
        ASSERT_TRUE(result.out.startsWith("ended after ")) << result.out.constData();
        // The calls were made while the application ended (its end waits
        // for the completion that makes them).
        EXPECT_GT(result.out.mid(12).split(' ').first().toInt(), 0) << result.out.constData();
    }
}

// A caller that stops waiting cancels: the transfer ends at once, the
// completion still runs (once), and the connection is closed.
TEST(HttpFetch, CancelEndsTheTransfer)
{
    testsupport::LocalHttpServer server;
    server.setAnswer(QStringLiteral("/drip"), testsupport::LocalHttpServer::Answer::dripping("{", 50));

    auto done = std::make_shared<std::counting_semaphore<2>>(0);
    auto result = std::make_shared<cocoa::HttpResponse>();
    // A time-out far beyond the wait below: only the cancel can end the
    // transfer within it.
    const cocoa::HttpFetch fetch = cocoa::fetchUrl(server.url(QStringLiteral("/drip")), 600000,
                                                   [done, result](const cocoa::HttpResponse& response) {
                                                       *result = response;
                                                       done->release();
                                                   });
    // Cancelled while the answer drips, long before the time-out: the
    // completion says it was cancelled.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requestedPaths().contains(QStringLiteral("/drip")); }));
    fetch.cancel();
    ASSERT_TRUE(done->try_acquire_for(std::chrono::minutes(1)));
    EXPECT_FALSE(result->answered());
    EXPECT_TRUE(result->errorText.contains(QLatin1String("cancelled"))) << result->errorText.toStdString();
    EXPECT_TRUE(server.waitForStreamsClosedByPeer(1));
    fetch.cancel(); // after the end: nothing more happens
    EXPECT_FALSE(done->try_acquire_for(std::chrono::milliseconds(200)));
}

} // namespace

#include "cocoa/httpfetch.h"

#include "localhttpserver.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <semaphore>

namespace {

// Fetches and waits as the SDK does: the calling (main) thread blocks.
cocoa::HttpResponse fetchAndWait(const QUrl& url, int timeoutMs)
{
    std::binary_semaphore done(0);
    cocoa::HttpResponse result;
    cocoa::fetchUrl(url, timeoutMs, [&](const cocoa::HttpResponse& response) {
        result = response;
        done.release();
    });
    EXPECT_TRUE(done.try_acquire_for(std::chrono::seconds(20)));
    return result;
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
    server.setAnswer(QStringLiteral("/slow"), {200, "{}", 5000});
    QElapsedTimer timer;
    timer.start();
    const cocoa::HttpResponse response = fetchAndWait(server.url(QStringLiteral("/slow")), 300);
    EXPECT_FALSE(response.answered());
    EXPECT_FALSE(response.errorText.isEmpty());
    EXPECT_LT(timer.elapsed(), 4000);
}

} // namespace

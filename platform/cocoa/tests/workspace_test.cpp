/*
 * Tests cocoa::openUrl's scheme filter and the cocoa::ReviewRequest singleton. A UrlRecorder
 * registered for five schemes catches every address passed on to the desktop, and no browser
 * opens. Because every scheme has a handler, a refused address shows openUrl's own filtering, not
 * a missing handler.
 */
#include <gtest/gtest.h>

#include "cocoa/workspace.h"

#include "urlrecorder.h"

#include <QSignalSpy>

namespace {

TEST(Workspace, OpensOnlyWebAndAppStoreAddresses)
{
    testsupport::UrlRecorder recorder({QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("itms-apps"),
                                       QStringLiteral("file"), QStringLiteral("mailto")});

    EXPECT_TRUE(cocoa::openUrl(QUrl(QStringLiteral("https://example.com/page"))));
    EXPECT_TRUE(cocoa::openUrl(QUrl(QStringLiteral("http://example.com/"))));
    EXPECT_TRUE(cocoa::openUrl(QUrl(QStringLiteral("itms-apps://apps.apple.com/app/id12345?action=write-review"))));
    EXPECT_FALSE(cocoa::openUrl(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(cocoa::openUrl(QUrl(QStringLiteral("mailto:someone@example.com"))));
    EXPECT_FALSE(cocoa::openUrl(QUrl()));
    // Only the https, http and itms-apps calls reach the recorder, in call order, with the query
    // string intact.
    ASSERT_EQ(recorder.opened.size(), 3);
    EXPECT_EQ(recorder.opened[2].toString(), QStringLiteral("itms-apps://apps.apple.com/app/id12345?action=write-review"));
}

TEST(Workspace, ReviewRequestIsRecordedAndAnnounced)
{
    cocoa::ReviewRequest* review = cocoa::ReviewRequest::instance();
    QSignalSpy spy(review, &cocoa::ReviewRequest::requested);
    // The singleton keeps its count across tests, so the check is relative to the value before
    // this request.
    const int before = review->requestCount();
    review->request();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(review->requestCount(), before + 1);
    EXPECT_TRUE(review->lastRequested().isValid());
    review->setWindowShown(true);
    EXPECT_TRUE(review->isWindowShown());
    // Reset so later tests start with no window shown.
    review->setWindowShown(false);
}

} // namespace

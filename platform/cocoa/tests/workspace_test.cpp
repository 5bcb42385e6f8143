#include "cocoa/workspace.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Takes the URLs the desktop would open, so no browser starts.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

TEST(Workspace, OpensOnlyWebAndAppStoreAddresses)
{
    UrlRecorder recorder;
    const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("itms-apps"),
                                 QStringLiteral("file"), QStringLiteral("mailto")};
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");

    EXPECT_TRUE(cocoa::openUrl(QUrl(QStringLiteral("https://example.com/page"))));
    EXPECT_TRUE(cocoa::openUrl(QUrl(QStringLiteral("http://example.com/"))));
    EXPECT_TRUE(cocoa::openUrl(QUrl(QStringLiteral("itms-apps://apps.apple.com/app/id12345?action=write-review"))));
    EXPECT_FALSE(cocoa::openUrl(QUrl(QStringLiteral("file:///etc/passwd"))));
    EXPECT_FALSE(cocoa::openUrl(QUrl(QStringLiteral("mailto:someone@example.com"))));
    EXPECT_FALSE(cocoa::openUrl(QUrl()));
    ASSERT_EQ(recorder.opened.size(), 3);
    EXPECT_EQ(recorder.opened[2].toString(), QStringLiteral("itms-apps://apps.apple.com/app/id12345?action=write-review"));

    for (const QString& scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

TEST(Workspace, ReviewRequestIsRecordedAndAnnounced)
{
    cocoa::ReviewRequest* review = cocoa::ReviewRequest::instance();
    QSignalSpy spy(review, &cocoa::ReviewRequest::requested);
    const int before = review->requestCount();
    review->request();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(review->requestCount(), before + 1);
    EXPECT_TRUE(review->lastRequested().isValid());
    review->setWindowShown(true);
    EXPECT_TRUE(review->isWindowShown());
    review->setWindowShown(false);
}

} // namespace

#include "workspace_test.moc"

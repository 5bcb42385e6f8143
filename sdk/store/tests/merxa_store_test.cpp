// The store library through its C entry points, as the facade and the page
// bridge call it: a scripted web dialog, preferences in a temporary folder,
// settings served by a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include "MerxaStore.h"

#include "MXSRatingSettings.h"
#include "StoreTesting.h"
#include "fakewebdialog.h"
#include "localhttpserver.h"
#include "urlrecorder.h"

#include <cocoa/preferences.h>
#include <cocoa/workspace.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

using merxa::store::FakeWebDialog;
using merxa::store::MXSRatingSettings;
using testsupport::LocalHttpServer;

namespace {

// Copies at most MERXA_CONFIG_TEXT_SIZE - 1 bytes of the UTF-8 text and never writes the slot's
// last byte, so a slot zeroed beforehand stays terminated even when the text is cut.
void copySlot(char* slot, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::strncpy(slot, bytes.constData(), MERXA_CONFIG_TEXT_SIZE - 1);
}

// Puts the initial count in as a JSON number and the recurring count as a JSON string.
// settingsDocument(2, 3) gives
// {"Ratings":{"InitialFeatureUsage":2,"RecurringFeatureUsage":"3"},"Other":[1,2]}, and the tests
// show the store reads both counts.
QByteArray settingsDocument(int initial, int recurring, const char* appStoreId = nullptr)
{
    QByteArray doc = "{\"Ratings\":{\"InitialFeatureUsage\":" + QByteArray::number(initial)
        + ",\"RecurringFeatureUsage\":\"" + QByteArray::number(recurring) + "\"}";
    // AppStoreID is added only when given, and always as a string, ahead of the unknown key Other.
    if (appStoreId)
        doc += ",\"AppStoreID\":\"" + QByteArray(appStoreId) + "\"";
    return doc + ",\"Other\":[1,2]}";
}

// Each test starts with preferences in a fresh temporary folder, requests kept on loopback with a
// 3-second time-out, the fake dialog installed, and the store initialised once, which counts one
// launch.
class MerxaStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prefsFolder.isValid());
        // Preferences, request limits and the dialog are set before MerxaStore_Init, so Init's
        // launch count and its size request already use them.
        cocoa::Preferences::setFolder(prefsFolder.path());
        cocoa::Preferences::setCurrentApplicationId(QStringLiteral("merxa.store.test"));
        merxa::store::testing::setLoopbackOnly(true);
        merxa::store::testing::setRequestTimeoutMs(3000);
        merxa::store::installWebDialog(dialog);

        // The height comes as a string and the survey height is absent, which gives the 500, 400,
        // 700, 0 expected after Init.
        server.setAnswer(QStringLiteral("/sizes.json"),
                         {200, "{\"RatingMacDialogWidth\":500,\"RatingMacDialogHeight\":\"400\",\"RatingMacDialogSurveyWidth\":700}"});
        // Zeroing the whole record keeps every slot terminated, since copySlot never writes a
        // slot's last byte.
        std::memset(&config, 0, sizeof config);
        std::strcpy(config.language, "en");
        copySlot(config.WebUrl, QStringLiteral("https://web.example.com/root"));
        copySlot(config.WorkflowsUrl, QStringLiteral("https://flows.example.com/reviews"));
        // ConfigUrl points at /settings.json, which each test answers for itself; LocalizationUrl
        // serves the dialog sizes.
        copySlot(config.ConfigUrl, server.url(QStringLiteral("/settings.json")).toString());
        copySlot(config.LocalizationUrl, server.url(QStringLiteral("/sizes.json")).toString());
        copySlot(config.Debug, QStringLiteral("1"));
        config.major = 23;
        config.minor = 1;
        ASSERT_EQ(MerxaStore_Init(&config), 0);
    }

    // Leaves the process as the test found it: no review request waiting,
    // the shared settings holder at its first values, the defaults restored.
    void TearDown() override
    {
        // Uninit comes first, so queued review requests are cancelled before the shared state
        // under them is reset.
        MerxaStore_Uninit();
        server.setAnswer(QStringLiteral("/empty.json"), {200, "{}"});
        // The settings holder is shared by the whole process and outlives the fixture. Both
        // requests get an empty object, so the next test does not inherit this test's counts or
        // id.
        MXSRatingSettings& settings = MXSRatingSettings::sharedInstance();
        settings.requestRatingsSettings(server.url(QStringLiteral("/empty.json")).toString());
        settings.requestRatingsDialogInfo(server.url(QStringLiteral("/empty.json")).toString());
        cocoa::ReviewRequest::instance()->setWindowShown(false);
        // Installing null also marks the dialog as created, so a later webDialog() returns null
        // instead of building the default.
        merxa::store::installWebDialog(nullptr);
        merxa::store::testing::setRequestTimeoutMs(30000);
        merxa::store::testing::setLoopbackOnly(false);
        cocoa::Preferences::setFolder({});
        cocoa::Preferences::setCurrentApplicationId({});
    }

    // Counts `uses` uses and gives the use numbers at which the rating page showed.
    QList<int> countUses(int uses)
    {
        // A use counts as shown only when it added a load, and that load must be the rating page
        // for intro in the configured language.
        QList<int> shownAt;
        for (int use = 1; use <= uses; ++use) {
            const qsizetype before = dialog->loads.size();
            // Each call is one use: it fetches the settings, may bump the stored usage counter,
            // and may open the rating page.
            MerxaStore_InvokeProductReviewPre(nullptr);
            if (dialog->loads.size() > before) {
                EXPECT_EQ(dialog->loads.last(), QStringLiteral("rating:intro/en.html"));
                shownAt << use;
            }
        }
        return shownAt;
    }

    // Reads the stored usage count straight from the preferences, not through the store.
    qlonglong counter() const { return cocoa::Preferences().integerValue(QStringLiteral("usagecounter")); }

    QTemporaryDir prefsFolder;
    LocalHttpServer server;
    // Shared so the test keeps its own handle on the fake after installWebDialog takes its copy.
    std::shared_ptr<FakeWebDialog> dialog = std::make_shared<FakeWebDialog>();
    MerxaConfig config {};
};

TEST_F(MerxaStoreTest, InitGivesTheDialogItsRootsAndFetchedSizes)
{
    EXPECT_EQ(dialog->rootUrl, QStringLiteral("https://web.example.com/root"));
    EXPECT_EQ(dialog->workflowsUrl, QStringLiteral("https://flows.example.com/reviews"));
    EXPECT_EQ(dialog->debug, QStringLiteral("1"));
    // Width 500 and height "400" fill the first two slots and survey width 700 the third; the
    // absent survey height is 0.
    EXPECT_EQ(std::vector<int>(dialog->sizes, dialog->sizes + 4), (std::vector<int>{500, 400, 700, 0}));
    EXPECT_EQ(cocoa::Preferences().integerValue(QStringLiteral("TotalLaunchCount")), 1);

    // Sizes that do not arrive as a good document are all 0 (the dialog's defaults).
    const std::pair<const char*, LocalHttpServer::Answer> bad[] = {
        {"malformed", {200, "{\"RatingMacDialogWidth\":", 0}},
        {"not an object", {200, "[500, 400]", 0}},
        {"wrong type", {200, "{\"RatingMacDialogWidth\":true,\"RatingMacDialogHeight\":400}", 0}},
        {"404", {404, "{\"RatingMacDialogWidth\":500}", 0}},
    };
    // Each Init fetches the sizes again and counts another launch.
    for (const auto& [name, answer] : bad) {
        SCOPED_TRACE(name);
        server.setAnswer(QStringLiteral("/sizes.json"), answer);
        ASSERT_EQ(MerxaStore_Init(&config), 0);
        EXPECT_EQ(std::vector<int>(dialog->sizes, dialog->sizes + 4), (std::vector<int>{0, 0, 0, 0}));
    }
    // One launch from SetUp plus one for each of the four bad answers: 1 + 4 = 5.
    EXPECT_EQ(cocoa::Preferences().integerValue(QStringLiteral("TotalLaunchCount")), 5);
    // A null configuration is refused with -1.
    EXPECT_EQ(MerxaStore_Init(nullptr), -1);
}

TEST_F(MerxaStoreTest, PageFunctionsMapTheModalEnd)
{
    // The modal end maps to a result: 1 gives 0, 0 (the page's CloseWindow) gives 1, -1001 (a
    // failed navigation) gives 2, and any other code gives -1.
    const std::pair<long, int> codes[] = {{1, 0}, {0, 1}, {-1001, 2}, {7, -1}, {-1, -1}};
    for (const auto& [code, result] : codes) {
        SCOPED_TRACE(code);
        dialog->closeCode = code;
        EXPECT_EQ(MerxaStore_ShowPage(nullptr, "p"), result);
        // Pages load as <path>/<language>.html, through navigateToPage for ShowPage and
        // NavigateToPageForRating for ShowRatingPage.
        EXPECT_EQ(dialog->loads.last(), QStringLiteral("page:p/en.html"));
        EXPECT_EQ(MerxaStore_ShowRatingPage(nullptr, "survey"), result);
        EXPECT_EQ(dialog->loads.last(), QStringLiteral("rating:survey/en.html"));
    }

    // After Uninit there is no configuration, so both calls return -1 without a modal run.
    MerxaStore_Uninit();
    const int runs = dialog->modalRuns;
    EXPECT_EQ(MerxaStore_ShowPage(nullptr, "x"), -1);
    EXPECT_EQ(MerxaStore_ShowRatingPage(nullptr, "intro"), -1);
    EXPECT_EQ(dialog->modalRuns, runs) << "nothing is shown without a configuration";
}

TEST_F(MerxaStoreTest, RatingPageShowsAtTheThresholdThenEveryRecurringUse)
{
    server.setAnswer(QStringLiteral("/settings.json"), {200, settingsDocument(2, 3)});
    // With initial 2 and recurring 3, the page shows at use 2 and then every third use after it:
    // 2, 5, 8.
    EXPECT_EQ(countUses(9), (QList<int>{2, 5, 8}));
    EXPECT_EQ(counter(), 9);
    // The stored version is major.minor, 23.1 from the fixture.
    EXPECT_EQ(cocoa::Preferences().value(QStringLiteral("version")), QVariant(QStringLiteral("23.1")));

    // Without an answer the last good counts stay: uses 10 to 12 keep the
    // schedule (11).
    copySlot(config.ConfigUrl, QStringLiteral("http://127.0.0.1:%1/settings.json").arg(LocalHttpServer::refusedPort()));
    // countUses numbers its uses from 1, so 2 here is use 11 overall.
    EXPECT_EQ(countUses(3), (QList<int>{2}));
    // Each use fetches the settings again, so changing the address or the answer between calls
    // takes effect at once.
    copySlot(config.ConfigUrl, server.url(QStringLiteral("/settings.json")).toString());
    // An answer that is not good settings means a broken service: no prompt
    // at uses 13 to 18, where 14 and 17 were due.
    server.setAnswer(QStringLiteral("/settings.json"), {404, settingsDocument(2, 3)});
    // Here the server did answer, unlike the refused port, so the counts do not carry over.
    EXPECT_EQ(countUses(3), QList<int>());
    server.setAnswer(QStringLiteral("/settings.json"), {200, "{\"Ratings\":{\"InitialFeatureUsage\":1,"});
    EXPECT_EQ(countUses(3), QList<int>());
    // Uses are counted even while nothing shows: 9 + 3 + 3 + 3 = 18.
    EXPECT_EQ(counter(), 18);

    // Without recurring uses only the threshold use shows it.
    cocoa::Preferences().remove(QStringLiteral("version"));
    // With the stored version removed, the next use restarts the count. With initial 1 and
    // recurring 0, the page shows at the first use and never again.
    server.setAnswer(QStringLiteral("/settings.json"), {200, settingsDocument(1, 0)});
    EXPECT_EQ(countUses(5), (QList<int>{1}));
}

TEST_F(MerxaStoreTest, NoAnswerKeepsTheLastGoodCountsABadAnswerClearsThem)
{
    MXSRatingSettings& settings = MXSRatingSettings::sharedInstance();
    server.setAnswer(QStringLiteral("/settings.json"), {200, settingsDocument(2, 3, "12345")});
    // A 300 ms time-out against an answer delayed by 3000 ms makes /slow.json a case with no
    // answer.
    merxa::store::testing::setRequestTimeoutMs(300);
    server.setAnswer(QStringLiteral("/slow.json"), {200, settingsDocument(9, 9), 3000});
    server.setAnswer(QStringLiteral("/malformed.json"), {200, "{\"Ratings\": {", 0});
    server.setAnswer(QStringLiteral("/array.json"), {200, "[1,2,3]", 0});
    server.setAnswer(QStringLiteral("/ratings-text.json"), {200, "{\"Ratings\":\"often\",\"AppStoreID\":\"1\"}", 0});
    server.setAnswer(QStringLiteral("/count-bool.json"), {200, "{\"Ratings\":{\"InitialFeatureUsage\":true}}", 0});
    server.setAnswer(QStringLiteral("/id-number.json"), {200, "{\"AppStoreID\":12,\"Ratings\":{}}", 0});
    server.setAnswer(QStringLiteral("/no-keys.json"), {200, "{\"Other\":1}", 0});
    const auto at = [&](const char* path) { return server.url(QLatin1String(path)).toString(); };
    struct Case {
        QString address;
        bool answered;   // the server answered: the counts follow that answer
    };
    // A refused port, an empty address, an address that is not a URL and a time-out get no answer.
    // A path the server has no answer for, and each document that is not good settings (including
    // one with no known key), count as answered.
    const Case cases[] = {
        {QStringLiteral("http://127.0.0.1:%1/settings.json").arg(LocalHttpServer::refusedPort()), false},
        {QString(), false},
        {QStringLiteral("not a url"), false},
        {at("/slow.json"), false},
        {at("/missing.json"), true},
        {at("/malformed.json"), true},
        {at("/array.json"), true},
        {at("/ratings-text.json"), true},
        {at("/count-bool.json"), true},
        {at("/id-number.json"), true},
        {at("/no-keys.json"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // Each case starts from the good counts 2 and 3 and the id 12345.
        settings.requestRatingsSettings(at("/settings.json"));
        ASSERT_EQ(settings.appStoreID(), QStringLiteral("12345"));
        QElapsedTimer timer;
        timer.start();
        settings.requestRatingsSettings(c.address);
        // Even the slow case must return well under 2.5 s, which only the 300 ms time-out can make
        // true.
        EXPECT_LT(timer.elapsed(), 2500);
        // The id is cleared in every case, answered or not; only the counts survive when there is
        // no answer.
        EXPECT_EQ(settings.appStoreID(), QString());
        EXPECT_EQ(settings.initialFeatureUsage(), c.answered ? 0 : 2);
        EXPECT_EQ(settings.recurringFeatureUsage(), c.answered ? 0 : 3);
    }
}

// The request time-out bounds the whole answer: a server that keeps sending
// slowly, or sends without end, neither holds the caller past it nor keeps
// its connection; neither is an answer, so the last good counts stay.
TEST_F(MerxaStoreTest, SettingsFetchesEndByTheDeadlineAndClose)
{
    MXSRatingSettings& settings = MXSRatingSettings::sharedInstance();
    server.setAnswer(QStringLiteral("/settings.json"), {200, settingsDocument(2, 3, "12345")});
    server.setAnswer(QStringLiteral("/drip.json"), LocalHttpServer::Answer::dripping("{\"Ratings\":{", 100));
    server.setAnswer(QStringLiteral("/endless.json"), LocalHttpServer::Answer::endless("{\"Ratings\":{"));
    // With an 800 ms deadline, the dripping answer should hold a call for at least 700 ms; the
    // endless one has no lower bound.
    merxa::store::testing::setRequestTimeoutMs(800);

    struct Case {
        const char* path;
        bool sizes;          // the dialog sizes request, else the settings request
        qint64 atLeastMs;
    };
    const Case cases[] = {
        {"/drip.json", false, 700},
        {"/endless.json", false, 0},
        {"/drip.json", true, 700},
        {"/endless.json", true, 0},
    };
    int closed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.sizes ? " sizes" : " settings"));
        // Good counts are restored before each case. asked records how often the path was already
        // requested, since each path appears in two cases.
        settings.requestRatingsSettings(server.url(QStringLiteral("/settings.json")).toString());
        const qsizetype asked = server.requestedPaths().count(QLatin1String(c.path));
        QElapsedTimer timer;
        timer.start();
        if (c.sizes)
            settings.requestRatingsDialogInfo(server.url(QLatin1String(c.path)).toString());
        else
            settings.requestRatingsSettings(server.url(QLatin1String(c.path)).toString());
        const qint64 elapsed = timer.elapsed();
        // Neither answer ever ends: that the call returned at all is the
        // deadline's doing, and the drip kept it until the deadline. The
        // upper bound only turns a hang into a failure.
        EXPECT_GE(elapsed, c.atLeastMs);
        EXPECT_LT(elapsed, 20000);
        EXPECT_EQ(server.requestedPaths().count(QLatin1String(c.path)), asked + 1) << "the request never reached the server";
        EXPECT_EQ(settings.initialFeatureUsage(), 2);
        EXPECT_EQ(settings.recurringFeatureUsage(), 3);
        if (c.sizes) {
            // A sizes request that never completes leaves the width at 0.
            EXPECT_EQ(settings.ratingDialogWidth(), 0);
        }
        // closed is the running total of connections the store has closed, one more per case.
        EXPECT_TRUE(server.waitForStreamsClosedByPeer(++closed)) << "the connection stays open";
    }
}

TEST_F(MerxaStoreTest, DoNotShowStopsCountingUntilTheVersionChanges)
{
    server.setAnswer(QStringLiteral("/settings.json"), {200, settingsDocument(1, 1)});
    // During its one modal run, the page chooses do-not-show through the bridge, then closes.
    dialog->pageActions.push_back([] {
        MXSRatingSettings::sharedInstance().updateDoNotShowPage(QStringLiteral("true"));
        return 0L;
    });
    EXPECT_EQ(countUses(1), (QList<int>{1}));
    EXPECT_TRUE(cocoa::Preferences().boolValue(QStringLiteral("donotshow")));
    // While donotshow holds, uses neither show the page nor count.
    EXPECT_EQ(countUses(3), QList<int>());
    EXPECT_EQ(counter(), 1) << "uses after the choice are not counted";

    // A new minor version stores 23.2, clears donotshow and restarts the count, so with initial 1
    // the page shows at once and the counter reads 1.
    config.minor = 2;
    EXPECT_EQ(countUses(1), (QList<int>{1}));
    EXPECT_EQ(cocoa::Preferences().value(QStringLiteral("version")), QVariant(QStringLiteral("23.2")));
    EXPECT_FALSE(cocoa::Preferences().boolValue(QStringLiteral("donotshow")));
    EXPECT_EQ(counter(), 1);
}

TEST_F(MerxaStoreTest, ReviewDoneFromThePageEndsThePromptAtOnce)
{
    server.setAnswer(QStringLiteral("/settings.json"), {200, settingsDocument(1, 1)});
    // During its one modal run, the page asks for the review and marks it done; later uses neither
    // show the page nor count.
    dialog->pageActions.push_back([] {
        // The page's OpenAppStoreRating.
        MerxaStore_InvokeProductReview();
        MXSRatingSettings::sharedInstance().updateReviewdown(QStringLiteral("true"));
        return 0L;
    });
    EXPECT_EQ(countUses(3), (QList<int>{1}));
    EXPECT_TRUE(cocoa::Preferences().boolValue(QStringLiteral("reviewdone")));
    EXPECT_EQ(counter(), 1);
}

TEST_F(MerxaStoreTest, ReviewRequestRunsTwoSecondsLaterAndNotesTheShownWindow)
{
    // Records each itms-apps address the store opens, instead of opening it.
    testsupport::UrlRecorder recorder({QStringLiteral("itms-apps")});
    cocoa::ReviewRequest* review = cocoa::ReviewRequest::instance();
    MXSRatingSettings& settings = MXSRatingSettings::sharedInstance();
    const QString lastReviews = QStringLiteral("LastReviewsDate");

    struct Case {
        const char* name;
        QByteArray document;
        bool appStorePage;
        bool windowShown;
    };
    // A numeric id opens the App Store write-review page. No id, or an id with other characters,
    // falls back to the system review request, which requestCount counts.
    const Case cases[] = {
        {"numeric id: App Store page", settingsDocument(1, 1, "12345"), true, true},
        {"no id: system request", settingsDocument(1, 1), false, true},
        {"id that is not a number: system request", settingsDocument(1, 1, "123/../x"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setAnswer(QStringLiteral("/settings.json"), {200, c.document});
        // Loads this case's settings into the shared holder before the review is asked for.
        settings.requestRatingsSettings(server.url(QStringLiteral("/settings.json")).toString());
        // Clearing LastReviewsDate lets this case see whether its own follow-up wrote it.
        cocoa::Preferences().remove(lastReviews);
        review->setWindowShown(c.windowShown);
        recorder.opened.clear();
        const int requestsBefore = review->requestCount();

        QElapsedTimer timer;
        timer.start();
        MerxaStore_InvokeProductReview();
        QTRY_VERIFY_WITH_TIMEOUT(!recorder.opened.isEmpty() || review->requestCount() > requestsBefore, 5000);
        // The request runs about two seconds after the call; 1900 ms leaves room for timer slack.
        EXPECT_GE(timer.elapsed(), 1900);
        if (c.appStorePage) {
            ASSERT_EQ(recorder.opened.size(), 1);
            EXPECT_EQ(recorder.opened[0].toString(), QStringLiteral("itms-apps://apps.apple.com/app/id12345?action=write-review"));
            EXPECT_EQ(review->requestCount(), requestsBefore);
        } else {
            EXPECT_TRUE(recorder.opened.isEmpty());
            EXPECT_EQ(review->requestCount(), requestsBefore + 1);
        }
        // The follow-up, a second later, notes the review window only when it is shown.
        if (c.windowShown) {
            QTRY_VERIFY_WITH_TIMEOUT(cocoa::Preferences().contains(lastReviews), 3000);
            // The follow-up runs a second after the request, about three seconds after the call.
            EXPECT_GE(timer.elapsed(), 2900);
        } else {
            // Waits beyond the follow-up's time, so an unshown window is seen to leave no note.
            QTest::qWait(1500);
            EXPECT_FALSE(cocoa::Preferences().contains(lastReviews));
        }
    }
    // The shown-window flag belongs to the shared review object, so it is reset before the next
    // test.
    review->setWindowShown(false);
}

// A request queued before MerxaStore_Uninit never runs: not after a new
// MerxaStore_Init, and its follow-up neither once the request itself ran.
TEST_F(MerxaStoreTest, UninitCancelsQueuedReviewRequests)
{
    testsupport::UrlRecorder recorder({QStringLiteral("itms-apps")});
    cocoa::ReviewRequest* review = cocoa::ReviewRequest::instance();
    const int requestsBefore = review->requestCount();
    server.setAnswer(QStringLiteral("/settings.json"), {200, settingsDocument(1, 1, "12345")});
    MXSRatingSettings::sharedInstance().requestRatingsSettings(server.url(QStringLiteral("/settings.json")).toString());

    MerxaStore_InvokeProductReview();
    // Uninit falls inside the two-second wait, and the new Init must not bring the queued request
    // back.
    MerxaStore_Uninit();
    ASSERT_EQ(MerxaStore_Init(&config), 0);
    // 2600 ms is past the request's two seconds.
    QTest::qWait(2600);
    EXPECT_TRUE(recorder.opened.isEmpty());

    // Without an App Store id: the system request runs, Uninit comes before its follow-up.
    server.setAnswer(QStringLiteral("/settings.json"), {200, settingsDocument(1, 1)});
    MXSRatingSettings::sharedInstance().requestRatingsSettings(server.url(QStringLiteral("/settings.json")).toString());
    review->setWindowShown(true);
    MerxaStore_InvokeProductReview();
    // Waits until the system request has run, then uninitialises before its follow-up a second
    // later.
    QTRY_COMPARE_WITH_TIMEOUT(review->requestCount(), requestsBefore + 1, 5000);
    MerxaStore_Uninit();
    // Past the follow-up's time: the cancelled follow-up leaves no LastReviewsDate even though the
    // window counts as shown.
    QTest::qWait(1500);
    EXPECT_FALSE(cocoa::Preferences().contains(QStringLiteral("LastReviewsDate")));
    EXPECT_TRUE(recorder.opened.isEmpty());
}

} // namespace

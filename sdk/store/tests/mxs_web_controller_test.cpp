// The web dialog and its script bridge on a scripted web view: addresses and
// sizes, every bridge function with good and malformed messages, answers,
// deferred navigation, load outcomes, the modal run and its codes.
#include <gtest/gtest.h>

#include "MXSWebController.h"

#include "MerxaStore.h"
#include "StoreTesting.h"
#include "sandboxhome.h"
#include "testsupport.h"
#include "urlrecorder.h"

#include <cocoa/preferences.h>
#include <cocoa/workspace.h>
#include <webview/fakewebview.h>

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>

// Readable QStrings in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
// PrintTo sits in Qt's namespace so that googletest finds it by argument-dependent lookup and
// prints QString values as quoted text.
QT_END_NAMESPACE

using merxa::store::MXSWebController;
using merxa::store::testing::SandboxHome;
using webview::FakeWebView;
using webview::NavigationAction;
using webview::NavigationPolicy;
using webview::NavigationType;

namespace {

// The general pages are served from kWebOrigin and the rating workflows from kFlowsOrigin. The
// tests use these both as the roots set in SetUp and as the origins that messages are posted from.
const QUrl kWebOrigin("http://web.test:8080");
const QUrl kFlowsOrigin("https://flows.test");

// Gives the dialog size each test expects. Each side is clamped between 100 and the primary
// screen's available extent. For example, a width of -50 becomes 100 and a width of 20000 becomes
// the available width.
QSize clampedToScreen(int width, int height)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    return {std::clamp(width, 100, available.width()), std::clamp(height, 100, available.height())};
}

// Builds a bridge body without a callback key. The controller therefore evaluates no
// CallBackBridge answer for it, as the no-callback check in AnswersReachThePageIntact shows.
QVariantMap message(const QString& function, const QVariantMap& parameters = {})
{
    return {{"function", function}, {"parameters", parameters}};
}

// The JSON text a CallBackBridge script hands to the page, read back the way
// a script engine reads the single-quoted string.
QString answerText(const QString& script)
{
    // Any script not wrapped exactly as CallBackBridge('...'); yields an empty string. That empty
    // string never parses as the JSON object the tests expect.
    const QString prefix = "CallBackBridge('";
    const QString suffix = "');";
    if (!script.startsWith(prefix) || !script.endsWith(suffix))
        return {};
    const QString body = script.mid(prefix.size(), script.size() - prefix.size() - suffix.size());
    QString out;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        // A raw quote, CR, LF, U+2028 or U+2029 would end or break a single-quoted script literal.
        // Returning a marker instead makes the JSON comparison fail with the offending script
        // visible.
        if (c == u'\'' || c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029))
            return QStringLiteral("<unescaped character in the string>");
        if (c != u'\\') {
            out += c;
            continue;
        }
        const QChar e = body.at(++i);
        if (e == u'n')
            out += u'\n';
        else if (e == u'r')
            out += u'\r';
        else if (e == u'u') {
            out += QChar(body.mid(i + 1, 4).toUShort(nullptr, 16));
            i += 4;
        } else
            out += e;
    }
    return out;
}

// Each test gets a fresh controller. Its view factory builds a FakeWebView and keeps a pointer to
// it in fake, so fake stays null until the controller first creates its window and view.
class MXSWebControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory receives the dialog window as the view's parent. It runs again whenever the
        // controller builds a new window, which happens after releaseWindow, so fake always points
        // at the current view.
        controller = std::make_shared<MXSWebController>([this](QWidget* window) {
            auto view = std::make_unique<FakeWebView>(window);
            fake = view.get();
            return view;
        });
        controller->setStrRootUrl(kWebOrigin.toString() + "/root");
        controller->setStrWorkflowsUrl(kFlowsOrigin.toString() + "/reviews/");
    }
    // Destroying the controller here, before the next SetUp, makes every test start without a
    // window or view.
    void TearDown() override { controller.reset(); }

    // Navigates to a rating page so the dialog has its window and view.
    void openRatingPage(const QString& path = "intro/en.html")
    {
        controller->NavigateToPageForRating(path);
        ASSERT_NE(fake, nullptr);
    }

    // Runs the dialog modally while page() plays the page's part.
    long runWhile(std::function<void()> page)
    {
        // A zero-delay single shot fires only once runModal's event loop is running. page()
        // therefore acts while the dialog is modal, as a loaded page would.
        QTimer::singleShot(0, [page] { page(); });
        // Never hang: a run nobody stops ends with a code no test expects.
        QTimer guard;
        guard.setSingleShot(true);
        // The guard timer is local, so it is destroyed when runModal returns and cannot close a
        // later test's run.
        QObject::connect(&guard, &QTimer::timeout, [this] { controller->closeWindowWithCode(12345, true); });
        guard.start(5000);
        return controller->runModal();
    }

    // Posts to the JSBridge handler. By default the message comes from the rating origin's main
    // frame, the one origin and frame combination every test treats as heard.
    bool post(const QVariant& body, const QUrl& origin = kFlowsOrigin, bool mainFrame = true)
    {
        return fake->postMessage("JSBridge", body, origin, mainFrame);
    }

    QStringList answers() const
    {
        // Only CallBackBridge scripts count as answers. Other evaluated scripts, such as the one
        // that removes the context menu, are skipped.
        QStringList out;
        for (const QString& script : fake->evaluatedScripts())
            if (script.startsWith("CallBackBridge("))
                out << answerText(script);
        return out;
    }

    std::shared_ptr<MXSWebController> controller;
    FakeWebView* fake = nullptr;
    // Records the addresses handed to the desktop for these schemes. A test can then check both
    // what the controller opens and that it opens nothing for mailto, file or itms-apps links.
    testsupport::UrlRecorder browser{{"http", "https", "itms-apps", "mailto", "file"}};
};

TEST_F(MXSWebControllerTest, PageAddressesAndSizes)
{
    struct Row {
        const char* name;
        bool rating;
        QString path;
        QString debug;
        // These are the rating width, rating height, survey width and survey height. All zeros, as
        // in the {} rows, leave the controller's defaults in place.
        int sizes[4];
        QString address;
        QSize size;
    };
    // The general pages always get 866x600 and ignore the fetched sizes. A rating path containing
    // lowercase "survey" anywhere uses the survey size, defaulting to 706x956. Any other rating
    // path uses the rating size, defaulting to 406x326, so "Survey/de.html" keeps 406x326.
    const Row rows[] = {
        {"general page", false, "p/de.html", "", {}, "http://web.test:8080/root/p/de.html", clampedToScreen(866, 600)},
        {"debug parameter", false, "/p/de.html", "1", {}, "http://web.test:8080/root/p/de.html?debug=1", clampedToScreen(866, 600)},
        {"debug encoded", false, "p/de.html", "a b&c=d#e", {},
         "http://web.test:8080/root/p/de.html?debug=a%20b%26c%3Dd%23e", clampedToScreen(866, 600)},
        {"rating defaults", true, "intro/fr.html", "", {}, "https://flows.test/reviews/intro/fr.html", clampedToScreen(406, 326)},
        {"survey defaults", true, "survey/de.html", "", {}, "https://flows.test/reviews/survey/de.html", clampedToScreen(706, 956)},
        {"fetched sizes", true, "intro/de.html", "", {500, 400, 700, 300}, "https://flows.test/reviews/intro/de.html", clampedToScreen(500, 400)},
        {"fetched survey", true, "x/mysurvey.html", "", {500, 400, 700, 300}, "https://flows.test/reviews/x/mysurvey.html", clampedToScreen(700, 300)},
        {"case of survey", true, "Survey/de.html", "", {}, "https://flows.test/reviews/Survey/de.html", clampedToScreen(406, 326)},
        {"larger than the screen", true, "intro/de.html", "", {20000, 20000, 0, 0}, "https://flows.test/reviews/intro/de.html", clampedToScreen(20000, 20000)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every setter runs on every row, so the sizes a row sees are exactly its own and nothing
        // carries over from the row before.
        controller->setStrDebug(row.debug);
        controller->setRatingDlgWidth(row.sizes[0]);
        controller->setRatingDlgHeight(row.sizes[1]);
        controller->setRatingSurveyDlgWidth(row.sizes[2]);
        controller->setRatingSurveyDlgHeight(row.sizes[3]);
        if (row.rating)
            controller->NavigateToPageForRating(row.path);
        else
            controller->navigateToPage(row.path);
        ASSERT_FALSE(fake->loads().isEmpty());
        EXPECT_EQ(fake->loads().last().url.toString(QUrl::FullyEncoded), row.address);
        // Each load must bypass the cache so the page is fetched fresh.
        EXPECT_EQ(fake->loads().last().policy, webview::CachePolicy::ReloadIgnoringCache);
        EXPECT_EQ(controller->window()->size(), row.size);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // The window's frame must stay centred on the available area after each resize, within two
        // pixels of rounding.
        EXPECT_LE((controller->window()->frameGeometry().center() - available.center()).manhattanLength(), 2);
    }
    EXPECT_EQ(fake->stopCount(), static_cast<int>(std::size(rows))) << "every navigation stops the last load first";
    // Nine navigations still register the JSBridge handler only once on the view.
    EXPECT_EQ(fake->handlerNames(), QStringList{"JSBridge"});
}

// CloseWindow hides the window before the run returns code 0. The answer echoes callback and
// content but not the function name.
TEST_F(MXSWebControllerTest, CloseWindowEndsTheRunThenAnswers)
{
    openRatingPage();
    const long code = runWhile([this] {
        fake->finishNavigation();
        post(QVariantMap{{"function", "CloseWindow"}, {"callback", 7}, {"content", "abc"}});
        EXPECT_FALSE(controller->window()->isVisible());
    });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(answers().size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(answers().first().toUtf8()).toVariant(),
              QVariant(QVariantMap{{"callback", 7}, {"content", "abc"}}));
    // The finished page lost its context menu.
    EXPECT_TRUE(fake->evaluatedScripts().contains(
        "document.body.setAttribute('oncontextmenu', 'event.preventDefault();');"));
}

// The contents cover single and double quotes, backslashes, CR, LF, U+2028, U+2029, non-ASCII
// UTF-8 text, format specifiers, a nested object and null. The callback itself holds a quote, so
// the wrapping script must escape it too.
TEST_F(MXSWebControllerTest, AnswersReachThePageIntact)
{
    openRatingPage();
    const QVariant contents[] = {
        "it's", "dq \" and back \\ slash", "line\nfeed\rreturn", QString(QChar(0x2028)) + QChar(0x2029),
        QString::fromUtf8("\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80"), "%s %@ %n", QVariantMap{{"k", QVariantList{1, "x'y"}}},
        QVariant::fromValue(nullptr),
    };
    for (const QVariant& content : contents) {
        SCOPED_TRACE(content.toString().toStdString());
        const QVariantMap body{{"function", "Nothing"}, {"callback", "cb'1"}, {"content", content}};
        ASSERT_TRUE(post(body));
        const QJsonDocument doc = QJsonDocument::fromJson(answers().last().toUtf8());
        ASSERT_TRUE(doc.isObject()) << answers().last().toStdString();
        // The decoded answer must be exactly the callback and content, value for value, including
        // null.
        EXPECT_EQ(doc.object().toVariantMap(), (QVariantMap{{"callback", "cb'1"}, {"content", content}}));
    }
    // No callback, no answer; a callback without content answers the callback alone.
    const qsizetype before = answers().size();
    post(QVariantMap{{"function", "Nothing"}, {"content", "x"}});
    EXPECT_EQ(answers().size(), before);
    // A callback key whose value is null still counts as a callback and is answered. A missing
    // callback key gets no answer at all.
    post(QVariantMap{{"callback", QVariant::fromValue(nullptr)}});
    EXPECT_EQ(answers().last(), "{\"callback\":null}");
}

TEST_F(MXSWebControllerTest, MalformedMessagesRunNothing)
{
    openRatingPage();
    // Setting a known size first means that any message running WindowSize by mistake would change
    // it and fail the size check.
    controller->setWebViewSize(300, 200);
    const QSize size = controller->window()->size();
    struct Row {
        const char* name;
        QVariant body;
        bool answered;
    };
    // Bodies that are not objects get no answer. Object bodies with a callback are answered even
    // when the function is missing, not text, of another case or unknown, yet none of them runs
    // anything. The navigation rows carry no callback, so they are not answered either.
    const Row rows[] = {
        {"body is text", QVariant("CloseWindow"), false},
        {"body is a list", QVariantList{"CloseWindow"}, false},
        {"no function", QVariantMap{{"callback", 1}}, true},
        {"function of another case", QVariantMap{{"function", "closewindow"}, {"callback", 1}}, true},
        {"function not text", QVariantMap{{"function", 1}, {"callback", 1}}, true},
        {"unknown function", QVariantMap{{"function", "FormatDisk"}, {"callback", 1}}, true},
        {"navigation without url", QVariantMap{{"function", "NavigateToPage"}, {"parameters", QVariantMap{}}}, false},
        {"url not text", QVariantMap{{"function", "NavigateToPageForRating"}, {"parameters", QVariantMap{{"url", 5}}}}, false},
        {"parameters not an object", QVariantMap{{"function", "ShowSurveyPage"}, {"parameters", "survey/en.html"}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype answersBefore = answers().size();
        const qsizetype loadsBefore = fake->loads().size();
        post(row.body);
        // Navigations run only after the message is answered. The short wait gives a wrongly
        // accepted navigation time to load before the counts are compared.
        QTest::qWait(20);
        EXPECT_EQ(answers().size(), answersBefore + (row.answered ? 1 : 0));
        EXPECT_EQ(fake->loads().size(), loadsBefore);
        EXPECT_EQ(controller->window()->size(), size);
    }
}

TEST_F(MXSWebControllerTest, NavigationsAreDeferredUntilTheMessageIsAnswered)
{
    openRatingPage();
    struct Row {
        const char* function;
        QString url;
        QString address;
        QSize size;
    };
    const Row rows[] = {
        {"NavigateToPage", "other/en.html", "http://web.test:8080/root/other/en.html", clampedToScreen(866, 600)},
        {"NavigateToPageForRating", "thanks/en.html", "https://flows.test/reviews/thanks/en.html", clampedToScreen(406, 326)},
        {"ShowSurveyPage", "survey/en.html", "https://flows.test/reviews/survey/en.html", clampedToScreen(706, 956)},
        // A path cannot leave the root's origin.
        {"NavigateToPage", "//evil.test/x.html", "http://web.test:8080/root/evil.test/x.html", clampedToScreen(866, 600)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.function);
        const qsizetype loads = fake->loads().size();
        const qsizetype answered = answers().size();
        // The answer is evaluated while the message is still being handled. The load follows later
        // from the event loop, so the first count check sees the answer without the load.
        post(QVariantMap{{"function", row.function}, {"parameters", QVariantMap{{"url", row.url}}}, {"callback", 1}});
        EXPECT_EQ(answers().size(), answered + 1);
        EXPECT_EQ(fake->loads().size(), loads) << "not before the answer";
        ASSERT_TRUE(QTest::qWaitFor([&] { return fake->loads().size() == loads + 1; }, 5000));
        EXPECT_EQ(fake->loads().last().url.toString(QUrl::FullyEncoded), row.address);
        EXPECT_EQ(controller->window()->size(), row.size);
    }

    // It also happens while the dialog runs modally.
    const long code = runWhile([this] {
        post(message("NavigateToPage", {{"url", "during/en.html"}}));
        QTimer::singleShot(0, [this] {
            EXPECT_TRUE(QTest::qWaitFor([&] { return fake->url().path() == "/root/during/en.html"; }, 3000));
            post(message("CloseWindow"));
        });
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fake->url().path(), "/root/during/en.html");
}

TEST_F(MXSWebControllerTest, WindowSizeIsReadLenientlyAndClamped)
{
    openRatingPage();
    struct Row {
        QVariantMap parameters;
        QSize size;
    };
    // Values are read leniently: "450" and " 350px" become 450 and 350, 420.7 is truncated to 420,
    // and true becomes 1. Unreadable or missing values become 0, and 1e12 becomes 1 << 30. Each
    // result is then clamped to the range between 100 and the screen.
    const Row rows[] = {
        {{{"width", 500}, {"height", 400}}, clampedToScreen(500, 400)},
        {{{"width", "450"}, {"height", " 350px"}}, clampedToScreen(450, 350)},
        {{{"width", 420.7}, {"height", true}}, clampedToScreen(420, 1)},
        {{{"width", "wide"}}, clampedToScreen(0, 0)},
        {{{"width", -50}, {"height", 1e12}}, clampedToScreen(-50, 1 << 30)},
    };
    for (const Row& row : rows) {
        post(message("WindowSize", row.parameters));
        EXPECT_EQ(controller->window()->size(), row.size) << QJsonDocument::fromVariant(row.parameters).toJson().toStdString();
    }
}

TEST_F(MXSWebControllerTest, RatingChoicesAreStored)
{
    openRatingPage();
    cocoa::Preferences prefs;
    struct Row {
        QVariantMap parameters;
        bool stored;
    };
    // true, "true", 1 and "yes" store true. false, "0", a missing key and an empty object store
    // false.
    const Row rows[] = {
        {{{"isDoNotShow", true}}, true},   {{{"isDoNotShow", false}}, false}, {{{"isDoNotShow", "true"}}, true},
        {{{"isDoNotShow", 1}}, true},      {{{"isDoNotShow", "0"}}, false},   {{}, false},
        {{{"isDoNotShow", "yes"}}, true},  {{{"isDoNotShow", QVariantMap{}}}, false},
    };
    for (const Row& row : rows) {
        // The opposite value is stored first, so a message that changes nothing fails the check.
        prefs.setValue("donotshow", !row.stored);
        post(message("UpdateDoNotShow", row.parameters));
        EXPECT_EQ(prefs.value("donotshow"), QVariant(row.stored)) << QJsonDocument::fromVariant(row.parameters).toJson().toStdString();
    }

    // The review: recorded as done at once, requested two seconds later.
    prefs.setValue("reviewdone", false);
    const int requests = cocoa::ReviewRequest::instance()->requestCount();
    // The post marks reviewdone at once, but the review request arrives only later from the event
    // loop. So the count is unchanged right after the post and rises within the wait.
    post(message("OpenAppStoreRating"));
    EXPECT_EQ(prefs.value("reviewdone"), QVariant(true));
    EXPECT_EQ(cocoa::ReviewRequest::instance()->requestCount(), requests);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cocoa::ReviewRequest::instance()->requestCount() == requests + 1; }, 5000));
}

TEST_F(MXSWebControllerTest, OnlyTheConfiguredOriginsAreHeard)
{
    openRatingPage();
    struct Row {
        const char* name;
        QUrl origin;
        bool mainFrame;
        bool heard;
    };
    // Heard means answered. An explicit :443 on https matches the default port. A subframe is
    // refused even when it has the rating origin, and so is an empty origin.
    const Row rows[] = {
        {"rating root", kFlowsOrigin, true, true},
        {"general root", kWebOrigin, true, true},
        {"explicit default port", QUrl("https://flows.test:443"), true, true},
        {"frame of the rating root", kFlowsOrigin, false, false},
        {"other host", QUrl("https://evil.test"), true, false},
        {"other port", QUrl("http://web.test:8081"), true, false},
        {"other scheme", QUrl("http://flows.test"), true, false},
        {"opaque origin", QUrl(), true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype before = answers().size();
        post(QVariantMap{{"function", "UpdateDoNotShow"}, {"parameters", QVariantMap{{"isDoNotShow", true}}}, {"callback", 1}},
             row.origin, row.mainFrame);
        EXPECT_EQ(answers().size(), before + (row.heard ? 1 : 0));
        // The heard rows stored donotshow, so it is reset before the next row.
        cocoa::Preferences().setValue("donotshow", false);
    }
}

TEST_F(MXSWebControllerTest, NavigationPolicy)
{
    openRatingPage();
    struct Row {
        const char* name;
        NavigationAction action;
        NavigationPolicy policy;
        bool openedOutside;
    };
    // Action fields are URL, navigation type, main frame and new window. Link activations are
    // always cancelled inside the dialog, and only http and https links go to the browser, even
    // links on the dialog's own site. Other navigations are allowed for the two roots' origins and
    // for subframes, and are cancelled elsewhere or when they open a window.
    const Row rows[] = {
        {"link to the web", {QUrl("https://example.org/help"), NavigationType::LinkActivated, true, false}, NavigationPolicy::Cancel, true},
        {"link on the dialog's own site", {QUrl("https://flows.test/reviews/x.html"), NavigationType::LinkActivated, true, false}, NavigationPolicy::Cancel, true},
        {"link to a new window", {QUrl("http://example.org/"), NavigationType::LinkActivated, true, true}, NavigationPolicy::Cancel, true},
        {"link in a frame", {QUrl("http://example.org/"), NavigationType::LinkActivated, false, false}, NavigationPolicy::Cancel, true},
        {"mail link", {QUrl("mailto:someone@example.org"), NavigationType::LinkActivated, true, false}, NavigationPolicy::Cancel, false},
        {"file link", {QUrl("file:///etc/passwd"), NavigationType::LinkActivated, true, false}, NavigationPolicy::Cancel, false},
        {"script link", {QUrl("javascript:alert(1)"), NavigationType::LinkActivated, true, false}, NavigationPolicy::Cancel, false},
        {"app store link", {QUrl("itms-apps://apps.apple.com/app/id1"), NavigationType::LinkActivated, true, false}, NavigationPolicy::Cancel, false},
        {"script opens a window", {QUrl("https://example.org/"), NavigationType::Other, true, true}, NavigationPolicy::Cancel, false},
        {"own origin", {QUrl("https://flows.test/reviews/next.html"), NavigationType::Other, true, false}, NavigationPolicy::Allow, false},
        {"form on the general root", {QUrl("http://web.test:8080/form"), NavigationType::FormSubmitted, true, false}, NavigationPolicy::Allow, false},
        {"other origin", {QUrl("https://evil.test/"), NavigationType::Other, true, false}, NavigationPolicy::Cancel, false},
        {"redirect elsewhere", {QUrl("https://evil.test/"), NavigationType::Redirect, true, false}, NavigationPolicy::Cancel, false},
        {"frame of another origin", {QUrl("https://video.example.org/"), NavigationType::Other, false, false}, NavigationPolicy::Allow, false},
    };
    // Finishing the dialog's own load first makes the later requests count as the page's
    // navigations. A refused redirect of the dialog's own load instead fails the run, as the last
    // case of LoadOutcomesEndTheRun shows.
    fake->finishNavigation();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const qsizetype opened = browser.opened.size();
        EXPECT_EQ(fake->requestNavigation(row.action), row.policy);
        EXPECT_EQ(browser.opened.size(), opened + (row.openedOutside ? 1 : 0));
        if (row.openedOutside) {
            EXPECT_EQ(browser.opened.last(), row.action.url);
        }
    }
}

TEST_F(MXSWebControllerTest, LoadOutcomesEndTheRun)
{
    openRatingPage();
    // A load replaced by a newer one is no failure, before or after commit.
    EXPECT_EQ(runWhile([this] {
                  // ErrorCancelled marks a load replaced by a newer one. Neither the provisional
                  // nor the committed form hides the window or ends the run.
                  fake->failProvisionalNavigation(webview::ErrorCancelled);
                  fake->failNavigation(webview::ErrorCancelled);
                  EXPECT_TRUE(controller->window()->isVisible());
                  post(message("CloseWindow"));
              }),
              0);

    // A real failure hides the window and ends the run with kCodeNavigationFailed. The CloseWindow
    // posted afterwards does not replace that code.
    for (bool provisional : {true, false}) {
        SCOPED_TRACE(provisional);
        openRatingPage();
        EXPECT_EQ(runWhile([this, provisional] {
                      if (provisional)
                          fake->failProvisionalNavigation(webview::ErrorCannotConnectToHost);
                      else
                          fake->failNavigation(webview::ErrorNetworkConnectionLost);
                      EXPECT_FALSE(controller->window()->isVisible());
                      // The first reason to stop is the one reported.
                      post(message("CloseWindow"));
                  }),
                  MXSWebController::kCodeNavigationFailed);
    }

    // A failure after the run ended, or of a page shown without a run, does
    // not end the next run early.
    fake->failNavigation(webview::ErrorTimedOut);
    controller->navigateToPage("elsewhere/en.html");
    fake->failProvisionalNavigation(webview::ErrorCannotConnectToHost);
    openRatingPage();
    EXPECT_EQ(runWhile([this] { post(message("CloseWindow")); }), 0);

    // The user closing the window ends the run as a close does.
    openRatingPage();
    EXPECT_EQ(runWhile([this] { controller->window()->close(); }), MXSWebController::kCodeClosed);

    // Letting the window go (the application quits) ends the run; the next
    // page gets a new window.
    openRatingPage();
    // releaseWindow ends the run with kCodeClosed and drops the window. openRatingPage then has
    // the factory build a new window and view.
    EXPECT_EQ(runWhile([this] { controller->releaseWindow(); }), MXSWebController::kCodeClosed);
    EXPECT_EQ(controller->window(), nullptr);
    openRatingPage();
    EXPECT_NE(controller->window(), nullptr);

    // A root that is not a web address fails before anything is shown.
    controller->setStrWorkflowsUrl("");
    controller->NavigateToPageForRating("intro/en.html");
    const qsizetype loads = fake->loads().size();
    EXPECT_EQ(runWhile([] {}), MXSWebController::kCodeNavigationFailed);
    EXPECT_EQ(fake->loads().size(), loads);
    EXPECT_FALSE(controller->window()->isVisible());

    // The dialog's own load sent to another origin fails as well.
    controller->setStrWorkflowsUrl(kFlowsOrigin.toString());
    openRatingPage();
    EXPECT_EQ(runWhile([this] {
                  // This redirect happens before finishNavigation, so it is still the dialog's own
                  // load. Being refused, it ends the run as a failed navigation.
                  fake->requestNavigation({QUrl("https://evil.test/"), NavigationType::Redirect, true, false});
              }),
              MXSWebController::kCodeNavigationFailed);
}

TEST_F(MXSWebControllerTest, AlertsAreShownUntilDismissed)
{
    openRatingPage();
    // The alert shows a modal message box and returns only once the box is dismissed. The timer
    // finds that box after 50 ms, records its text and accepts it.
    controller->showWebWindow();
    QString shown;
    QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    EXPECT_TRUE(fake->alert("Thank you!"));
    EXPECT_EQ(shown, "Thank you!");
}

TEST_F(MXSWebControllerTest, PageFunctionsReportHowTheDialogEnded)
{
    merxa::store::testing::setLoopbackOnly(true);
    MerxaConfig config{};
    std::strcpy(config.language, "en");
    std::strcpy(config.WebUrl, "http://web.test:8080/root");
    std::strcpy(config.WorkflowsUrl, "https://flows.test/reviews");
    std::strcpy(config.Debug, "1");
    config.major = 1;
    // Installing this controller makes the C page functions drive the fake view. Installing
    // nullptr at the end undoes that for later tests.
    merxa::store::installWebDialog(controller);
    ASSERT_EQ(MerxaStore_Init(&config), 0);

    struct Row {
        const char* name;
        std::function<void()> page;
        int result;
    };
    // The page functions map run codes to results: both kinds of close give 1, a failed load gives
    // 2, and any other code gives -1.
    const Row rows[] = {
        {"page closes", [this] { post(message("CloseWindow")); }, 1},
        {"user closes", [this] { controller->window()->close(); }, 1},
        {"load fails", [this] { fake->failProvisionalNavigation(webview::ErrorCannotFindHost); }, 2},
        {"other stop", [this] { controller->closeWindowWithCode(3, true); }, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The page action is queued before the blocking call, so it fires inside the dialog's
        // modal loop.
        QTimer::singleShot(0, row.page);
        EXPECT_EQ(MerxaStore_ShowRatingPage(nullptr, "intro"), row.result);
        // The page name "intro" plus language "en" becomes intro/en.html under the workflows root,
        // and Debug "1" adds ?debug=1.
        EXPECT_EQ(fake->url().toString(), "https://flows.test/reviews/intro/en.html?debug=1");
        QTimer::singleShot(0, row.page);
        EXPECT_EQ(MerxaStore_ShowPage(nullptr, "p"), row.result);
        EXPECT_EQ(fake->url().toString(), "http://web.test:8080/root/p/en.html?debug=1");
    }
    MerxaStore_Uninit();
    merxa::store::installWebDialog(nullptr);
}

TEST_F(MXSWebControllerTest, LogLinesKeepPageTextAsData)
{
    openRatingPage();
    // The callback holds format specifiers. The log lines must show them verbatim rather than
    // formatted.
    post(QVariantMap{{"function", "Nothing"}, {"callback", "%s%n"}});
    // A message from an unconfigured origin is refused and logged with its explicit default port,
    // :443.
    post(QVariantMap{{"function", "CloseWindow"}}, QUrl("https://evil.test"));
    controller->navigateToPage("logged/en.html");
    fake->finishNavigation();
    // The log is the whole binary's: wait for this test's lines.
    const QByteArray expected[] = {
        "-[MXSWebController userContentController:didReceiveScriptMessage:]] "
        "INFO: message.body:{\"callback\":\"%s%n\",\"function\":\"Nothing\"} message.name:JSBridge",
        "-[MXSWebController CallBackBridge:]] INFO: js command:CallBackBridge('{\"callback\":\"%s%n\"}');",
        "ERROR: message refused from origin:https://evil.test:443 mainFrame:1",
        "-[MXSWebController navigateToPage:]] INFO:navigate to url:http://web.test:8080/root/logged/en.html",
    };
    QByteArray log;
    (void)QTest::qWaitFor([&] {
        log = SandboxHome::log();
        return std::all_of(std::begin(expected), std::end(expected), [&](const QByteArray& line) { return log.contains(line); });
    }, 5000);
    for (const QByteArray& line : expected)
        EXPECT_TRUE(log.contains(line)) << line.toStdString();
    // Log lines also carry a source-file tag.
    EXPECT_TRUE(log.contains("[MXSWebController.cpp:"));
}

TEST(MXSWebControllerWithoutWidgets, PageFunctionsReportAFailureInsteadOfShowing)
{
    // The child inherits this binary's sandbox home.
    const testsupport::ProcessResult run =
        testsupport::runProcess(CONSOLE_PROBE_PATH, {}, QProcessEnvironment::systemEnvironment(), 20000);
    // CONSOLE_PROBE_PATH names the widget-less probe binary, which is given 20 seconds. A printed
    // 2 is the failed-load result from the mapping in PageFunctionsReportHowTheDialogEnded.
    ASSERT_TRUE(run.started);
    EXPECT_FALSE(run.crashed) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.trimmed(), "2");
}

} // namespace

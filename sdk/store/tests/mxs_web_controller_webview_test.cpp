// The web dialog on the real browser engine, against pages served from
// 127.0.0.1: the bridge both ways, pages of other origins refused, the whole
// rating flow from the host's call to the review request, and the engine
// loaded only when the dialog first shows.
#include <gtest/gtest.h>

#include "MXSWebController.h"

#include "Merxa.h"
#include "MerxaStore.h"
#include "StoreTesting.h"
#include "localhttpserver.h"
#include "mappedlibraries.h"
#include "sandboxhome.h"

#include <cocoa/preferences.h>
#include <cocoa/workspace.h>

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>

using merxa::store::MXSWebController;
using merxa::store::testing::SandboxHome;
using testsupport::LocalHttpServer;

namespace {

QByteArray html(const QByteArray& body)
{
    // The UTF-8 charset meta makes the engine read non-ASCII page text as UTF-8.
    return "<!doctype html><html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>";
}

QByteArray scriptString(const QString& text)
{
    // Serialising a one-element JSON array and stripping the brackets leaves a quoted, escaped
    // string literal that scripts can use. For example, it's becomes "it's", quotes included.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return json.mid(1, json.size() - 2);
}

void copySlot(char* slot, const QString& text)
{
    // The text is truncated to fit the slot. The config is value-initialised and strncpy copies at
    // most size minus one bytes, so the last byte stays NUL.
    std::strncpy(slot, text.toUtf8().constData(), MERXA_CONFIG_TEXT_SIZE - 1);
}

class WebDialogOnTheEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        merxa::store::testing::setLoopbackOnly(true);
        // Requests to the local server get five seconds before they are treated as failed.
        merxa::store::testing::setRequestTimeoutMs(5000);
        std::strcpy(config.language, "en");
        copySlot(config.WebUrl, server.url("/pages").toString());
        copySlot(config.WorkflowsUrl, server.url("/reviews").toString());
        copySlot(config.LocalizationUrl, server.url("/sizes.json").toString());
        config.major = 2;
        config.minor = 5;
    }
    void TearDown() override
    {
        MerxaStore_Uninit();
        // Releasing the window makes each test build a fresh window and view on the shared
        // instance.
        dialog().releaseWindow();
    }

    // The C page functions drive this shared instance, so the tests inspect it.
    static MXSWebController& dialog() { return *MXSWebController::sharedInstance(); }

    // Ends a run that the page failed to end, with a code no test expects.
    void guardRun(int ms = 20000)
    {
        // The timer belongs to guardContext, so it is dropped with the fixture and cannot close a
        // later test's run.
        QTimer::singleShot(ms, &guardContext, [] { dialog().closeWindowWithCode(99, true); });
    }

    void page(const QString& path, const QByteArray& body)
    {
        server.setAnswer(path, {200, html(body), 0, "text/html; charset=utf-8"});
    }

    bool logged(const QByteArray& text)
    {
        // Polls the binary-wide log for up to five seconds. Lines written from the event loop may
        // arrive after the page function returns.
        return QTest::qWaitFor([&] { return SandboxHome::log().contains(text); }, 5000);
    }

    LocalHttpServer server;
    MerxaConfig config{};
    QObject guardContext;
};

// Sets an environment variable for one scope, or removes it (a null value).
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name)
        , m_saved(qgetenv(name))
    {
        set(value);
    }
    ~ScopedEnvironment() { set(m_saved); }

private:
    void set(const QByteArray& value)
    {
        // A null value removes the variable instead of setting it to empty text.
        if (value.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, value);
    }
    const char* m_name;
    QByteArray m_saved;
};

TEST(WebDialogEngineLoading, TheSdkAloneMapsNoWebEngine)
{
    EXPECT_FALSE(webviewtest::webEngineMappedAtStart());
}

TEST_F(WebDialogOnTheEngine, TheEngineComesInWhenTheDialogFirstShows)
{
    // The page posts CloseWindow as soon as it runs, so the call returns 1, the close result.
    page("/reviews/shown/en.html", "<script>window.webkit.messageHandlers.JSBridge.postMessage({ function: 'CloseWindow' });</script>");
    ASSERT_EQ(MerxaStore_Init(&config), 0);
    guardRun();
    EXPECT_EQ(MerxaStore_ShowRatingPage(nullptr, "shown"), 1);
    EXPECT_TRUE(webviewtest::isMapped(webviewtest::kEngineModule));
    EXPECT_TRUE(webviewtest::isMapped(webviewtest::kWebEngineCore));
}

// An engine that cannot be loaded ends the page as an address the engine
// cannot reach does: the same result, the window hidden, the reason logged.
TEST_F(WebDialogOnTheEngine, AMissingEngineFailsThePageAsAnUnreachableOneDoes)
{
    page("/reviews/page/en.html", "<p>never shown</p>");
    const QString refused = QStringLiteral("http://127.0.0.1:%1/reviews").arg(LocalHttpServer::refusedPort());
    // The module path points inside a folder that does not exist, so loading the engine fails with
    // the loader's message.
    const QByteArray missing = QDir::temp().filePath("nowhere/libQuillmapWebViewEngine.so").toUtf8();
    const struct {
        const char* name;
        QString workflowsUrl;
        QByteArray module;
        QByteArray logLine;
    } cases[] = {
        {"unreachable page", refused, QByteArray(), "ERROR: FailProvisionalNavigation: "},
        {"missing engine", server.url("/reviews").toString(), missing,
         "ERROR: FailProvisionalNavigation: The web engine is not available: " + missing + ": cannot open shared object file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the first case the null QByteArray unsets the variable, so the default engine loads
        // and only the refused port fails.
        const ScopedEnvironment module("QUILLMAP_WEBVIEW_MODULE", c.module);
        copySlot(config.WorkflowsUrl, c.workflowsUrl);
        ASSERT_EQ(MerxaStore_Init(&config), 0);
        guardRun();
        EXPECT_EQ(MerxaStore_ShowRatingPage(nullptr, "page"), 2);
        ASSERT_NE(dialog().window(), nullptr);
        EXPECT_FALSE(dialog().window()->isVisible());
        EXPECT_TRUE(logged(c.logLine));
        MerxaStore_Uninit();
        dialog().releaseWindow();
    }
}

TEST_F(WebDialogOnTheEngine, PageAndApplicationTalkThroughTheBridge)
{
    const QString text = QString::fromUtf8("it's \"quoted\" \\ back\nline\rreturn \xe2\x80\xa8 sep \xc3\xa9\xe4\xb8\xad %s");
    // The page posts an unknown function with a callback and content. It closes only if the answer
    // returns both exactly. The 'true' text also checks lenient reading, and a mismatch instead
    // posts a resize that ends nothing, so the guard stops the run and the result check fails.
    page("/reviews/roundtrip/en.html", "<script>"
        "var expected = " + scriptString(text) + ";"
        "function post(m) { window.webkit.messageHandlers.JSBridge.postMessage(m); }"
        "function CallBackBridge(answer) {"
        "  var a = JSON.parse(answer);"
        "  if (a.callback === \"c'1\" && a.content === expected) {"
        "    post({ function: 'UpdateDoNotShow', parameters: { isDoNotShow: 'true' } });"
        "    post({ function: 'CloseWindow' });"
        "  } else {"
        "    post({ function: 'WindowSize', parameters: { width: 111, height: 111 } });"
        "  }"
        "}"
        "post({ function: 'Echo', callback: \"c'1\", content: expected });"
        "</script>");
    ASSERT_EQ(MerxaStore_Init(&config), 0);
    cocoa::Preferences().setValue("donotshow", false);

    guardRun();
    EXPECT_EQ(MerxaStore_ShowRatingPage(nullptr, "roundtrip"), 1);
    EXPECT_EQ(cocoa::Preferences().value("donotshow"), QVariant(true));
    ASSERT_NE(dialog().window(), nullptr);
    EXPECT_FALSE(dialog().window()->isVisible());
    // In the logged answer, the callback's quote appears escaped as \'.
    EXPECT_TRUE(logged("INFO: js command:CallBackBridge('{\"callback\":\"c\\'1\""));
}

TEST_F(WebDialogOnTheEngine, PagesOfOtherOriginsAreNotHeard)
{
    // "localhost" names the same server under another origin than 127.0.0.1.
    const QByteArray other = "http://localhost:" + QByteArray::number(server.port());
    const QByteArray closeFromElsewhere = "<script>"
        "window.webkit.messageHandlers.JSBridge.postMessage({ function: 'WindowSize', parameters: { width: 111, height: 111 } });"
        "window.webkit.messageHandlers.JSBridge.postMessage({ function: 'CloseWindow' });"
        "</script>";
    page("/reviews/frame.html", closeFromElsewhere);
    page("/reviews/evil.html", closeFromElsewhere);
    // The frame from localhost posts messages that must be ignored. The page's later move to
    // localhost must be refused, so the dialog's own page stays and its delayed messages are
    // heard.
    page("/reviews/guarded/en.html",
         "<iframe src=\"" + other + "/reviews/frame.html\"></iframe><script>"
         "function post(m) { window.webkit.messageHandlers.JSBridge.postMessage(m); }"
         "window.addEventListener('load', function () {"
         "  setTimeout(function () { location.href = '" + other + "/reviews/evil.html'; }, 300);"
         "  setTimeout(function () {"
         "    post({ function: 'UpdateDoNotShow', parameters: { isDoNotShow: true } });"
         "    post({ function: 'CloseWindow' });"
         "  }, 1200);"
         "});</script>");
    ASSERT_EQ(MerxaStore_Init(&config), 0);
    cocoa::Preferences().setValue("donotshow", false);

    guardRun();
    EXPECT_EQ(MerxaStore_ShowRatingPage(nullptr, "guarded"), 1);
    EXPECT_EQ(cocoa::Preferences().value("donotshow"), QVariant(true)) << "the dialog's own page stayed and was heard";
    // An unchanged size shows that the frame's WindowSize message was not heard.
    EXPECT_NE(dialog().window()->size(), QSize(111, 111));
    EXPECT_TRUE(logged("ERROR: navigation refused:" + other + "/reviews/evil.html"));

    // The page shown is no longer one of the configured origins: not heard.
    dialog().setStrWorkflowsUrl(QString::fromLatin1(other) + "/reviews");
    dialog().setStrRootUrl(QString::fromLatin1(other) + "/pages");
    dialog().webView()->evaluateJavaScript(
        "window.webkit.messageHandlers.JSBridge.postMessage({ function: 'UpdateDoNotShow', parameters: { isDoNotShow: false } })");
    EXPECT_TRUE(logged("ERROR: message refused from origin:" + server.url("").toString(QUrl::RemovePath).toUtf8()));
    EXPECT_EQ(cocoa::Preferences().value("donotshow"), QVariant(true));
}

TEST_F(WebDialogOnTheEngine, RatingFlowFromTheHostToTheReviewRequest)
{
    // The sample web service, as a person would run it with the sample host.
    const QString root = QStringLiteral(QUILLMAP_SOURCE_DIR "/resources/sdk-web");
    QDirIterator files(root, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray type = file.endsWith(".html") ? "text/html; charset=utf-8"
                              : file.endsWith(".js")   ? "text/javascript; charset=utf-8"
                              : file.endsWith(".css")  ? "text/css"
                                                       : "application/json";
        // Each file is served at its path relative to the sample folder, with a content type
        // chosen from its extension.
        server.setAnswer(file.mid(root.size()), {200, in.readAll(), 0, type});
    }
    server.setAnswer("/merxa/app-stores/settings.json",
                     {200, "{\"Ratings\":{\"InitialFeatureUsage\":1,\"RecurringFeatureUsage\":0}}", 0});
    QTemporaryDir folder;
    const QString base = server.url("").toString(QUrl::RemovePath);
    const QByteArray ini = "[Global]\n"
        "WebUrl = " + base.toUtf8() + "/merxa/pages\n"
        "WorkflowsUrl = " + base.toUtf8() + "/merxa/app-stores/workflows/reviews\n"
        "ConfigUrl = " + base.toUtf8() + "/merxa/app-stores/settings.json\n"
        "LocalizationUrl = " + base.toUtf8() + "/static/kel/merxa/app-stores/commons/localization.json\n";
    QFile iniFile(folder.filePath("Merxa.ini"));
    ASSERT_TRUE(iniFile.open(QIODevice::WriteOnly));
    iniFile.write(ini);
    iniFile.close();
    const QByteArray iniPath = iniFile.fileName().toUtf8();
    ASSERT_EQ(merxa_Init(MerxaInitParams{{'E', 'N'}, iniPath.constData(), 3, 1}), 0);

    // The person presses "Rate" once the page is up.
    QSize shownSize;
    QTimer clicker;
    // Every 200 ms the clicker checks for a shown page with a "rate" element. It clicks that
    // element once, and the pressed mark on the body stops any repeat clicks.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (!dialog().webView())
            return;
        shownSize = dialog().window()->size();
        dialog().webView()->evaluateJavaScript(
            "document.readyState === 'complete' && document.getElementById('rate') !== null"
            " && !document.body.dataset.pressed && (document.body.dataset.pressed = '1', document.getElementById('rate').click(), true)");
    });
    clicker.start(200);
    guardRun();
    const int requests = cocoa::ReviewRequest::instance()->requestCount();
    // This call blocks while the dialog runs, which is why the clicker is stopped only after it
    // returns.
    merxa_InvokeProductReview(nullptr);
    clicker.stop();

    EXPECT_TRUE(server.requestedPaths().contains("/merxa/app-stores/workflows/reviews/intro/en.html"));
    // The 460x300 size comes from the localization document served by the local server.
    EXPECT_EQ(shownSize, QSize(460, 300)) << "the size from the localization document";
    EXPECT_EQ(cocoa::Preferences().value("reviewdone"), QVariant(true));
    EXPECT_FALSE(dialog().window()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return cocoa::ReviewRequest::instance()->requestCount() == requests + 1; }, 5000));
    EXPECT_TRUE(logged("API Call: SKStoreReviewController requestReview"));

    // Done: the next use shows nothing.
    const qsizetype loads = server.requestedPaths().size();
    merxa_InvokeProductReview(nullptr);
    EXPECT_EQ(server.requestedPaths().size(), loads);
    merxa_Uninit();
}

} // namespace

// The real web view (Qt WebEngine) against pages served from 127.0.0.1.
#include <gtest/gtest.h>

#include "webview/webview.h"

#include "httpfixture.h"

#include <QTcpServer>
#include <QTest>
#include <QWidget>

using namespace webview;

namespace {

// Records every callback in arrival order so a test can wait on a list's size and then inspect its
// entries; decidePolicy is the only callback here whose answer changes what the view does.
struct RecordingDelegate : WebViewDelegate {
    QList<NavigationAction> actions;
    QList<QUrl> finished;
    QList<LoadError> provisionalFailures;
    QList<LoadError> failures;
    QStringList alerts;
    QList<ScriptMessage> messages;
    // Navigations to these URLs' paths are cancelled.
    QStringList refusedPaths;

    // Every policy question is recorded before the answer, including those that end up cancelled,
    // so a refused navigation still shows up in actions. The check uses the path only, so refusing
    // "/popup.html" also refuses it with any query string.
    NavigationPolicy decidePolicy(const NavigationAction& action) override
    {
        actions.append(action);
        return refusedPaths.contains(action.url.path()) ? NavigationPolicy::Cancel : NavigationPolicy::Allow;
    }
    void didFinishNavigation(const QUrl& url) override { finished.append(url); }
    void didFailProvisionalNavigation(const LoadError& e) override { provisionalFailures.append(e); }
    void didFailNavigation(const LoadError& e) override { failures.append(e); }
    // Calling done at once dismisses the alert immediately, so the page's alert() returns and its
    // script goes on; the navigation test relies on this to get the value after the alert.
    void runJavaScriptAlert(const QString& message, const QUrl&, std::function<void()> done) override
    {
        alerts.append(message);
        done();
    }
    void didReceiveScriptMessage(const ScriptMessage& m) override { messages.append(m); }

    // Assigning a fresh instance empties every list and refusedPaths too, so no refusal set up by
    // one test reaches the next.
    void clear() { *this = RecordingDelegate(); }
};

// One engine and one server for the whole binary: starting the engine is slow.
class WebEngineViewTest : public ::testing::Test {
protected:
    // The view is resized and shown because the navigation test clicks at page coordinates, and
    // these need a laid-out, visible widget. The view is released from its unique_ptr and kept as
    // a raw static so it outlives each fixture instance; TearDownTestSuite deletes it.
    static void SetUpTestSuite()
    {
        server = new testsupport::LocalHttpServer;
        ASSERT_TRUE(server->listen());
        view = createWebView().release();
        view->widget()->resize(400, 300);
        view->widget()->show();
    }
    static void TearDownTestSuite()
    {
        delete view;
        view = nullptr;
        delete server;
        server = nullptr;
    }
    // The JSBridge handler is registered again before each test because
    // ScriptsReportValuesAndExceptions removes it.
    void SetUp() override
    {
        delegate.clear();
        view->setDelegate(&delegate);
        view->addScriptMessageHandler("JSBridge");
    }
    // The delegate is a member of the fixture instance, which is destroyed after each test while
    // the view lives on, so the view must stop pointing at it here.
    void TearDown() override { view->setDelegate(nullptr); }

    // Counts finishes rather than matching the URL, so loading the same address twice still waits
    // for a new finish. Returns false after 15 seconds without one.
    bool loadAndWait(const QUrl& url)
    {
        const qsizetype before = delegate.finished.size();
        view->load(url);
        return QTest::qWaitFor([&] { return delegate.finished.size() > before; }, 15000);
    }

    // Spins the event loop until the completion callback fills result; after 10 seconds it gives
    // up and returns a failed result whose error reads "no completion", so callers see a timeout
    // as an ordinary failure.
    ScriptResult evaluate(const QString& script)
    {
        std::optional<ScriptResult> result;
        view->evaluateJavaScript(script, [&](const ScriptResult& r) { result = r; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
            return {false, {}, QStringLiteral("no completion")};
        return *result;
    }

    static inline testsupport::LocalHttpServer* server = nullptr;
    static inline WebView* view = nullptr;
    RecordingDelegate delegate;
};

// A page that posts while it is still loading (before the channel is up) and
// answers CallBackBridge by posting what it received.
const QByteArray kBridgePage = R"(<!doctype html><html><head><meta charset="utf-8"><script>
function CallBackBridge(text) {
    window.webkit.messageHandlers.JSBridge.postMessage({ function: "Echo", parameters: { text: text } });
}
window.webkit.messageHandlers.JSBridge.postMessage(
    { function: "Hello", parameters: { n: 3, ok: true, list: [1, 2.5, "x"], none: null }, callback: 7 });
</script></head><body>bridge</body></html>)";

// The first message is posted by the page's script while the document is still loading, so this
// checks that early messages are kept and delivered, not dropped.
TEST_F(WebEngineViewTest, PageTalksToTheApplicationThroughTheBridge)
{
    server->setPage("/bridge.html", kBridgePage);
    ASSERT_TRUE(loadAndWait(server->url("/bridge.html")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.messages.isEmpty(); }, 10000));

    const ScriptMessage first = delegate.messages.first();
    EXPECT_EQ(first.name, "JSBridge");
    EXPECT_TRUE(first.mainFrame);
    EXPECT_EQ(first.origin, originOf(server->url("/")));
    const QVariantMap body = first.body.toMap();
    EXPECT_EQ(body.value("function").toString(), "Hello");
    // An integer in the page's object arrives as LongLong and a boolean as Bool, not as doubles,
    // so the host can tell 7 from 7.0 by type.
    EXPECT_EQ(body.value("callback").typeId(), QMetaType::LongLong);
    EXPECT_EQ(body.value("callback").toLongLong(), 7);
    const QVariantMap params = body.value("parameters").toMap();
    EXPECT_EQ(params.value("n").toLongLong(), 3);
    EXPECT_EQ(params.value("ok").typeId(), QMetaType::Bool);
    EXPECT_EQ(params.value("list").toList().value(1).toDouble(), 2.5);
    EXPECT_TRUE(params.value("none").isNull());

    // The application answers by running script; the page gets the text intact.
    const QString text = QStringLiteral("quote ' dq \" back \\ line\nbreak \u2028 \u00e9\u4e2d");
    // Backslashes are escaped first; done later, they would double the backslashes the other
    // replacements add. Only the single quote needs escaping, since the literal is single-quoted.
    // Newline and U+2028 are line terminators in JavaScript source and would end the literal, so
    // both become escapes. For example, a lone ' becomes \' and a backslash becomes \\.
    const QString literal = QString(text).replace("\\", "\\\\").replace("'", "\\'")
                                .replace("\n", "\\n").replace(QChar(0x2028), "\\u2028");
    // The trailing "; 42" makes 42 the script's value, so the result shows the script ran past the
    // call without throwing.
    const ScriptResult answered = evaluate("CallBackBridge('" + literal + "'); 42");
    EXPECT_TRUE(answered.ok) << answered.error.toStdString();
    EXPECT_EQ(answered.value.toInt(), 42);
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.messages.size() == 2; }, 10000));
    EXPECT_EQ(delegate.messages[1].body.toMap().value("parameters").toMap().value("text").toString(), text);
}

TEST_F(WebEngineViewTest, ScriptsReportValuesAndExceptions)
{
    server->setPage("/plain.html", "<html><body>plain</body></html>");
    ASSERT_TRUE(loadAndWait(server->url("/plain.html")));

    const ScriptResult value = evaluate("var a = {k: 'v'}; a");
    EXPECT_TRUE(value.ok);
    EXPECT_EQ(value.value.toMap().value("k").toString(), "v");

    const ScriptResult thrown = evaluate("CallBackBridge('x');");
    EXPECT_FALSE(thrown.ok);
    EXPECT_TRUE(thrown.error.contains("ReferenceError")) << thrown.error.toStdString();

    // Handlers can be added to a page that is already shown.
    view->removeScriptMessageHandler("JSBridge");
    // At this point JSBridge is removed and Late not yet added, so Late must be undefined until
    // addScriptMessageHandler takes effect on the page already shown.
    EXPECT_TRUE(evaluate("typeof window.webkit.messageHandlers.Late").value.toString() == "undefined");
    view->addScriptMessageHandler("Late");
    EXPECT_EQ(evaluate("typeof window.webkit.messageHandlers.Late.postMessage").value.toString(), "function");
    evaluate("window.webkit.messageHandlers.Late.postMessage('hi')");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.messages.isEmpty(); }, 10000));
    EXPECT_EQ(delegate.messages.first().name, "Late");
    EXPECT_EQ(delegate.messages.first().body.toString(), "hi");
    view->removeScriptMessageHandler("Late");
}

// The frame tries to post directly, which must not arrive, and then relays through the top
// document, which must arrive as "FrameSaid" carrying the frame's typeof result.
TEST_F(WebEngineViewTest, OnlyTheTopDocumentReachesTheApplication)
{
    // The frame comes from "localhost": another origin than 127.0.0.1. It has
    // the handlers, but no channel to the application.
    const QUrl frameUrl = QUrl(server->url("/frame.html").toString().replace("127.0.0.1", "localhost"));
    server->setPage("/frame.html", R"(<html><body><script>
        window.webkit.messageHandlers.JSBridge.postMessage({ function: "FromFrame" });
        top.postMessage(typeof window.webkit.messageHandlers.JSBridge.postMessage, "*");
        </script></body></html>)");
    server->setPage("/outer.html", "<html><body><iframe src=\"" + frameUrl.toEncoded() + "\"></iframe><script>"
        "window.addEventListener('message', function (e) {"
        "  window.webkit.messageHandlers.JSBridge.postMessage({ function: 'FrameSaid', what: e.data }); });"
        "window.webkit.messageHandlers.JSBridge.postMessage({ function: 'FromTop' });</script></body></html>");
    ASSERT_TRUE(loadAndWait(server->url("/outer.html")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.messages.size() >= 2; }, 10000));
    // Gives any message from the frame time to arrive after the expected two, so a leaked
    // "FromFrame" would show up in the exact list below.
    QTest::qWait(300);
    QStringList functions;
    for (const ScriptMessage& m : delegate.messages) {
        functions << m.body.toMap().value("function").toString();
        EXPECT_TRUE(m.mainFrame);
        EXPECT_EQ(m.origin, originOf(server->url("/")));
    }
    EXPECT_EQ(functions, (QStringList{"FromTop", "FrameSaid"}));
    EXPECT_EQ(delegate.messages.last().body.toMap().value("what").toString(), "function");
    // Page scripts cannot reach the channel to pass off messages of their own.
    EXPECT_EQ(evaluate("typeof qt").value.toString(), "undefined");
}

// One long test because each step starts from the page state the previous step left; reordering
// the steps changes which page is shown.
TEST_F(WebEngineViewTest, NavigationsAskThePolicyAndReportTheirOutcome)
{
    server->setPage("/links.html", R"(<html><body style="margin:0">
        <a id="same" href="/target.html" style="display:block;height:40px">same</a>
        <a id="blank" href="/popup.html" target="_blank" style="display:block;height:40px">blank</a>
        <a id="go" href="/target2.html" style="display:block;height:40px">go</a>
        <script>function ask() { alert('hello'); return 'after'; }</script>
        </body></html>)");
    server->setPage("/target.html", "<html><body>target</body></html>");
    server->setPage("/target2.html", "<html><body>target2</body></html>");
    server->setAnswer("/missing.html", {404, "text/html", "<html><body>gone</body></html>"});
    ASSERT_TRUE(loadAndWait(server->url("/links.html")));
    ASSERT_FALSE(delegate.actions.isEmpty());
    EXPECT_EQ(delegate.actions.last().type, NavigationType::Other);
    // A plain load sends no Cache-Control header; this is the baseline for the no-cache check
    // after ReloadIgnoringCache below.
    EXPECT_EQ(server->requests().last().headers.value("cache-control"), QByteArray());

    // Waits until the latest policy question is for the given path; callers clear actions first
    // when an earlier question for the same path would otherwise satisfy it at once.
    auto lastActionTo = [&](const QString& path) {
        return QTest::qWaitFor([&] { return !delegate.actions.isEmpty() && delegate.actions.last().url.path() == path; }, 10000);
    };
    // The user's click on a link, as the window system delivers it.
    auto clickLink = [&](const char* id) {
        const QVariantMap box = evaluate(QStringLiteral("(function(){var r=document.getElementById('%1')"
                                                        ".getBoundingClientRect();return {x:r.left+5,y:r.top+5};})()").arg(id))
                                    .value.toMap();
        // The mouse event goes to the focus proxy when the view has one, otherwise to the view
        // widget. The point is 5 pixels inside the link's top-left corner, read from the page
        // itself.
        QWidget* target = view->widget()->focusProxy() ? view->widget()->focusProxy() : view->widget();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(box.value("x").toInt(), box.value("y").toInt()));
    };

    // A followed link asks first; refused, the page stays.
    delegate.refusedPaths << "/target.html" << "/popup.html";
    clickLink("same");
    ASSERT_TRUE(lastActionTo("/target.html"));
    EXPECT_EQ(delegate.actions.last().type, NavigationType::LinkActivated);
    EXPECT_TRUE(delegate.actions.last().mainFrame);
    EXPECT_FALSE(delegate.actions.last().newWindow);
    // A refused navigation gives no event to wait for, so the test waits a fixed time and then
    // checks that the URL stayed and that no provisional failure was reported for the cancel.
    QTest::qWait(200);
    EXPECT_EQ(view->url().path(), "/links.html");
    EXPECT_TRUE(delegate.provisionalFailures.isEmpty());

    // A script following the same link is no user's choice.
    delegate.actions.clear();
    // A click() from script asks the same question, but its type is Other, not LinkActivated.
    evaluate("document.getElementById('same').click()");
    ASSERT_TRUE(lastActionTo("/target.html"));
    EXPECT_EQ(delegate.actions.last().type, NavigationType::Other);

    // A link to a new window becomes a question about that address; no window opens.
    clickLink("blank");
    ASSERT_TRUE(lastActionTo("/popup.html"));
    EXPECT_EQ(delegate.actions.last().type, NavigationType::LinkActivated);
    EXPECT_TRUE(delegate.actions.last().newWindow);
    delegate.actions.clear();
    evaluate("window.open('/popup.html')");
    ASSERT_TRUE(lastActionTo("/popup.html"));
    EXPECT_EQ(delegate.actions.last().type, NavigationType::Other);
    EXPECT_TRUE(delegate.actions.last().newWindow);

    // An allowed link is followed, and the delegate asked once.
    delegate.actions.clear();
    clickLink("go");
    // The delegate is asked exactly once for an allowed link, so no second question is raised
    // between allowing it and finishing it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.finished.isEmpty() && delegate.finished.last().path() == "/target2.html"; }, 10000));
    ASSERT_EQ(delegate.actions.size(), 1);
    EXPECT_EQ(delegate.actions.first().type, NavigationType::LinkActivated);
    // Going back to links.html restores ask(), which the next step calls.
    ASSERT_TRUE(loadAndWait(server->url("/links.html")));

    // Alerts reach the delegate and the page continues once dismissed.
    EXPECT_EQ(evaluate("ask()").value.toString(), "after");
    EXPECT_EQ(delegate.alerts, QStringList{"hello"});

    // A server's error document is shown like any page.
    view->load(server->url("/missing.html"), CachePolicy::ReloadIgnoringCache);
    // A 404 response still finishes as a navigation; only transport errors count as provisional
    // failures.
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.finished.last().path() == "/missing.html"; }, 10000));
    EXPECT_EQ(server->requests().last().headers.value("cache-control"), "no-cache");
    EXPECT_TRUE(delegate.provisionalFailures.isEmpty());

    // Nobody listening: the load fails before anything was shown.
    delegate.provisionalFailures.clear();
    delegate.refusedPaths.clear();
    // Listening on port 0 takes a free port; closing it straight after leaves a port with nobody
    // listening, so the connection is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 deadPort = closed.serverPort();
    closed.close();
    view->load(QUrl(QStringLiteral("http://127.0.0.1:%1/x.html").arg(deadPort)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !delegate.provisionalFailures.isEmpty(); }, 10000));
    EXPECT_EQ(delegate.provisionalFailures.last().code, ErrorCannotConnectToHost)
        << delegate.provisionalFailures.last().description.toStdString();

    // A load replaced by a newer one is reported as cancelled.
    delegate.provisionalFailures.clear();
    server->setPage("/slow.html", "<html><body>slow</body></html>");
    view->load(QUrl(QStringLiteral("http://127.0.0.1:%1/never.html").arg(deadPort)));
    view->load(server->url("/slow.html"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return delegate.finished.last().path() == "/slow.html"; }, 10000));
    // The loop accepts zero failures as well as several, but any failure it finds must be a
    // cancellation.
    for (const LoadError& e : delegate.provisionalFailures)
        EXPECT_EQ(e.code, ErrorCancelled) << e.description.toStdString();
}

// Two URLs share an origin when scheme, host and port match. The rows show: host compared
// regardless of letter case, the scheme's default port (443 for https) equal to an explicit one,
// and paths and queries ignored. about:blank and empty URLs never match, even themselves.
TEST(WebViewOrigin, ComparesSchemeHostAndPort)
{
    struct Row { const char* a; const char* b; bool same; };
    const Row rows[] = {
        {"http://127.0.0.1:8080/a/b.html", "http://127.0.0.1:8080", true},
        {"https://Example.com/x", "https://example.com:443/y?z", true},
        {"http://example.com/", "https://example.com/", false},
        {"http://example.com:81/", "http://example.com/", false},
        {"http://a.example.com/", "http://example.com/", false},
        {"about:blank", "about:blank", false},
        {"", "", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(isSameOrigin(QUrl(row.a), QUrl(row.b)), row.same) << row.a << " vs " << row.b;
}

} // namespace

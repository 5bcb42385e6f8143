/*
 * Drives the SDK's application-modal web dialog. A navigation builds the page address from one of
 * the two roots, sizes and centres the window, checks that the address is an http or https page on
 * a configured origin, and starts the load. runModal then shows the window and blocks in the modal
 * session until stopModal supplies a code. Load failures, refused navigations and a manual close
 * all end in stopModal, where only the first code of a run counts. Page messages are filtered by
 * frame and origin, carried out by MXSJavascriptBridge and answered through CallBackBridge.
 */
#include "MXSWebController.h"

#include "MXSJavascriptBridge.h"
#include "MXSRatingSettings.h"
#include "StoreLog.h"

#include <cocoa/dispatch.h>
#include <cocoa/workspace.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QScreen>
#include <QSemaphore>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <mutex>

namespace merxa::store {

namespace {

const QString kHandlerName = QStringLiteral("JSBridge");
// Default content sizes in pixels for the general page, the rating page and the survey page; the
// rating pairs apply only where a fetched size is 0.
constexpr int kPageWidth = 866;
constexpr int kPageHeight = 600;
constexpr int kRatingWidth = 406;
constexpr int kRatingHeight = 326;
constexpr int kSurveyWidth = 706;
constexpr int kSurveyHeight = 956;
// Smallest content size a page may ask for: the dialog stays usable.
constexpr int kMinimumSide = 100;

// Page texts are data, never a format.
#define MXS_LOG_TEXT(function, text) MXS_LOG(function, "%s", QString(text).toUtf8().constData())

// Short text of a page value for the log: JSON where it has one.
QString describe(const QVariant& value)
{
    // An invalid or null value logs as (null) rather than as an empty string.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("(null)");
    // Maps and lists become compact JSON; any other type falls back to toString.
    if (value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantList)
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    return value.toString();
}

// The text as the contents of a single-quoted script string.
QString escapeForScriptString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    // Each character is handled once, so nothing is escaped twice: the text it's becomes it\'s and
    // a single backslash becomes two. The line and paragraph separators are escaped along with the
    // line breaks.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\'': out += QLatin1String("\\'"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case 0x2028: out += QLatin1String("\\u2028"); break;
        case 0x2029: out += QLatin1String("\\u2029"); break;
        default: out += c;
        }
    }
    return out;
}

// Windows need a QApplication; a host with only a QCoreApplication cannot
// show the dialog.
bool canShowWindows()
{
    // The cast fails for a QGuiApplication or a plain QCoreApplication, and a null instance also
    // gives false.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // Needs a valid URL with a host and an http or https scheme, compared in lower case, so a
    // mailto or file address is rejected.
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

// The dialog's window: closing it by hand ends the modal run.
class MXSWebController::Window : public QWidget {
public:
    // onClosed is the controller's windowClosedByUser; it runs on every accepted close event.
    explicit Window(std::function<void()> onClosed)
        : m_onClosed(std::move(onClosed))
    {
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Accepting lets the window close; the run is then ended with kCodeClosed.
        event->accept();
        if (m_onClosed)
            m_onClosed();
    }

private:
    std::function<void()> m_onClosed;
};

std::shared_ptr<MXSWebController> MXSWebController::sharedInstance()
{
    static std::shared_ptr<MXSWebController> instance;
    static std::once_flag once;
    // call_once creates the instance exactly once, even if several threads ask at the same time.
    // The factory only records how views are made, so the engine starts later, when the first
    // navigation calls initWebView.
    std::call_once(once, [] {
        instance = std::make_shared<MXSWebController>(
            [](QWidget* window) { return webview::createWebView(window); });
    });
    return instance;
}

// Only stores the factory and creates the modal session; no window or view exists yet.
MXSWebController::MXSWebController(WebViewFactory factory)
    : m_factory(std::move(factory))
    , m_session(std::make_unique<cocoa::ModalSession>())
{
}

MXSWebController::~MXSWebController()
{
    *m_alive = false;
    // releaseWindow also stops a run still going. The queued steps hold weak_ptr copies of
    // m_alive, and those expire when the members are destroyed after this body.
    releaseWindow();
}

void MXSWebController::releaseWindow()
{
    // Order matters here: the run ends first. Next the delegate and handler are detached, so the
    // engine calls nothing on this controller while it shuts down. The view goes before the window
    // that parents its widget.
    if (m_session->isRunning())
        stopModal(kCodeClosed);  // no run may outlast its window
    if (!QCoreApplication::instance()) {
        // Too late (the process is ending): the application took the window
        // with it, and the engine cannot be shut down any more.
        (void)m_webView.release();
        return;
    }
    if (m_webView) {
        m_webView->setDelegate(nullptr);
        m_webView->removeScriptMessageHandler(kHandlerName);
        m_webView.reset();
    }
    // Deleting through a null QPointer, because the window is already gone, does nothing.
    delete m_window.data();
}

QWidget* MXSWebController::window() const
{
    return m_window.data();
}

void MXSWebController::initWebView()
{
    // An existing pair is reused. If only one of the two is left (the QPointer turns null when the
    // window is deleted elsewhere), it is released and both are made again.
    if (m_webView && m_window)
        return;
    releaseWindow();  // what is left when the window went without the view
    m_window = new Window([this] { windowClosedByUser(); });
    m_window->setWindowTitle(QGuiApplication::applicationDisplayName());
    // ApplicationModal blocks input to the host's other windows while the dialog is shown.
    m_window->setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_webView = m_factory(m_window);
    if (QWidget* view = m_webView->widget())
        layout->addWidget(view);
    m_webView->setDelegate(this);
    // Registered under JSBridge so that page messages reach didReceiveScriptMessage.
    m_webView->addScriptMessageHandler(kHandlerName);
    // The browser engine must go before the application object does.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, m_window,
                     [this] { releaseWindow(); });
}

QUrl MXSWebController::pageAddress(const QString& root, const QString& pagePath) const
{
    QString base = root;
    while (base.endsWith(u'/'))
        base.chop(1);
    QString path = pagePath;
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    QString address = base + u'/' + path;
    if (!m_strDebug.isEmpty())
        address += QStringLiteral("?debug=") + QString::fromLatin1(QUrl::toPercentEncoding(m_strDebug));
    return QUrl(address);
}

void MXSWebController::navigateToPage(const QString& pagePath)
{
    const QUrl address = pageAddress(m_strRootUrl, pagePath);
    MXS_LOG_TEXT("-[MXSWebController navigateToPage:]",
                 QStringLiteral("INFO:navigate to url:") + address.toString(QUrl::FullyEncoded));
    // General pages always use the fixed 866×600 size.
    navigateToUrl(address, kPageWidth, kPageHeight);
}

void MXSWebController::NavigateToPageForRating(const QString& pagePath)
{
    const QUrl address = pageAddress(m_strWorkflowsUrl, pagePath);
    // Each side falls back on its own when its fetched value is 0. Any path containing survey uses
    // the survey pair instead, so survey/en.html with no fetched sizes gives 706×956.
    int width = m_RatingDlgWidth ? m_RatingDlgWidth : kRatingWidth;
    int height = m_RatingDlgHeight ? m_RatingDlgHeight : kRatingHeight;
    if (pagePath.contains(QLatin1String("survey"))) {
        width = m_RatingSurveyDlgWidth ? m_RatingSurveyDlgWidth : kSurveyWidth;
        height = m_RatingSurveyDlgHeight ? m_RatingSurveyDlgHeight : kSurveyHeight;
    }
    navigateToUrl(address, width, height);
}

void MXSWebController::navigateToUrl(const QUrl& address, int width, int height)
{
    // Cleared first so that an earlier navigation's immediate failure is not reported for this
    // one.
    m_failedBeforeRun = false;
    if (!canShowWindows()) {
        failAtOnce(QStringLiteral("no window system to show"), address);
        return;
    }
    // The engine would crash the host: refuse the page, and tell the host's
    // developer why, once per page refused.
    QString why;
    // Checked before initWebView, so an engine that cannot start never gets a window or a view
    // made for it.
    if (!webview::engineCanStart(&why)) {
        qWarning("Merxa: the page is not shown: %s", qPrintable(why));
        failAtOnce(QStringLiteral("the web engine cannot start: ") + why, address);
        return;
    }
    initWebView();
    // Stops a previous load still running; its cancellation is ignored in loadFailed.
    m_webView->stopLoading();
    setWebViewSize(width, height);
    // Nothing to load (no root configured, or not a web page of the roots):
    // fail as an unreachable address would.
    if (!isWebAddress(address) || !isTrustedOrigin(address)) {
        failAtOnce(QStringLiteral("unsupported address"), address);
        return;
    }
    // Marks the dialog's own load, so that decidePolicy can end the run if this load is sent to
    // another origin.
    m_loadPending = true;
    m_webView->load(address, webview::CachePolicy::ReloadIgnoringCache);
}

void MXSWebController::failAtOnce(const QString& reason, const QUrl& address)
{
    MXS_LOG_TEXT("-[MXSWebController webView:didFailProvisionalNavigation:withError:]",
                 QStringLiteral("ERROR: FailProvisionalNavigation: %1 %2").arg(reason, address.toString(QUrl::FullyEncoded)));
    // During a run (a navigation the page asked for), failLoad ends it with -1001. Outside a run
    // stopModal does nothing, so the flag makes the next runModal return -1001.
    m_failedBeforeRun = !m_session->isRunning();
    failLoad(kCodeNavigationFailed);
}

void MXSWebController::setWebViewSize(int width, int height)
{
    if (!canShowWindows())
        return;
    initWebView();
    QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 15, 1 << 15);
    // Each side is clamped between 100 and the available screen side, and never below 100 even on
    // a tiny screen. 706×956 in a 1440×900 area becomes 706×900. With no screen, 32768 per side is
    // assumed.
    const QSize size(std::clamp(width, kMinimumSide, std::max(kMinimumSide, available.width())),
                     std::clamp(height, kMinimumSide, std::max(kMinimumSide, available.height())));
    m_window->resize(size);
    QRect frame = m_window->frameGeometry();
    // The frame is centred on the screen's available area, not on the host's window.
    frame.moveCenter(available.center());
    m_window->move(frame.topLeft());
}

void MXSWebController::showWebWindow()
{
    if (!canShowWindows())
        return;
    initWebView();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void MXSWebController::hideWebWindow()
{
    if (m_window)
        m_window->hide();
}

long MXSWebController::runModal()
{
    // A page that failed at once is reported without showing the window;
    // without a window system nothing could ever end the run.
    if (m_failedBeforeRun || !canShowWindows()) {
        // Cleared so that the failure is reported once; the next run shows the window again.
        m_failedBeforeRun = false;
        return kCodeNavigationFailed;
    }
    showWebWindow();
    // Reset before and after the run, so each run starts without a code and no flag outlives it.
    m_stopRequested = false;
    // Blocks in the modal session until stopModal calls stop, and returns the code given there.
    const long code = m_session->run();
    m_stopRequested = false;
    return code;
}

void MXSWebController::stopModal(long code)
{
    // The first reason to stop is the one reported; a stop outside a run (a
    // late failure of a page already closed) is nobody's answer.
    if (m_stopRequested || !m_session->isRunning())
        return;
    m_stopRequested = true;
    m_session->stop(code);
}

void MXSWebController::closeWindowWithCode(long code, bool hide)
{
    // The code is fixed before hiding. Hiding sends no close event, so windowClosedByUser does not
    // run.
    stopModal(code);
    if (hide)
        hideWebWindow();
}

void MXSWebController::failLoad(long code)
{
    // Clearing the pending flag keeps a later refused navigation from failing the run a second
    // time. Outside a run, only the hide takes effect.
    m_loadPending = false;
    stopModal(code);
    hideWebWindow();
}

void MXSWebController::windowClosedByUser()
{
    MXS_LOG_TEXT("-[MXSWebController windowWillClose:]", QStringLiteral("INFO: WindowClosed"));
    // A close while no run is going is ignored by stopModal.
    stopModal(kCodeClosed);
}

void MXSWebController::deferNavigation(const QString& pagePath, bool forRating)
{
    // The posted step checks this weak_ptr, not the controller, and does nothing once the
    // controller is destroyed.
    std::weak_ptr<bool> alive = m_alive;
    MXSRatingSettings::sharedInstance().getQueueSerial().async([this, alive, pagePath, forRating] {
        auto done = std::make_shared<QSemaphore>();
        // Released when the main-thread step has run, or was dropped because
        // the application is gone, so the queue never waits forever.
        std::shared_ptr<int> releaser(new int(0), [done](int* p) {
            delete p;
            done->release();
        });
        cocoa::postToMainThread([this, alive, pagePath, forRating, releaser] {
            if (alive.expired())
                return;
            if (forRating)
                NavigateToPageForRating(pagePath);
            else
                navigateToPage(pagePath);
        });
        // Dropping this copy leaves the posted lambda holding the only reference. Otherwise the
        // release would wait on this frame, and acquire would block forever.
        releaser.reset();
        // Blocks the queue's thread, so queued navigations run one at a time on the main thread,
        // each after the message in hand has been answered.
        done->acquire();
    });
}

void MXSWebController::CallBackBridge(const QVariantMap& answer)
{
    const QString json = QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(answer)).toJson(QJsonDocument::Compact));
    // The answer {callback: cb1} becomes CallBackBridge('{"callback":"cb1"}');. Escaping keeps an
    // apostrophe in a value, or a backslash from a JSON escape, from ending or changing the
    // string.
    const QString script = QStringLiteral("CallBackBridge('") + escapeForScriptString(json) + QStringLiteral("');");
    MXS_LOG_TEXT("-[MXSWebController CallBackBridge:]", QStringLiteral("INFO: js command:") + script);
    OCJSBridge(script);
}

void MXSWebController::OCJSBridge(const QString& script)
{
    // Nothing runs before the first navigation has made a view.
    if (!m_webView)
        return;
    std::weak_ptr<bool> alive = m_alive;
    // The callback copies the script and checks alive, so a result that arrives late never touches
    // a destroyed controller; it only logs.
    m_webView->evaluateJavaScript(script, [alive, script](const webview::ScriptResult& result) {
        if (alive.expired())
            return;
        if (!result.ok)
            MXS_LOG_TEXT("-[MXSWebController OCJSBridge:]_block_invoke",
                         QStringLiteral("ERROR: %1 evaluateJavaScript failed. Error: %2").arg(script, result.error));
        else
            MXS_LOG_TEXT("-[MXSWebController OCJSBridge:]_block_invoke",
                         QStringLiteral("INFO: %1 result: %2").arg(script, describe(result.value)));
    });
}

bool MXSWebController::isTrustedOrigin(const QUrl& url) const
{
    // Trusted means the same origin as either root, as webview::isSameOrigin decides.
    return webview::isSameOrigin(url, QUrl(m_strRootUrl)) || webview::isSameOrigin(url, QUrl(m_strWorkflowsUrl));
}

webview::NavigationPolicy MXSWebController::decidePolicy(const webview::NavigationAction& action)
{
    using webview::NavigationPolicy;
    const QString address = action.url.toString(QUrl::FullyEncoded);
    // Links the user activates never load inside the dialog, whatever their origin.
    if (action.type == webview::NavigationType::LinkActivated) {
        // Followed links leave the dialog for the browser, web pages only.
        if (isWebAddress(action.url)) {
            MXS_LOG_TEXT("-[MXSWebController webView:decidePolicyForNavigationAction:decisionHandler:]",
                         QStringLiteral("INFO: open in browser:") + address);
            cocoa::openUrl(action.url);
        } else {
            MXS_LOG_TEXT("-[MXSWebController webView:decidePolicyForNavigationAction:decisionHandler:]",
                         QStringLiteral("ERROR: link not opened:") + address);
        }
        return NavigationPolicy::Cancel;
    }
    // New windows are always refused. Subframes load from any origin, but their messages are
    // refused in didReceiveScriptMessage.
    if (action.newWindow || !action.mainFrame)
        return action.newWindow ? NavigationPolicy::Cancel : NavigationPolicy::Allow;
    if (isTrustedOrigin(action.url))
        return NavigationPolicy::Allow;
    MXS_LOG_TEXT("-[MXSWebController webView:decidePolicyForNavigationAction:decisionHandler:]",
                 QStringLiteral("ERROR: navigation refused:") + address);
    // When the refused navigation is the dialog's own load, for example one sent to another
    // origin, the run ends with -1001. After the load has finished, a refusal only cancels.
    if (m_loadPending)
        failLoad(kCodeNavigationFailed);  // the dialog's own page went elsewhere
    return NavigationPolicy::Cancel;
}

void MXSWebController::didFinishNavigation(const QUrl&)
{
    // The load has ended, so a refusal in decidePolicy from now on no longer fails the run.
    m_loadPending = false;
    // No context menu in the dialog's pages; nobody waits for the outcome.
    if (m_webView)
        m_webView->evaluateJavaScript(QStringLiteral("document.body.setAttribute('oncontextmenu', 'event.preventDefault();');"));
    MXS_LOG_TEXT("-[MXSWebController webView:didFinishNavigation:]", QStringLiteral("INFO: FinishNavigation"));
}

void MXSWebController::didFailNavigation(const webview::LoadError& error)
{
    loadFailed("-[MXSWebController webView:didFailNavigation:withError:]", "ERROR: FailNavigation: ", error);
}

void MXSWebController::didFailProvisionalNavigation(const webview::LoadError& error)
{
    loadFailed("-[MXSWebController webView:didFailProvisionalNavigation:withError:]",
               "ERROR: FailProvisionalNavigation: ", error);
}

void MXSWebController::loadFailed(const char* function, const char* prefix, const webview::LoadError& error)
{
    MXS_LOG_TEXT(function, QString::fromLatin1(prefix) + error.description);
    // A load replaced by a newer one is no failure of the page now shown,
    // whether or not it had been committed.
    if (error.code == webview::ErrorCancelled) {
        MXS_LOG_TEXT(function, QStringLiteral("INFO: Cancelled the first request."));
        return;
    }
    // Any other error ends the run with -1001 and hides the window.
    failLoad(kCodeNavigationFailed);
}

void MXSWebController::runJavaScriptAlert(const QString& message, const QUrl&, std::function<void()> completion)
{
    // A nested modal box over the dialog; completion runs only after OK, so the page's alert waits
    // until then.
    QMessageBox box(m_window);
    box.setText(message);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    completion();
}

void MXSWebController::didReceiveScriptMessage(const webview::ScriptMessage& message)
{
    const char* function = "-[MXSWebController userContentController:didReceiveScriptMessage:]";
    MXS_LOG_TEXT(function, QStringLiteral("INFO: message.body:%1 message.name:%2").arg(describe(message.body), message.name));
    // The counterpart of letting subframes load freely: only the top document of a trusted origin
    // is heard.
    if (!message.mainFrame || !isTrustedOrigin(message.origin)) {
        MXS_LOG_TEXT(function, QStringLiteral("ERROR: message refused from origin:%1 mainFrame:%2")
                                   .arg(message.origin.toString(), message.mainFrame ? QStringLiteral("1") : QStringLiteral("0")));
        return;
    }
    // A body that is not an object is dropped with no answer.
    if (message.body.typeId() != QMetaType::QVariantMap)
        return;
    const QVariantMap body = message.body.toMap();
    const QVariant name = body.value(QStringLiteral("function"));
    const QVariant parameters = body.value(QStringLiteral("parameters"));
    const bool answer = body.contains(QStringLiteral("callback"));

    // A function name that is not a string is passed as empty, and parameters that are not an
    // object as an empty map.
    MXSJavascriptBridge::perform(*this, name.typeId() == QMetaType::QString ? name.toString() : QString(),
                                 parameters.typeId() == QMetaType::QVariantMap ? parameters.toMap() : QVariantMap());
    // The answer is sent only when the message has a callback key, after perform has run. It
    // echoes the callback and any content unchanged.
    if (!answer)
        return;
    QVariantMap reply{{QStringLiteral("callback"), body.value(QStringLiteral("callback"))}};
    if (body.contains(QStringLiteral("content")))
        reply.insert(QStringLiteral("content"), body.value(QStringLiteral("content")));
    CallBackBridge(reply);
}

} // namespace merxa::store

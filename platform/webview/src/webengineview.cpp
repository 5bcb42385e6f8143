/*
 * Puts Qt WebEngine behind the WebView interface and turns its events into WebViewDelegate calls.
 * WebEngineView owns a QWebEngineView that shows an EnginePage, and EnginePage asks the delegate
 * about navigations and alerts. A QWebChannel exposes a ScriptBridge in a script world apart from
 * the page's, and page messages and user link activations come back through it. Navigations the
 * delegate refused are noted so that their stop is not reported as a cancel. A link the delegate
 * already allowed is approved once, so the load it starts is not put to the delegate twice.
 */
#include "webengineview.h"

#include "enginemodule.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <cmath>

namespace webview {

namespace {

// The bridge script and channel object run in the application world, apart from the page's main
// world where the handler script goes; both scripts get kPostEvent substituted in as the same
// event name.
constexpr quint32 kBridgeWorld = QWebEngineScript::ApplicationWorld;
const QString kBridgeObject = QStringLiteral("quillmapScriptBridge");
const QString kPostEvent = QStringLiteral("quillmap-script-message");
const QString kPageScriptName = QStringLiteral("quillmap-handlers-page");
const QString kBridgeScriptName = QStringLiteral("quillmap-handlers-bridge");
// Marks the one-key object that the evaluateJavaScript wrapper returns for a thrown exception.
const QString kScriptErrorKey = QStringLiteral("__quillmapScriptError");

QString readResource(const QString& path)
{
    QFile file(path);
    // A missing resource only warns and yields an empty string, so the script built from it
    // carries none of the resource's code.
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("webview: missing resource %s", qPrintable(path));
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QString jsString(const QString& text)
{
    // A JSON string is a valid script string literal.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // The compact JSON of a one-element array is ["..."]; dropping the first and last characters
    // leaves the quoted, escaped literal, so a"b becomes "a\"b".
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

// JSON numbers that are whole become integers, as the desktop platform's
// bridge hands them over; everything else as QJsonValue converts it.
QVariant toVariant(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Only integral values within ±2^53, where a double holds every integer exactly, become
        // qlonglong: 3.0 gives 3, while 3.5 and 1e300 stay doubles.
        if (std::trunc(d) == d && std::fabs(d) <= 9007199254740992.0)
            return QVariant::fromValue(static_cast<qlonglong>(d));
        return d;
    }
    case QJsonValue::Array: {
        QVariantList list;
        for (const QJsonValue& item : value.toArray())
            list.append(toVariant(item));
        return list;
    }
    case QJsonValue::Object: {
        QVariantMap map;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            map.insert(it.key(), toVariant(it.value()));
        return map;
    }
    case QJsonValue::Null:
        // Null becomes a QVariant holding nullptr, not an invalid QVariant.
        return QVariant::fromValue(nullptr);
    default:
        return value.toVariant();
    }
}

// Parses any JSON text, scalars included.
bool parseJson(const QString& text, QJsonValue* out)
{
    QJsonParseError error{};
    // The brackets let a bare scalar parse, so 42 becomes [42]. Empty text yields an empty array
    // and "1,2" yields two elements, and the size check rejects both.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return false;
    *out = doc.array().at(0);
    return true;
}

// The engine calls every navigation a page starts a followed link: those are
// Other here. The user's own activations come through
// ScriptBridge::activateLink instead.
NavigationType navigationType(QWebEnginePage::NavigationType type)
{
    switch (type) {
    case QWebEnginePage::NavigationTypeFormSubmitted: return NavigationType::FormSubmitted;
    case QWebEnginePage::NavigationTypeBackForward: return NavigationType::BackForward;
    case QWebEnginePage::NavigationTypeReload: return NavigationType::Reload;
    case QWebEnginePage::NavigationTypeRedirect: return NavigationType::Redirect;
    default: return NavigationType::Other;
    }
}

// Stands in for a new window just long enough to learn where it was going.
class PopupCatcher : public QWebEnginePage {
public:
    PopupCatcher(WebEngineView* owner, QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent)
        , m_owner(owner)
    {
        // A window.open() without an address never navigates.
        QTimer::singleShot(5000, this, &QObject::deleteLater);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // Only the first main-frame request is passed on, as a new-window action, and then the
        // catcher deletes itself. Every request is refused, so the popup page never loads
        // anything.
        if (!m_asked && isMainFrame) {
            m_asked = true;
            NavigationAction action{url, navigationType(type), true, true};
            if (WebViewDelegate* d = m_owner->delegate())
                d->decidePolicy(action);
            deleteLater();
        }
        return false;
    }

private:
    WebEngineView* m_owner;
    bool m_asked = false;
};

} // namespace

// The listed codes map one to one, and the rest fall into ranges, with explicit cases taking
// precedence. Example: -118 gives ErrorTimedOut though it lies inside -107..-199, -110 gives
// ErrorSecureConnectionFailed, -202 gives ErrorServerCertificateUntrusted and -50 gives
// ErrorUnknown.
int urlErrorCodeForNetError(int netError)
{
    switch (netError) {
    case -3: return ErrorCancelled;                       // ERR_ABORTED
    case -7: case -118: return ErrorTimedOut;             // ERR_TIMED_OUT, ERR_CONNECTION_TIMED_OUT
    case -105: case -137: return ErrorCannotFindHost;     // ERR_NAME_NOT_RESOLVED, ERR_NAME_RESOLUTION_FAILED
    case -102: case -104: case -109: return ErrorCannotConnectToHost; // refused, failed, unreachable
    case -100: case -101: return ErrorNetworkConnectionLost;          // closed, reset
    case -106: return ErrorNotConnectedToInternet;
    case -300: return ErrorBadUrl;
    case -301: case -302: return ErrorUnsupportedUrl;
    case -320: case -324: return ErrorBadServerResponse;  // invalid or empty response
    case -6: return ErrorFileDoesNotExist;
    default:
        if (netError <= -200 && netError > -300)
            return ErrorServerCertificateUntrusted;
        if (netError <= -107 && netError >= -199)
            return ErrorSecureConnectionFailed;
        return ErrorUnknown;
    }
}

ScriptBridge::ScriptBridge(WebEngineView* owner)
    : m_owner(owner)
{
}

void ScriptBridge::postMessage(const QString& detail, const QString& origin, bool mainFrame)
{
    QJsonValue packet;
    // detail must be a JSON object whose name is a string and whose body is itself a string of
    // JSON text. Any failure drops the message silently: a missing body, or a body of "", fails
    // the second parse.
    if (!parseJson(detail, &packet) || !packet.isObject())
        return;
    const QJsonObject object = packet.toObject();
    QJsonValue body;
    if (!object.value("name").isString() || !parseJson(object.value("body").toString(), &body))
        return;
    ScriptMessage message;
    message.name = object.value("name").toString();
    message.body = toVariant(body);
    // originOf lowercases the scheme and host and fills in the default port, so origins compare
    // the same way everywhere.
    message.origin = originOf(QUrl(origin));
    message.mainFrame = mainFrame;
    // deliverMessage drops names that were not registered through addScriptMessageHandler.
    m_owner->deliverMessage(message);
}

void ScriptBridge::activateLink(const QString& href, bool mainFrame, bool newWindow)
{
    m_owner->linkActivated(QUrl(href), mainFrame, newWindow);
}

EnginePage::EnginePage(WebEngineView* owner, QObject* parent)
    : QWebEnginePage(parent)
    , m_owner(owner)
{
}

bool EnginePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame)
{
    WebViewDelegate* d = m_owner->delegate();
    // With no delegate, every navigation is allowed.
    if (!d)
        return true;
    // A load that linkActivated started after the delegate allowed it comes back here as a typed
    // main-frame request for the approved URL. takeApproval consumes that approval so the delegate
    // is not asked a second time.
    if (isMainFrame && type == NavigationTypeTyped && m_owner->takeApproval(url))
        return true;
    const bool allowed = d->decidePolicy({url, navigationType(type), isMainFrame, false}) == NavigationPolicy::Allow;
    // Refused main-frame URLs are remembered so that the stop the engine then reports is not
    // passed on as a cancelled load.
    if (!allowed && isMainFrame)
        m_owner->noteRefused(url);
    return allowed;
}

QWebEnginePage* EnginePage::createWindow(WebWindowType)
{
    // Each request for a new window gets a short-lived PopupCatcher parented to this page instead
    // of a real page; the kind of window requested is not used.
    return new PopupCatcher(m_owner, profile(), this);
}

void EnginePage::javaScriptAlert(const QUrl& securityOrigin, const QString& msg)
{
    WebViewDelegate* d = m_owner->delegate();
    if (!d)
        return;
    // The page is blocked until the alert is dismissed; wait here for the
    // delegate's completion, whether it comes at once or after a dialog.
    auto done = std::make_shared<bool>(false);
    // A nested event loop keeps the page blocked until the delegate calls completion; the QPointer
    // makes a completion that runs after this function returned do nothing.
    QEventLoop loop;
    QPointer<QEventLoop> loopGuard(&loop);
    d->runJavaScriptAlert(msg, originOf(securityOrigin), [done, loopGuard] {
        *done = true;
        if (loopGuard)
            loopGuard->quit();
    });
    // done covers a completion called synchronously, before exec could start, which would
    // otherwise leave the loop waiting for a quit that already happened.
    if (!*done)
        loop.exec();
}

// Without a panel of their own, confirm() and prompt() answer "cancel", as a
// web view without such callbacks does.
bool EnginePage::javaScriptConfirm(const QUrl&, const QString&)
{
    return false;
}

bool EnginePage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*)
{
    return false;
}

// The page, channel and bridge are children of this object. The QWebEngineView is a child of the
// parent widget and is held through a QPointer, because that widget may delete it first.
WebEngineView::WebEngineView(QWidget* parent)
    : m_view(new QWebEngineView(parent))
{
    m_page = new EnginePage(this, this);
    m_channel = new QWebChannel(this);
    m_bridge = new ScriptBridge(this);
    m_bridge->setParent(this);
    m_channel->registerObject(kBridgeObject, m_bridge);
    // The channel is bound to the application world, so only scripts in that world can reach
    // kBridgeObject.
    m_page->setWebChannel(m_channel, kBridgeWorld);
    m_view->setPage(m_page);

    // The bridge script is qwebchannel.js followed by handlers_bridge.js, with its @EVENT@ and
    // @OBJECT@ placeholders replaced by JS string literals; it is injected at document creation
    // into every frame.
    QString bridgeSource = readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    bridgeSource += QLatin1Char('\n');
    bridgeSource += readResource(QStringLiteral(":/quillmap/webview/handlers_bridge.js"))
                        .replace(QLatin1String("@EVENT@"), jsString(kPostEvent))
                        .replace(QLatin1String("@OBJECT@"), jsString(kBridgeObject));
    QWebEngineScript bridgeScript;
    bridgeScript.setName(kBridgeScriptName);
    bridgeScript.setSourceCode(bridgeSource);
    bridgeScript.setInjectionPoint(QWebEngineScript::DocumentCreation);
    bridgeScript.setWorldId(kBridgeWorld);
    bridgeScript.setRunsOnSubFrames(true);
    m_page->scripts().insert(bridgeScript);

    // Every load report the delegate receives starts from this signal.
    connect(m_page, &QWebEnginePage::loadingChanged, this, &WebEngineView::onLoadingChanged);
}

WebEngineView::~WebEngineView()
{
    *m_alive = false;
    // With the delegate cleared first, loadingChanged signals sent while the view and page are
    // torn down find no delegate and are ignored.
    m_delegate = nullptr;
    // The view goes before the page it shows.
    delete m_view.data();
    delete m_page;
}

QWidget* WebEngineView::widget() const
{
    return m_view.data();
}

void WebEngineView::setDelegate(WebViewDelegate* delegate)
{
    m_delegate = delegate;
}

void WebEngineView::addScriptMessageHandler(const QString& name)
{
    // Empty and duplicate names are ignored, so each name appears once in m_handlerNames.
    if (name.isEmpty() || m_handlerNames.contains(name))
        return;
    m_handlerNames.append(name);
    installPageWorldScript();
}

void WebEngineView::removeScriptMessageHandler(const QString& name)
{
    // Unknown names change nothing; otherwise the page script is rebuilt without the name.
    if (m_handlerNames.removeAll(name) == 0)
        return;
    installPageWorldScript();
}

void WebEngineView::installPageWorldScript()
{
    QWebEngineScriptCollection& scripts = m_page->scripts();
    // Any earlier copy is removed first, so new documents get at most one handler script, carrying
    // the current names.
    for (const QWebEngineScript& old : scripts.find(kPageScriptName))
        scripts.remove(old);
    // With no names left nothing is injected; messages the current document still sends are
    // dropped by deliverMessage because their names are no longer listed.
    if (m_handlerNames.isEmpty())
        return;
    // The names go in as a JSON array literal, for example ["a","b"].
    const QString names = QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(m_handlerNames)).toJson(QJsonDocument::Compact));
    const QString source = readResource(QStringLiteral(":/quillmap/webview/handlers_page.js"))
                               .replace(QLatin1String("@NAMES@"), names)
                               .replace(QLatin1String("@EVENT@"), jsString(kPostEvent));
    QWebEngineScript script;
    script.setName(kPageScriptName);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    scripts.insert(script);
    // The current document gets the new handlers too (main frame only).
    m_page->runJavaScript(source, QWebEngineScript::MainWorld);
}

void WebEngineView::load(const QUrl& url, CachePolicy policy)
{
    QWebEngineHttpRequest request(url);
    // Only ReloadIgnoringCache adds no-cache headers; other policies send the request unchanged.
    if (policy == CachePolicy::ReloadIgnoringCache) {
        request.setHeader("Cache-Control", "no-cache");
        request.setHeader("Pragma", "no-cache");
    }
    m_page->load(request);
}

void WebEngineView::stopLoading()
{
    // A load this stops reaches onLoadingChanged as stopped and is reported as cancelled.
    m_page->triggerAction(QWebEnginePage::Stop);
}

QUrl WebEngineView::url() const
{
    return m_page->url();
}

void WebEngineView::evaluateJavaScript(const QString& script, ScriptCompletion completion)
{
    // The try statement's completion value is the script's own; an exception
    // comes back as a marked object. Top-level let/const stay local to the script.
    const QString wrapped = QStringLiteral("try {\n%1\n} catch (e) { ({%2: String(e)}) }")
                                .arg(script, jsString(kScriptErrorKey));
    // Without a completion, the result is never read.
    if (!completion) {
        m_page->runJavaScript(wrapped, QWebEngineScript::MainWorld);
        return;
    }
    // The completion runs only while the view exists; once the view is destroyed the weak pointer
    // has expired and the result is dropped.
    std::weak_ptr<bool> alive = m_alive;
    m_page->runJavaScript(wrapped, QWebEngineScript::MainWorld,
                          [alive, completion = std::move(completion)](const QVariant& value) {
                              if (alive.expired())
                                  return;
                              ScriptResult result;
                              const QVariantMap map = value.toMap();
                              // A map holding exactly the error key counts as a thrown exception:
                              // throw new Error("x") gives ok false and error "Error: x". A script
                              // whose own value is such a one-key object is read the same way, and
                              // any other value, objects included, is returned as it is.
                              if (value.typeId() == QMetaType::QVariantMap && map.size() == 1
                                  && map.contains(kScriptErrorKey)) {
                                  result.ok = false;
                                  result.error = map.value(kScriptErrorKey).toString();
                              } else {
                                  result.value = value;
                              }
                              completion(result);
                          });
}

void WebEngineView::deliverMessage(const ScriptMessage& message)
{
    if (m_delegate && m_handlerNames.contains(message.name))
        m_delegate->didReceiveScriptMessage(message);
}

void WebEngineView::linkActivated(const QUrl& url, bool mainFrame, bool newWindow)
{
    // Invalid URLs are dropped before the delegate hears of them.
    if (!url.isValid())
        return;
    const NavigationAction action{url, NavigationType::LinkActivated, mainFrame, newWindow};
    // With no delegate, the link counts as allowed.
    if (m_delegate && m_delegate->decidePolicy(action) != NavigationPolicy::Allow)
        return;
    // Followed where the page asked, unless that is a new window, which
    // this view never opens.
    if (newWindow || !mainFrame)
        return;
    // The approval lets acceptNavigationRequest pass the load started here without asking the
    // delegate again.
    m_approvedLink = url;
    m_page->load(url);
}

bool WebEngineView::takeApproval(const QUrl& url)
{
    // An approval is used once and only for the same URL; a request for a different URL leaves it
    // in place.
    if (m_approvedLink.isEmpty() || m_approvedLink != url)
        return false;
    m_approvedLink.clear();
    return true;
}

void WebEngineView::noteRefused(const QUrl& url)
{
    m_refused.append(url);
    // Only the eight most recent refusals are kept, and the oldest go first.
    while (m_refused.size() > 8)
        m_refused.removeFirst();
}

void WebEngineView::onLoadingChanged(const QWebEngineLoadingInfo& info)
{
    // Without a delegate, load events are dropped.
    if (!m_delegate)
        return;
    switch (info.status()) {
    // A started load needs no report.
    case QWebEngineLoadingInfo::LoadStartedStatus:
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_delegate->didFinishNavigation(info.url());
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        // The engine reports a navigation the delegate refused as stopped;
        // for the delegate it never started.
        if (m_refused.removeOne(info.url()))
            return;
        // Stopped, or replaced by a newer load before it was shown.
        m_delegate->didFailProvisionalNavigation(
            {info.url(), ErrorCancelled, QStringLiteral("The load was cancelled.")});
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        break;
    }
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        // The server answered with a document (a 404 page, say): it is shown.
        m_delegate->didFinishNavigation(info.url());
        return;
    }
    LoadError error;
    error.url = info.url();
    // Example: net error -105 gives ErrorCannotFindHost, with a description ending in "(net error
    // -105)".
    error.code = urlErrorCodeForNetError(info.errorCode());
    error.description = QStringLiteral("%1 (net error %2)").arg(info.errorString()).arg(info.errorCode());
    if (info.errorDomain() == QWebEngineLoadingInfo::InternalErrorDomain)
        m_delegate->didFailNavigation(error);   // the document had been committed
    else
        m_delegate->didFailProvisionalNavigation(error);  // no answer from the server
}

} // namespace webview

// The module's one entry point (enginemodule.h).
extern "C" Q_DECL_EXPORT webview::WebView* quillmap_webview_create(QWidget* parent)
{
    // createWebViewFromModule wraps the result in a unique_ptr; a null result is reported there as
    // the module having made no view.
    return new webview::WebEngineView(parent);
}

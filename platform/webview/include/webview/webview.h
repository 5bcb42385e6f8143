// The web view of the SDK's dialog: what its controller needs of a browser
// engine, and nothing more. Pages talk to the application as they would on the
// desktop platform the dialog was made for: they post to
// window.webkit.messageHandlers.<name>.postMessage(body), and the application
// answers by running script in the page.
//
// Thread: the main (GUI) thread only. Every delegate call arrives there,
// asynchronously with respect to the call that caused it.
// Ownership: the caller owns the WebView; the WebView owns its widget until
// the caller reparents it (the widget may then die with its new parent, the
// WebView copes). The delegate is not owned and must outlive its registration.
#pragma once

#include "quillmapwebview_export.h"

#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

namespace webview {

// Load error codes, in the URL-loading domain the dialog's callers know.
inline constexpr int ErrorCancelled = -999;             // replaced by a newer load, or stopped
inline constexpr int ErrorUnknown = -1;
inline constexpr int ErrorBadUrl = -1000;
inline constexpr int ErrorTimedOut = -1001;
inline constexpr int ErrorUnsupportedUrl = -1002;
inline constexpr int ErrorCannotFindHost = -1003;
inline constexpr int ErrorCannotConnectToHost = -1004;
inline constexpr int ErrorNetworkConnectionLost = -1005;
inline constexpr int ErrorNotConnectedToInternet = -1009;
inline constexpr int ErrorBadServerResponse = -1011;
inline constexpr int ErrorFileDoesNotExist = -1100;
inline constexpr int ErrorSecureConnectionFailed = -1200;
inline constexpr int ErrorServerCertificateUntrusted = -1202;

enum class NavigationType {
    // The user followed a link of the top document (click, middle click,
    // keyboard). Links followed by scripts, and by the user inside frames,
    // are Other.
    LinkActivated,
    FormSubmitted,
    BackForward,
    Reload,
    Redirect,
    Other,          // loads of the application, script-set locations
};

struct NavigationAction {
    QUrl url;
    NavigationType type = NavigationType::Other;
    bool mainFrame = true;
    // The page asked for a new window (a target=_blank link, window.open).
    // The view never opens one itself: whatever the policy, the new window is
    // not created.
    bool newWindow = false;
};

enum class NavigationPolicy { Allow, Cancel };

struct LoadError {
    QUrl url;
    int code = ErrorUnknown;
    QString description;  // readable, for logs
};

struct ScriptMessage {
    QString name;        // the handler the page posted to
    QVariant body;       // the posted value, as JSON maps to QVariant
    QUrl origin;         // scheme, host and port of the posting frame's document
    bool mainFrame = true;
};

struct ScriptResult {
    bool ok = true;
    QVariant value;      // what the script evaluated to, when ok
    QString error;       // why it failed, when not ok
};
using ScriptCompletion = std::function<void(const ScriptResult&)>;

enum class CachePolicy {
    UseProtocol,             // whatever the server's caching headers allow
    ReloadIgnoringCache,     // always fetch from the server
};

// The callbacks of a view. Defaults allow every navigation and ignore the rest.
class QUILLMAPWEBVIEW_EXPORT WebViewDelegate {
public:
    virtual ~WebViewDelegate();

    virtual NavigationPolicy decidePolicy(const NavigationAction& action);
    // The main frame's document loaded completely.
    virtual void didFinishNavigation(const QUrl& url);
    // The main frame's load failed before its document was committed.
    virtual void didFailProvisionalNavigation(const LoadError& error);
    // The main frame's load failed after its document was committed.
    virtual void didFailNavigation(const LoadError& error);
    // A script called alert(). The page waits until completion is called
    // (once); a delegate may run a modal dialog before calling it.
    virtual void runJavaScriptAlert(const QString& message, const QUrl& origin,
                                    std::function<void()> completion);
    // A page posted to a handler registered with addScriptMessageHandler.
    // The origin and frame are the engine's, never the page's say. (The Qt
    // WebEngine view hears only the top document: frames have the handlers
    // but their posts go nowhere.)
    virtual void didReceiveScriptMessage(const ScriptMessage& message);
};

class QUILLMAPWEBVIEW_EXPORT WebView {
public:
    virtual ~WebView();

    // The widget that shows the page; null once its new parent deleted it.
    virtual QWidget* widget() const = 0;

    virtual void setDelegate(WebViewDelegate* delegate) = 0;

    // Makes window.webkit.messageHandlers.<name> exist in every document
    // created from now on (and in the current one).
    virtual void addScriptMessageHandler(const QString& name) = 0;
    virtual void removeScriptMessageHandler(const QString& name) = 0;

    virtual void load(const QUrl& url, CachePolicy policy = CachePolicy::UseProtocol) = 0;
    virtual void stopLoading() = 0;
    virtual QUrl url() const = 0;

    // Runs script in the main frame's page world; completion (optional) gets
    // the completion value or the exception.
    virtual void evaluateJavaScript(const QString& script, ScriptCompletion completion = {}) = 0;
};

// The browser-engine view (Qt WebEngine). The engine is a module of its own,
// loaded by the first call, so a process that never shows a page never maps
// Qt WebEngine. Qt WebEngine reads its environment (QTWEBENGINE_CHROMIUM_FLAGS,
// QTWEBENGINE_DISABLE_SANDBOX) when the first view is made.
// The engine requires Qt::AA_ShareOpenGLContexts to be set before the
// QApplication is constructed. This library sets it when it is loaded, if no
// application exists yet: a host that links it (or opens it before making
// its application) needs to do nothing. A host that opens it after making its
// application without the attribute gets no engine (see engineCanStart).
// When the engine cannot start or the module cannot be loaded, a warning line
// says why, and the view returned is blank: each load fails
// (didFailProvisionalNavigation, ErrorUnknown, the reason in the description)
// and each script fails. Without a QApplication its widget() is null.
QUILLMAPWEBVIEW_EXPORT std::unique_ptr<WebView> createWebView(QWidget* parent = nullptr);

// Whether this process can start the engine: a QApplication exists and was
// made with Qt::AA_ShareOpenGLContexts (without it the engine would crash the
// process). When not, why says so in one sentence.
QUILLMAPWEBVIEW_EXPORT bool engineCanStart(QString* why = nullptr);

// The same, from the module at modulePath.
QUILLMAPWEBVIEW_EXPORT std::unique_ptr<WebView> createWebViewFromModule(const QString& modulePath,
                                                                         QWidget* parent = nullptr);

// Where createWebView finds the module: $QUILLMAP_WEBVIEW_MODULE when set,
// else libQuillmapWebViewEngine.so in the folder this library was loaded from.
QUILLMAPWEBVIEW_EXPORT QString engineModulePath();

// scheme://host:port of url, the port made explicit; an empty URL when url
// has no host (about:, data:, file:), which is the same origin as nothing.
QUILLMAPWEBVIEW_EXPORT QUrl originOf(const QUrl& url);

// Same scheme, host and port; never true for URLs without a host.
QUILLMAPWEBVIEW_EXPORT bool isSameOrigin(const QUrl& a, const QUrl& b);

} // namespace webview

// The Qt WebEngine view behind webview::createWebView, built into the engine
// module (enginemodule.h). Private to that module.
#pragma once

#include "webview/webview.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWebEnginePage>

class QWebChannel;
class QWebEngineLoadingInfo;
class QWebEngineView;

namespace webview {

class WebEngineView;

// The one object the bridge world sees over the channel.
class ScriptBridge : public QObject {
    Q_OBJECT
public:
    explicit ScriptBridge(WebEngineView* owner);

public slots:
    // detail: {"name": handler, "body": JSON text}; origin: the frame's
    // location.origin; mainFrame: whether the frame is the top one.
    void postMessage(const QString& detail, const QString& origin, bool mainFrame);
    // The user activated a link to href (newWindow: asked for a new window).
    void activateLink(const QString& href, bool mainFrame, bool newWindow);

private:
    WebEngineView* m_owner;
};

// Asks the owner's delegate about navigations, reports alerts, and turns
// requests for new windows into policy questions.
class EnginePage : public QWebEnginePage {
    Q_OBJECT
public:
    explicit EnginePage(WebEngineView* owner, QObject* parent);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg,
                          const QString& defaultValue, QString* result) override;

private:
    WebEngineView* m_owner;
};

class WebEngineView final : public QObject, public WebView {
    Q_OBJECT
public:
    explicit WebEngineView(QWidget* parent);
    ~WebEngineView() override;

    QWidget* widget() const override;
    void setDelegate(WebViewDelegate* delegate) override;
    void addScriptMessageHandler(const QString& name) override;
    void removeScriptMessageHandler(const QString& name) override;
    void load(const QUrl& url, CachePolicy policy) override;
    void stopLoading() override;
    QUrl url() const override;
    void evaluateJavaScript(const QString& script, ScriptCompletion completion) override;

    WebViewDelegate* delegate() const { return m_delegate; }
    void deliverMessage(const ScriptMessage& message);
    // A main-frame navigation the delegate cancelled.
    void noteRefused(const QUrl& url);
    void linkActivated(const QUrl& url, bool mainFrame, bool newWindow);
    // Takes the approval of a followed link the delegate allowed already.
    bool takeApproval(const QUrl& url);

private:
    void onLoadingChanged(const QWebEngineLoadingInfo& info);
    void installPageWorldScript();

    QPointer<QWebEngineView> m_view;
    EnginePage* m_page = nullptr;
    QWebChannel* m_channel = nullptr;
    ScriptBridge* m_bridge = nullptr;
    WebViewDelegate* m_delegate = nullptr;
    QStringList m_handlerNames;
    QList<QUrl> m_refused;
    QUrl m_approvedLink;
    // Lets completions of scripts still running in the page find out that
    // the view is gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Maps a Chromium net error (as Qt WebEngine reports it) to the URL-loading
// code the dialog's callers know; ErrorUnknown for anything unlisted.
int urlErrorCodeForNetError(int netError);

} // namespace webview

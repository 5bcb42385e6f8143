// The SDK's modal web dialog: one window with one web view that shows a page
// of the SDK's web service, sized for the page, and runs application-modally
// until the page closes it, a load fails, or the user closes the window.
// Pages talk back through the script message handler "JSBridge"; messages are
// carried out by MXSJavascriptBridge and answered through the page function
// CallBackBridge.
//
// Only the top document of a page on the origin of the general root
// (WebUrl) or of the rating root (WorkflowsUrl) is heard, and the dialog's
// own navigations stay on those origins. Links the user follows open in the
// default browser (http and https only).
//
// Thread: main thread, except that page-requested navigations hop through
// the rating settings' serial queue "QUEUE_SERIAL" back to the main thread.
// Ownership: the store holds the process's dialog (sharedInstance); the
// window and its web view are made on the first navigation (which is when
// the browser engine is loaded; a process that shows no page never loads it)
// and live until the application is about to quit (releaseWindow). Without
// the engine, pages fail as unreachable ones do (-1001). A host without a
// QApplication cannot show the dialog: its pages fail at once (-1001).
#pragma once

#include "WebDialog.h"

#include <webview/webview.h>

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>

class QWidget;

namespace cocoa {
class ModalSession;
}

namespace merxa::store {

class MXSWebController final : public WebDialog, private webview::WebViewDelegate {
public:
    // Makes the dialog's web view inside the given window.
    using WebViewFactory = std::function<std::unique_ptr<webview::WebView>(QWidget* window)>;

    // Run codes of runModal.
    static constexpr long kCodeClosed = 0;           // the page (CloseWindow) or the user closed it
    static constexpr long kCodeNavigationFailed = -1001;

    // The process's dialog, on the browser engine; made on first use.
    static std::shared_ptr<MXSWebController> sharedInstance();

    explicit MXSWebController(WebViewFactory factory);
    ~MXSWebController() override;

    // WebDialog
    void setStrRootUrl(const QString& url) override { m_strRootUrl = url; }
    void setStrDebug(const QString& debug) override { m_strDebug = debug; }
    void setStrWorkflowsUrl(const QString& url) override { m_strWorkflowsUrl = url; }
    void setRatingDlgWidth(int width) override { m_RatingDlgWidth = width; }
    void setRatingDlgHeight(int height) override { m_RatingDlgHeight = height; }
    void setRatingSurveyDlgWidth(int width) override { m_RatingSurveyDlgWidth = width; }
    void setRatingSurveyDlgHeight(int height) override { m_RatingSurveyDlgHeight = height; }
    void navigateToPage(const QString& pagePath) override;
    void NavigateToPageForRating(const QString& pagePath) override;
    long runModal() override;

    QString strRootUrl() const { return m_strRootUrl; }
    QString strDebug() const { return m_strDebug; }
    QString strWorkflowsUrl() const { return m_strWorkflowsUrl; }
    int RatingDlgWidth() const { return m_RatingDlgWidth; }
    int RatingDlgHeight() const { return m_RatingDlgHeight; }
    int RatingSurveyDlgWidth() const { return m_RatingSurveyDlgWidth; }
    int RatingSurveyDlgHeight() const { return m_RatingSurveyDlgHeight; }

    // Loads address at width x height (content size, clamped to the screen).
    void navigateToUrl(const QUrl& address, int width, int height);
    // Sets the window's content size (clamped to the screen) and centres it.
    void setWebViewSize(int width, int height);
    void showWebWindow();
    void hideWebWindow();
    // Stops the modal run with code; hides the window when hide is true.
    void closeWindowWithCode(long code, bool hide);
    // Answers the page: CallBackBridge('<answer as JSON>').
    void CallBackBridge(const QVariantMap& answer);
    // Runs script in the page and logs how it ended.
    void OCJSBridge(const QString& script);

    // Navigates to pagePath after the current message has been answered:
    // through the serial queue and back on the main thread.
    void deferNavigation(const QString& pagePath, bool forRating);

    // The window and the web view, once made (null before the first navigation).
    QWidget* window() const;
    // Lets the window and its web view go (the next navigation makes new
    // ones). Happens by itself when the application is about to quit; a host
    // that ends without quitting its event loop calls it before the
    // application object goes.
    void releaseWindow();
    webview::WebView* webView() const { return m_webView.get(); }

    // "<root>/<pagePath>", plus "?debug=<encoded>" when a debug parameter is set.
    QUrl pageAddress(const QString& root, const QString& pagePath) const;

private:
    // webview::WebViewDelegate
    webview::NavigationPolicy decidePolicy(const webview::NavigationAction& action) override;
    void didFinishNavigation(const QUrl& url) override;
    void didFailProvisionalNavigation(const webview::LoadError& error) override;
    void didFailNavigation(const webview::LoadError& error) override;
    void runJavaScriptAlert(const QString& message, const QUrl& origin, std::function<void()> completion) override;
    void didReceiveScriptMessage(const webview::ScriptMessage& message) override;

    void initWebView();
    bool isTrustedOrigin(const QUrl& url) const;
    void stopModal(long code);
    void failLoad(long code);
    // A navigation that cannot even start: reported by the run that follows.
    void failAtOnce(const QString& reason, const QUrl& address);
    void loadFailed(const char* function, const char* prefix, const webview::LoadError& error);
    void windowClosedByUser();

    int m_RatingDlgWidth = 0;
    int m_RatingDlgHeight = 0;
    int m_RatingSurveyDlgWidth = 0;
    int m_RatingSurveyDlgHeight = 0;
    QString m_strRootUrl;
    QString m_strDebug;
    QString m_strWorkflowsUrl;
    std::unique_ptr<webview::WebView> m_webView;

    WebViewFactory m_factory;
    class Window;
    QPointer<Window> m_window;
    std::unique_ptr<cocoa::ModalSession> m_session;
    bool m_stopRequested = false;   // the current run already has its code
    bool m_failedBeforeRun = false; // the last navigation failed at once, outside a run
    bool m_loadPending = false;     // the dialog's own load has not ended yet
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace merxa::store

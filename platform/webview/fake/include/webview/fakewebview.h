// A scripted web view for unit tests of code that drives a webview::WebView.
// It records what the application asks of the view (loads, stops, scripts,
// handlers) and lets the test play the page's part (posts, navigations,
// load outcomes, alerts). Nothing is fetched or rendered; its widget is a
// plain QWidget so windows around it behave as real ones.
//
// Thread: the main thread. Script completions arrive later on the event
// loop, as a real view's would; everything the test triggers is synchronous.
#pragma once

#include "webview/webview.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace webview {

class FakeWebView final : public WebView {
public:
    struct Load {
        QUrl url;
        CachePolicy policy;
    };

    explicit FakeWebView(QWidget* parent = nullptr);
    ~FakeWebView() override;

    QWidget* widget() const override;
    void setDelegate(WebViewDelegate* delegate) override;
    void addScriptMessageHandler(const QString& name) override;
    void removeScriptMessageHandler(const QString& name) override;
    void load(const QUrl& url, CachePolicy policy) override;
    void stopLoading() override;
    QUrl url() const override;
    void evaluateJavaScript(const QString& script, ScriptCompletion completion) override;

    // What the application did.
    WebViewDelegate* delegate() const { return m_delegate; }
    const QList<Load>& loads() const { return m_loads; }
    int stopCount() const { return m_stops; }
    const QStringList& evaluatedScripts() const { return m_scripts; }
    const QStringList& handlerNames() const { return m_handlers; }

    // How scripts end; by default they succeed with no value.
    void setScriptResponder(std::function<ScriptResult(const QString& script)> responder);

    // The page's part. Each returns false when nobody was there to hear it
    // (no delegate, or no such handler).
    bool postMessage(const QString& handler, const QVariant& body, const QUrl& origin,
                     bool mainFrame = true);
    NavigationPolicy requestNavigation(const NavigationAction& action);
    bool finishNavigation();
    bool failProvisionalNavigation(int code, const QString& description = QStringLiteral("failed"));
    bool failNavigation(int code, const QString& description = QStringLiteral("failed"));
    // Raises an alert; returns whether the delegate dismissed it (synchronously
    // or within the nested wait that a real page would be blocked in).
    bool alert(const QString& message);

private:
    QPointer<QWidget> m_widget;
    WebViewDelegate* m_delegate = nullptr;
    QList<Load> m_loads;
    int m_stops = 0;
    QStringList m_scripts;
    QStringList m_handlers;
    std::function<ScriptResult(const QString&)> m_responder;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace webview

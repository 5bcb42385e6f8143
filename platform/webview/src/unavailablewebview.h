// The view createWebView hands out when the engine module cannot be loaded:
// a blank widget whose loads fail as an unreachable page's do (the delegate
// hears didFailProvisionalNavigation, later, on the main thread) and whose
// scripts fail. The caller's flow stays the one of a failed load.
#pragma once

#include "webview/webview.h"

#include <QPointer>
#include <QWidget>

namespace webview {

class UnavailableWebView final : public WebView {
public:
    // reason: why the engine is missing; every failure describes it.
    UnavailableWebView(const QString& reason, QWidget* parent);
    ~UnavailableWebView() override;

    QWidget* widget() const override;
    void setDelegate(WebViewDelegate* delegate) override;
    void addScriptMessageHandler(const QString& name) override;
    void removeScriptMessageHandler(const QString& name) override;
    void load(const QUrl& url, CachePolicy policy) override;
    void stopLoading() override;
    QUrl url() const override;
    void evaluateJavaScript(const QString& script, ScriptCompletion completion) override;

private:
    QString m_reason;
    QPointer<QWidget> m_widget;
    WebViewDelegate* m_delegate = nullptr;
    QUrl m_url;
    // A newer load or a stop drops the failure still on its way.
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace webview

/*
 * Implements the engine-less view: loads and scripts fail through calls queued on the application
 * object, so they arrive later, on the main thread. Each queued call holds a weak pointer to
 * m_alive and checks it first, so a call still queued when the view is destroyed does nothing. A
 * load's call also carries a generation number, so a newer load or a stop silences it.
 */
#include "unavailablewebview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMetaObject>

namespace webview {

namespace {

// Delegate calls arrive later, on the main thread, as the engine's would.
void post(std::function<void()> call)
{
    // Without an application object nothing is queued, so that failure is never reported.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

} // namespace

UnavailableWebView::UnavailableWebView(const QString& reason, QWidget* parent)
    : m_reason(reason)
    // Widgets need a QApplication: without one the view has none (a widget
    // would end the process).
    , m_widget(qobject_cast<QApplication*>(QCoreApplication::instance()) ? new QWidget(parent) : nullptr)
{
}

UnavailableWebView::~UnavailableWebView()
{
    *m_alive = false;
    delete m_widget.data();
}

QWidget* UnavailableWebView::widget() const
{
    return m_widget.data();
}

void UnavailableWebView::setDelegate(WebViewDelegate* delegate)
{
    m_delegate = delegate;
}

void UnavailableWebView::addScriptMessageHandler(const QString&) {}
void UnavailableWebView::removeScriptMessageHandler(const QString&) {}

void UnavailableWebView::load(const QUrl& url, CachePolicy)
{
    m_url = url;
    // Example: load A, then load B before the queue runs; A's call sees generation 1 against 2 and
    // returns, and only B fails.
    const quint64 generation = ++m_generation;
    std::weak_ptr<bool> alive = m_alive;
    const LoadError error{url, ErrorUnknown, QStringLiteral("The web engine is not available: ") + m_reason};
    post([this, alive, generation, error] {
        if (alive.expired() || generation != m_generation || !m_delegate)
            return;
        m_delegate->didFailProvisionalNavigation(error);
    });
}

void UnavailableWebView::stopLoading()
{
    ++m_generation;
}

QUrl UnavailableWebView::url() const
{
    return m_url;
}

void UnavailableWebView::evaluateJavaScript(const QString&, ScriptCompletion completion)
{
    if (!completion)
        return;
    std::weak_ptr<bool> alive = m_alive;
    const ScriptResult result{false, {}, QStringLiteral("The web engine is not available: ") + m_reason};
    post([alive, completion = std::move(completion), result] {
        if (!alive.expired())
            completion(result);
    });
}

} // namespace webview

/*
 * Records each call the application makes on the view and plays the page's side to the delegate
 * when the test asks. Script completions are posted through a zero-delay timer and dropped if the
 * view has been destroyed by then. alert waits in a nested event loop, so a delegate that answers
 * later still counts as having dismissed it.
 */
#include "webview/fakewebview.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace webview {

FakeWebView::FakeWebView(QWidget* parent)
    : m_widget(new QWidget(parent))
{
    m_widget->setObjectName(QStringLiteral("FakeWebView"));
}

FakeWebView::~FakeWebView()
{
    *m_alive = false;
    // m_widget is a QPointer, so if a new parent already deleted the widget, data() is null and
    // nothing is deleted twice.
    delete m_widget.data();
}

QWidget* FakeWebView::widget() const
{
    return m_widget.data();
}

void FakeWebView::setDelegate(WebViewDelegate* delegate)
{
    m_delegate = delegate;
}

void FakeWebView::addScriptMessageHandler(const QString& name)
{
    // Empty names and repeats are skipped, so each handler appears once and removeAll drops it
    // entirely.
    if (!name.isEmpty() && !m_handlers.contains(name))
        m_handlers.append(name);
}

void FakeWebView::removeScriptMessageHandler(const QString& name)
{
    m_handlers.removeAll(name);
}

void FakeWebView::load(const QUrl& url, CachePolicy policy)
{
    m_loads.append({url, policy});
}

void FakeWebView::stopLoading()
{
    ++m_stops;
}

QUrl FakeWebView::url() const
{
    // The current URL is the last one requested, or empty before any load; the navigation events
    // report it.
    return m_loads.isEmpty() ? QUrl() : m_loads.last().url;
}

void FakeWebView::evaluateJavaScript(const QString& script, ScriptCompletion completion)
{
    m_scripts.append(script);
    if (!completion)
        return;
    // The responder runs at call time rather than at delivery, and its result is captured by
    // value.
    const ScriptResult result = m_responder ? m_responder(script) : ScriptResult{};
    std::weak_ptr<bool> alive = m_alive;
    // The weak pointer expires when the view's shared flag is destroyed, so a completion still
    // queued at that point is dropped.
    QTimer::singleShot(0, QCoreApplication::instance(), [alive, completion, result] {
        if (!alive.expired())
            completion(result);
    });
}

void FakeWebView::setScriptResponder(std::function<ScriptResult(const QString&)> responder)
{
    m_responder = std::move(responder);
}

bool FakeWebView::postMessage(const QString& handler, const QVariant& body, const QUrl& origin,
                              bool mainFrame)
{
    // Only registered handlers hear posts, and the origin is reduced to scheme, host and port as
    // an engine would report it.
    if (!m_delegate || !m_handlers.contains(handler))
        return false;
    m_delegate->didReceiveScriptMessage({handler, body, originOf(origin), mainFrame});
    return true;
}

NavigationPolicy FakeWebView::requestNavigation(const NavigationAction& action)
{
    return m_delegate ? m_delegate->decidePolicy(action) : NavigationPolicy::Allow;
}

bool FakeWebView::finishNavigation()
{
    if (!m_delegate)
        return false;
    m_delegate->didFinishNavigation(url());
    return true;
}

bool FakeWebView::failProvisionalNavigation(int code, const QString& description)
{
    if (!m_delegate)
        return false;
    m_delegate->didFailProvisionalNavigation({url(), code, description});
    return true;
}

bool FakeWebView::failNavigation(int code, const QString& description)
{
    if (!m_delegate)
        return false;
    m_delegate->didFailNavigation({url(), code, description});
    return true;
}

bool FakeWebView::alert(const QString& message)
{
    if (!m_delegate)
        return false;
    auto done = std::make_shared<bool>(false);
    QEventLoop loop;
    // The QPointer stops a completion that arrives after alert returned from quitting a dead loop;
    // the shared flag gives it somewhere to write.
    QPointer<QEventLoop> guard(&loop);
    m_delegate->runJavaScriptAlert(message, originOf(url()), [done, guard] {
        *done = true;
        if (guard)
            guard->quit();
    });
    // A synchronous completion has already set done, so no loop is started.
    if (!*done) {
        // A delegate that shows a dialog answers from a nested run; give up
        // after a while so a test never hangs on it.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return *done;
}

} // namespace webview

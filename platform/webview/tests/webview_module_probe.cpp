// A process that shows a window, then makes the web view and loads a page:
// prints which engine libraries are mapped before and after, and how the load
// ended. Run by webview_module_test, one probe per case.
#include "mappedlibraries.h"

#include "webview/webview.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

struct Outcome : webview::WebViewDelegate {
    QString text;
    void didFinishNavigation(const QUrl&) override { text = QStringLiteral("finished"); }
    void didFailProvisionalNavigation(const webview::LoadError& e) override
    {
        text = QStringLiteral("failed %1 %2").arg(e.code).arg(e.description);
    }
    void didFailNavigation(const webview::LoadError& e) override { didFailProvisionalNavigation(e); }
};

void printMapped(const char* when)
{
    std::printf("%s core=%d module=%d\n", when, webviewtest::isMapped(webviewtest::kWebEngineCore),
                webviewtest::isMapped(webviewtest::kEngineModule));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-dev-shm-usage");
    // No Qt::AA_ShareOpenGLContexts: the library, linked, sets it when loaded.
    QApplication app(argc, argv);

    QWidget window;
    window.resize(300, 200);
    window.show();
    QTest::qWait(50);
    printMapped("before");

    Outcome outcome;
    std::unique_ptr<webview::WebView> view = webview::createWebView(&window);
    view->setDelegate(&outcome);
    view->load(QUrl(QStringLiteral("data:text/html,<p>page</p>")));
    // The outcome line says whether the page loaded in time.
    (void)QTest::qWaitFor([&] { return !outcome.text.isEmpty(); }, 30000);
    printMapped("after");
    std::printf("load %s\n", qPrintable(outcome.text.isEmpty() ? QStringLiteral("pending") : outcome.text));
    view->setDelegate(nullptr);
    view.reset();
    return 0;
}

// A host that opens the web view library only after it made its application,
// without Qt::AA_ShareOpenGLContexts, so the library could not set it: the
// view it gets is blank and its loads fail, a line on stderr says why, and
// the engine is never mapped (it would crash the process).
//
//   webview_late_probe <libQuillmapWebView.so> [core]
// With "core" the application is a QCoreApplication, which has no widgets.
// Prints "script <outcome>" and "core=<0|1>". (It links nothing of the
// library, so it asks a script of the view rather than being its delegate.)
#include "mappedlibraries.h"

#include "webview/webview.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <cstdio>

#include <dlfcn.h>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3)
        return 2;
    const bool core = argc == 3;
    std::unique_ptr<QCoreApplication> app(core ? new QCoreApplication(argc, argv) : new QApplication(argc, argv));
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return 3;
    }
    // webview::createWebView(QWidget*)
    using Create = std::unique_ptr<webview::WebView> (*)(QWidget*);
    const auto create = reinterpret_cast<Create>(dlsym(library, "_ZN7webview13createWebViewEP7QWidget"));
    if (!create)
        return 4;
    std::unique_ptr<QWidget> window(core ? nullptr : new QWidget);
    std::unique_ptr<webview::WebView> view = create(window.get());
    QString outcome;
    view->evaluateJavaScript(QStringLiteral("1 + 1"), [&](const webview::ScriptResult& result) {
        outcome = result.ok ? QStringLiteral("ran") : QStringLiteral("failed ") + result.error;
    });
    // Bounds a hang only: a blank view fails at the next turn of the loop.
    (void)QTest::qWaitFor([&] { return !outcome.isEmpty(); }, 60000);
    std::printf("script %s\nwidget=%d\ncore=%d\n", qPrintable(outcome.isEmpty() ? QStringLiteral("pending") : outcome),
                view->widget() ? 1 : 0, webviewtest::isMapped(webviewtest::kWebEngineCore) ? 1 : 0);
    view.reset();
    window.reset();
    return 0;
}

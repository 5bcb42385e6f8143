#include "webview/webview.h"

#include "enginemodule.h"
#include "unavailablewebview.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QOpenGLContext>

#include <dlfcn.h>

namespace webview {

namespace {

constexpr char kModuleFileName[] = "libQuillmapWebViewEngine.so";
constexpr char kModuleVariable[] = "QUILLMAP_WEBVIEW_MODULE";

// The folder this library was loaded from.
QString libraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&engineModulePath), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// Qt WebEngine draws with OpenGL contexts shared with the application's
// global one, which QGuiApplication makes only when Qt::AA_ShareOpenGLContexts
// was set before it was constructed; without it the engine dereferences a
// context that is not there and the process dies. Qt's web engine module sets
// the attribute when it is loaded, but ours is opened only when a page first
// shows, long after the application exists. So this library, which a host
// loads with its program, sets it when it is loaded, before main() makes the
// application. Setting an attribute loads nothing of the engine.
void shareOpenGLContexts()
{
    if (!QCoreApplication::instance())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}
Q_CONSTRUCTOR_FUNCTION(shareOpenGLContexts)

} // namespace

WebViewDelegate::~WebViewDelegate() = default;
NavigationPolicy WebViewDelegate::decidePolicy(const NavigationAction&) { return NavigationPolicy::Allow; }
void WebViewDelegate::didFinishNavigation(const QUrl&) {}
void WebViewDelegate::didFailProvisionalNavigation(const LoadError&) {}
void WebViewDelegate::didFailNavigation(const LoadError&) {}
void WebViewDelegate::runJavaScriptAlert(const QString&, const QUrl&, std::function<void()> completion)
{
    completion();
}
void WebViewDelegate::didReceiveScriptMessage(const ScriptMessage&) {}

WebView::~WebView() = default;

QString engineModulePath()
{
    const QString overridden = qEnvironmentVariable(kModuleVariable);
    if (!overridden.isEmpty())
        return overridden;
    const QString folder = libraryFolder();
    return folder.isEmpty() ? QString::fromLatin1(kModuleFileName) : folder + u'/' + QLatin1String(kModuleFileName);
}

bool engineCanStart(QString* why)
{
    QString reason;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        reason = QStringLiteral("there is no QApplication");
    else if (!QOpenGLContext::globalShareContext())
        reason = QStringLiteral("the application was created without Qt::AA_ShareOpenGLContexts, "
                                "which the web engine needs set before the application exists");
    if (why)
        *why = reason;
    return reason.isEmpty();
}

std::unique_ptr<WebView> createWebView(QWidget* parent)
{
    return createWebViewFromModule(engineModulePath(), parent);
}

std::unique_ptr<WebView> createWebViewFromModule(const QString& modulePath, QWidget* parent)
{
    // Never unloaded (RTLD_NODELETE): the engine keeps threads and static
    // state of its own. dlopen rather than QLibrary, whose guesses at other
    // file names would hide why the named file failed.
    const QByteArray file = QFile::encodeName(modulePath);
    QString reason;
    if (!engineCanStart(&reason)) {
        qWarning("webview: the web engine cannot start: %s; pages will fail to load", qPrintable(reason));
        return std::make_unique<UnavailableWebView>(reason, parent);
    }
    if (void* module = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
        if (auto create = reinterpret_cast<CreateFunction>(dlsym(module, kCreateSymbol))) {
            if (WebView* view = create(parent))
                return std::unique_ptr<WebView>(view);
            reason = QStringLiteral("the module made no view");
        } else {
            reason = QStringLiteral("no entry point %1: %2").arg(QLatin1String(kCreateSymbol), QString::fromLocal8Bit(dlerror()));
        }
    } else {
        reason = QString::fromLocal8Bit(dlerror());
    }
    qWarning("webview: cannot load the web engine module %s: %s; pages will fail to load",
             qPrintable(modulePath), qPrintable(reason));
    return std::make_unique<UnavailableWebView>(reason, parent);
}

QUrl originOf(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return {};
    QUrl origin;
    origin.setScheme(url.scheme().toLower());
    origin.setHost(url.host().toLower());
    int port = url.port();
    if (port < 0) {
        const QString scheme = origin.scheme();
        port = scheme == QLatin1String("https") || scheme == QLatin1String("wss") ? 443
             : scheme == QLatin1String("http") || scheme == QLatin1String("ws")   ? 80
                                                                                  : -1;
    }
    origin.setPort(port);
    return origin;
}

bool isSameOrigin(const QUrl& a, const QUrl& b)
{
    const QUrl oa = originOf(a);
    return !oa.isEmpty() && oa == originOf(b);
}

} // namespace webview

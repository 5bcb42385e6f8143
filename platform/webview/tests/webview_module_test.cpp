// The engine module: mapped only once a view is made; a module that cannot be
// loaded leaves a blank view whose loads and scripts fail as a failed load does.
#include <gtest/gtest.h>

#include "webview/webview.h"

#include "testsupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace webview;

namespace {

// Each case runs in a fresh process, because mapping the engine is something that happens once per
// process and cannot be undone.
testsupport::ProcessResult runProbe(const QString& modulePath = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Removed first so a module override in the test runner's own environment cannot reach the
    // probe; a null modulePath therefore means the default location. An empty but not null path is
    // still passed on.
    env.remove("QUILLMAP_WEBVIEW_MODULE");
    if (!modulePath.isNull())
        env.insert("QUILLMAP_WEBVIEW_MODULE", modulePath);
    return testsupport::runProcess(PROBE_PATH, {}, env, 60000);
}

TEST(WebViewEngineModule, MappedOnlyOnceTheFirstViewIsMade)
{
    // The probe prints which libraries are mapped before and after it makes the view; "before ...
    // 0" shows that showing a plain window maps no part of the engine.
    const testsupport::ProcessResult run = runProbe();
    ASSERT_FALSE(run.timedOut);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("before core=0 module=0\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("after core=1 module=1\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("load finished\n")) << run.out.toStdString();
}

// Whatever is wrong with the module, the process goes on without the engine,
// says so once on stderr, and every load fails.
TEST(WebViewEngineModule, ABrokenModuleFailsLoadsWithAClearLine)
{
    // Three ways to fail, each named in output by reason: a path that does not exist, a file of
    // 100 'x' bytes that is no ELF file, and the interface library itself, a real library in which
    // the entry point quillmap_webview_create is not found.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notALibrary = dir.filePath("libQuillmapWebViewEngine.so");
    ASSERT_TRUE(testsupport::writeFile(notALibrary, QByteArray(100, 'x')));
    const struct {
        const char* name;
        QString path;
        const char* reason;
    } cases[] = {
        {"missing", dir.filePath("nowhere/libQuillmapWebViewEngine.so"), "No such file"},
        {"not a library", notALibrary, "invalid ELF header"},
        {"no entry point", QStringLiteral(WEBVIEW_LIBRARY_PATH), "quillmap_webview_create"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::ProcessResult run = runProbe(c.path);
        ASSERT_FALSE(run.timedOut);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // After a failed module load neither the engine core nor the module may remain mapped.
        EXPECT_TRUE(run.out.contains("after core=0 module=0\n")) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("load failed -1 The web engine is not available: ")) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(c.reason)) << run.out.toStdString();
        // The stderr line names the module path, so a user can see which file was tried.
        EXPECT_TRUE(run.err.contains("webview: cannot load the web engine module " + c.path.toUtf8() + ": "))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.reason)) << run.err.toStdString();
    }
}

// A host that made its application without Qt::AA_ShareOpenGLContexts
// before it opened the library, or made no QApplication at all: no engine (it
// would crash the process), a blank view, and one line saying why.
TEST(WebViewEngineModule, WhereTheEngineCannotStartTheViewIsBlankAndSaysWhy)
{
    // Runs the late probe, which makes its application before opening the library; with "core" it
    // makes a QCoreApplication, so no widget can exist and widget=0 is expected.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.remove("QUILLMAP_WEBVIEW_MODULE");
    const struct {
        const char* name;
        QStringList args;
        const char* reason;
        const char* widget;
    } cases[] = {
        {"opened after the application", {QStringLiteral(WEBVIEW_LIBRARY_PATH)}, "Qt::AA_ShareOpenGLContexts", "widget=1\n"},
        {"no QApplication", {QStringLiteral(WEBVIEW_LIBRARY_PATH), QStringLiteral("core")}, "no QApplication", "widget=0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::ProcessResult run = testsupport::runProcess(LATE_PROBE_PATH, c.args, env, 120000);
        ASSERT_FALSE(run.timedOut);
        EXPECT_FALSE(run.crashed) << run.err.toStdString();
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains("script failed The web engine is not available: ")) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(c.widget)) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains("core=0\n")) << run.out.toStdString();
        // The reason is counted so that it must appear exactly once, not once per view or per
        // call.
        EXPECT_EQ(run.err.count(c.reason), 1) << run.err.toStdString();
    }
}

// Keeps what each callback reported, so the test can check both what arrived and that nothing else
// did.
struct Recorder : WebViewDelegate {
    QList<LoadError> provisional;
    QList<LoadError> failed;
    QList<QUrl> finished;
    void didFinishNavigation(const QUrl& url) override { finished.append(url); }
    void didFailProvisionalNavigation(const LoadError& e) override { provisional.append(e); }
    void didFailNavigation(const LoadError& e) override { failed.append(e); }
};

// Runs inside this test process: with a module path that does not exist the engine is never
// loaded, so this process stays free of it.
TEST(WebViewEngineModule, TheBlankViewFailsLaterAndOnlyItsLatestLoad)
{
    QWidget window;
    Recorder recorder;
    std::unique_ptr<WebView> view = createWebViewFromModule(QStringLiteral("/nonexistent/libQuillmapWebViewEngine.so"), &window);
    ASSERT_NE(view->widget(), nullptr);
    EXPECT_EQ(view->widget()->parentWidget(), &window);
    view->setDelegate(&recorder);

    const QUrl first("http://127.0.0.1:9/first"), second("http://127.0.0.1:9/second");
    view->load(first);
    // The failure is reported from the event loop later, never inside load(), so the caller's code
    // after load() runs first, as with a real engine.
    EXPECT_TRUE(recorder.provisional.isEmpty()) << "reported later, as the engine would";
    view->load(second);
    EXPECT_EQ(view->url(), second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.provisional.isEmpty(); }, 5000));
    QTest::qWait(20);
    // Only the second load is reported: it replaced the first before any report went out, and the
    // short wait after the first report lets a stray second report arrive.
    ASSERT_EQ(recorder.provisional.size(), 1) << "the replaced load is not reported";
    EXPECT_EQ(recorder.provisional[0].url, second);
    EXPECT_EQ(recorder.provisional[0].code, ErrorUnknown);
    EXPECT_TRUE(recorder.provisional[0].description.contains("/nonexistent/libQuillmapWebViewEngine.so"));

    view->load(first);
    // Stopping before the report is delivered drops it, so the provisional count stays at one.
    view->stopLoading();
    QTest::qWait(20);
    EXPECT_EQ(recorder.provisional.size(), 1) << "a stopped load is not reported";
    EXPECT_TRUE(recorder.failed.isEmpty());
    EXPECT_TRUE(recorder.finished.isEmpty());

    std::optional<ScriptResult> result;
    view->evaluateJavaScript("1 + 1", [&](const ScriptResult& r) { result = r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));
    EXPECT_FALSE(result->ok);
    EXPECT_TRUE(result->error.contains("The web engine is not available"));

    // Nothing arrives after the view is gone.
    view->load(first);
    view->evaluateJavaScript("1", [&](const ScriptResult&) { ADD_FAILURE() << "completion after deletion"; });
    view.reset();
    QTest::qWait(20);
    EXPECT_EQ(recorder.provisional.size(), 1);
}

TEST(WebViewEngineModule, FoundBesideTheInterfaceLibraryUnlessOverridden)
{
    // Saved and restored so other tests in this process see the environment as it was; isNull
    // tells an unset variable from one set to an empty value.
    const QByteArray saved = qgetenv("QUILLMAP_WEBVIEW_MODULE");
    qunsetenv("QUILLMAP_WEBVIEW_MODULE");
    EXPECT_EQ(engineModulePath(),
              QFileInfo(QStringLiteral(WEBVIEW_LIBRARY_PATH)).absolutePath() + "/libQuillmapWebViewEngine.so");
    // Checks that the build places the module next to the interface library, not only that the
    // path is computed.
    EXPECT_TRUE(QFileInfo::exists(engineModulePath())) << "built beside the interface library";
    qputenv("QUILLMAP_WEBVIEW_MODULE", "/elsewhere/engine.so");
    EXPECT_EQ(engineModulePath(), "/elsewhere/engine.so");
    if (saved.isNull())
        qunsetenv("QUILLMAP_WEBVIEW_MODULE");
    else
        qputenv("QUILLMAP_WEBVIEW_MODULE", saved);
}

} // namespace

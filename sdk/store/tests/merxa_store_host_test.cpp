// The store library in host processes written from its header alone: the
// host makes its QApplication without Qt::AA_ShareOpenGLContexts, which the
// browser engine needs. Loaded before the application, the library sets the
// attribute itself and the page shows; opened after it, or linked by a host
// that sets the attribute back to false, the page is refused with one line on
// stderr, and the engine is never loaded.
#include <gtest/gtest.h>

#include "localhttpserver.h"
#include "testsupport.h"

#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

using testsupport::LocalHttpServer;

namespace {

class StoreInAHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        server.setAnswer(QStringLiteral("/pages/intro/en.html"),
                         {200,
                          "<!doctype html><html><body><p>intro</p><script>"
                          "window.webkit.messageHandlers.JSBridge.postMessage({ function: 'CloseWindow' });"
                          "</script></body></html>",
                          0, "text/html; charset=utf-8"});
    }

    testsupport::ProcessResult run(const char* program, QStringList args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        if (env.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The engine refuses to start its sandbox as root (CI runs as root).
        if (::geteuid() == 0)
            env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-dev-shm-usage"));
        args.prepend(server.url(QStringLiteral("/sizes.json")).toString());
        args.prepend(server.url(QStringLiteral("/pages")).toString());
        // Far beyond what the engine needs to start on a loaded machine.
        return testsupport::runProcess(QString::fromUtf8(program), args, env, 180000);
    }

    // A failed page, one line on stderr saying why, and the engine never loaded.
    static void expectRefusedWithOneLine(const testsupport::ProcessResult& host)
    {
        ASSERT_TRUE(host.started);
        EXPECT_FALSE(host.timedOut);
        EXPECT_FALSE(host.crashed) << host.err.constData();
        EXPECT_EQ(host.exitCode, 0) << host.err.constData();
        EXPECT_EQ(host.out, "mapped 0\nresult 2\nmapped 0\n") << host.err.constData();
        int said = 0;
        for (const QByteArray& line : host.err.split('\n'))
            said += line.contains("Qt::AA_ShareOpenGLContexts") ? 1 : 0;
        EXPECT_EQ(said, 1) << host.err.constData();
    }

    QTemporaryDir home;
    LocalHttpServer server;
};

TEST_F(StoreInAHost, AHostThatSetNoAttributeGetsThePage)
{
    const testsupport::ProcessResult linked = run(HOST_PROBE_PATH, {});
    ASSERT_TRUE(linked.started);
    EXPECT_FALSE(linked.timedOut);
    EXPECT_FALSE(linked.crashed) << linked.err.constData();
    EXPECT_EQ(linked.exitCode, 0) << linked.err.constData();
    // Loaded late still: the attribute is no part of the engine.
    EXPECT_EQ(linked.out, "mapped 0\nresult 1\nmapped 1\n") << linked.err.constData();
    EXPECT_FALSE(linked.err.contains("AA_ShareOpenGLContexts")) << linked.err.constData();

    const testsupport::ProcessResult opened = run(HOST_DLOPEN_PROBE_PATH, {QStringLiteral("before"), QStringLiteral(STORE_LIBRARY_PATH)});
    ASSERT_TRUE(opened.started);
    EXPECT_FALSE(opened.timedOut);
    EXPECT_FALSE(opened.crashed) << opened.err.constData();
    EXPECT_EQ(opened.out, "mapped 0\nresult 1\nmapped 1\n") << opened.err.constData();
}

TEST_F(StoreInAHost, OpenedAfterTheApplicationThePageIsRefusedWithOneLine)
{
    const testsupport::ProcessResult late = run(HOST_DLOPEN_PROBE_PATH, {QStringLiteral("after"), QStringLiteral(STORE_LIBRARY_PATH)});
    expectRefusedWithOneLine(late);
}

// What the header offers a host that never shows a page: the attribute set
// back to false before its application is made.
TEST_F(StoreInAHost, ALinkedHostThatSetsTheAttributeBackIsRefusedWithOneLine)
{
    expectRefusedWithOneLine(run(HOST_PROBE_PATH, {QStringLiteral("unshared")}));
}

} // namespace

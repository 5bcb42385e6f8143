// GoogleTest main for tests of the real web view: Qt WebEngine reads its
// environment and wants OpenGL contexts shared before the application exists.
#include "mappedlibraries.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {
bool engineMappedAtStart = false;
}

bool webviewtest::webEngineMappedAtStart()
{
    return engineMappedAtStart;
}

int main(int argc, char** argv)
{
    engineMappedAtStart = webviewtest::isMapped(webviewtest::kWebEngineCore);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The engine refuses to start its sandbox as root (CI runs as root).
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    flags += " --disable-gpu --disable-dev-shm-usage";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

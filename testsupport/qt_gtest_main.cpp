// GoogleTest main for tests that need Qt widgets or an event loop: one
// QApplication for the whole binary, on the offscreen platform unless the
// environment chose another (a test run under Xvfb sets QT_QPA_PLATFORM=xcb).
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

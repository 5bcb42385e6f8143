// The process-wide part of the ribbon: the application object and the style
// owner. Runs without the test main's QApplication, as a host would.
#include "CvqApplication.h"
#include "QtitanRibbonStyleEx.h"
#include "fixtureribbon.h"
#include "ribbondeck/QtitanRibbonViewController.h"

#include <cocoa/bundle.h>

#include <QApplication>
#include <gtest/gtest.h>

namespace {

class ProcessData : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        ASSERT_EQ(QCoreApplication::instance(), nullptr);
    }
    void TearDown() override { cocoa::setPreferredLanguages({}); }
};

TEST_F(ProcessData, PrepareAndClearTwice)
{
    cocoa::setPreferredLanguages({"de-DE", "en"});
    for (int round = 0; round < 2; ++round) {
        Quillmap::PrepareDataForQtitanRibbon();
        ASSERT_NE(qtApp, nullptr);
        EXPECT_EQ(QCoreApplication::instance(), qtApp);
        EXPECT_EQ(QCoreApplication::applicationName(), "RibbonControl.de");
        Quillmap::CvqApplication* first = qtApp;
        Quillmap::PrepareDataForQtitanRibbon();
        EXPECT_EQ(qtApp, first) << "a second call changes nothing";
        {
            ribbontest::FixtureWindow fixture;
            EXPECT_NE(qtRibbonStyle, nullptr);
            EXPECT_NE(fixture.controller->ribbonBar(), nullptr);
        }
        Quillmap::ClearDataInQtitanRibbon();
        EXPECT_EQ(qtApp, nullptr);
        EXPECT_EQ(qtRibbonStyle, nullptr);
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
}

TEST_F(ProcessData, AHostsOwnApplicationIsKept)
{
    int argc = 1;
    char name[] = "host";
    char* argv[] = {name, nullptr};
    {
        QApplication own(argc, argv);
        Quillmap::PrepareDataForQtitanRibbon();
        EXPECT_EQ(qtApp, nullptr);
        EXPECT_EQ(QCoreApplication::instance(), &own);
        ribbontest::FixtureWindow fixture;
        EXPECT_NE(fixture.controller->ribbonBar(), nullptr);
        Quillmap::ClearDataInQtitanRibbon(); // deletes the style, never the host's application
        EXPECT_EQ(QCoreApplication::instance(), &own);
    }
}

TEST_F(ProcessData, SetUpWithoutAnApplicationDoesNothing)
{
    QtitanRibbonViewController controller;
    controller.setupRibbonControls();
    EXPECT_EQ(controller.ribbonBar(), nullptr);
    controller.updateRibbonUI();
    EXPECT_FALSE(controller.isMinimizedRibbon());
}

} // namespace

// The process-wide part of the ribbon: the application object and the style
// owner. Runs without the test main's QApplication, as a host would.
#include <gtest/gtest.h>

#include "CvqApplication.h"
#include "QtitanRibbonStyleEx.h"
#include "fixtureribbon.h"
#include "ribbondeck/QtitanRibbonViewController.h"

#include <cocoa/bundle.h>

#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/RibbonSystemMenu.h>

#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>

namespace {

class ProcessData : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // A leftover application from an earlier test would make every check on qtApp and on the
        // instance meaningless, so the test stops here rather than continuing.
        ASSERT_EQ(QCoreApplication::instance(), nullptr);
    }
    // Preferred languages go back to empty so that the German list set by PrepareAndClearTwice
    // does not reach later tests.
    void TearDown() override { cocoa::setPreferredLanguages({}); }
};

TEST_F(ProcessData, PrepareAndClearTwice)
{
    // With "de-DE" first in the list, the prepared application is expected to be named
    // "RibbonControl.de".
    cocoa::setPreferredLanguages({"de-DE", "en"});
    // Two rounds show that after clearing, preparing again gives the same result as the first
    // time.
    for (int round = 0; round < 2; ++round) {
        Quillmap::PrepareDataForQtitanRibbon();
        ASSERT_NE(qtApp, nullptr);
        EXPECT_EQ(QCoreApplication::instance(), qtApp);
        EXPECT_EQ(QCoreApplication::applicationName(), "RibbonControl.de");
        Quillmap::CvqApplication* first = qtApp;
        // While qtApp is set, a second prepare call must keep the existing object rather than
        // build another.
        Quillmap::PrepareDataForQtitanRibbon();
        EXPECT_EQ(qtApp, first) << "a second call changes nothing";
        {
            // The window lives in its own scope so that it is destroyed before
            // ClearDataInQtitanRibbon removes the style and the application.
            ribbontest::FixtureWindow fixture;
            EXPECT_NE(qtRibbonStyle, nullptr);
            EXPECT_NE(fixture.controller->ribbonBar(), nullptr);
        }
        Quillmap::ClearDataInQtitanRibbon();
        // After clearing, qtApp, qtRibbonStyle and the process application are all null, which is
        // what the next round's prepare starts from.
        EXPECT_EQ(qtApp, nullptr);
        EXPECT_EQ(qtRibbonStyle, nullptr);
        EXPECT_EQ(QCoreApplication::instance(), nullptr);
    }
}

TEST_F(ProcessData, AHostsOwnApplicationIsKept)
{
    // A QApplication keeps references to argc and argv, so both stay in scope for as long as `own`
    // lives.
    int argc = 1;
    char name[] = "host";
    char* argv[] = {name, nullptr};
    {
        QApplication own(argc, argv);
        // An application already exists, so prepare creates none and qtApp stays null.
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
    // No prepare call has run, and the fixture guarantees there is no application, so setup must
    // build no ribbon bar.
    QtitanRibbonViewController controller;
    controller.setupRibbonControls();
    EXPECT_EQ(controller.ribbonBar(), nullptr);
    controller.updateRibbonUI();
    // With no ribbon bar, the controller reports the ribbon as not minimised.
    EXPECT_FALSE(controller.isMinimizedRibbon());
}

// Counts the events of one type that reach an object.
class Reached : public QObject {
public:
    Reached(QObject* target, QEvent::Type type)
        : m_type(type)
    {
        // The filter ends with this object's lifetime, so each Reached is declared after the
        // widget it watches and is destroyed before it.
        target->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == m_type)
            ++count;
        // Returning false lets every event continue to the target, so the filter only counts and
        // never changes delivery.
        return false;
    }

private:
    QEvent::Type m_type;
};

void wheel(QWidget* target, QPoint delta)
{
    // QPoint() is the pixel delta and `delta` is the angle delta, so wheel(w, QPoint(0, 0)) sends
    // an event that carries no scroll at all.
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    // sendEvent delivers synchronously, so a counter can be checked on the very next line.
    QApplication::sendEvent(target, &event);
}

TEST_F(ProcessData, MenusAreSizedWhenShownAndGalleryMenusStopEmptyWheelEvents)
{
    Quillmap::PrepareDataForQtitanRibbon();
    ASSERT_NE(qtApp, nullptr);
    {
        // Wheel events go to the open menu itself: Qt gives none to other
        // windows while a popup is open.
        QMenu plain;
        plain.addAction("A fairly long entry of an ordinary menu");
        Reached plainWheels(&plain, QEvent::Wheel);
        plain.popup(QPoint(10, 10));
        // Showing the popup can take a turn of the event loop, so the test waits up to 2000 ms for
        // it to become visible.
        ASSERT_TRUE(QTest::qWaitFor([&] { return plain.isVisible(); }, 2000));
        // Once shown, the menu's minimum and maximum sizes are both pinned to its size hint.
        EXPECT_EQ(plain.minimumSize(), plain.sizeHint());
        EXPECT_EQ(plain.maximumSize(), plain.sizeHint());
        EXPECT_FALSE(qtApp->galleryMenuVisible());
        wheel(&plain, QPoint(0, 0));
        EXPECT_EQ(plainWheels.count, 1) << "no gallery menu open: delivered";

        QMenu themes;
        // This identifier property is what marks the menu as a gallery menu for qtApp.
        themes.setProperty(CRibbonControlHelper::propertyKeyIdentifier, QString(ID_RIBBON_GALLERY_THEMES_CVALUE));
        themes.addAction("Theme");
        Reached wheels(&themes, QEvent::Wheel);
        themes.popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitFor([&] { return themes.isVisible(); }, 2000));
        EXPECT_TRUE(qtApp->galleryMenuVisible());
        wheel(&themes, QPoint(0, 0));
        // An angle delta of (0, 0) is dropped: the count stays at 0.
        EXPECT_EQ(wheels.count, 0) << "an empty wheel event is dropped";
        wheel(&themes, QPoint(0, -120));
        // A delta of (0, -120) is delivered, which takes the count to 1.
        EXPECT_EQ(wheels.count, 1) << "a real one scrolls";
        themes.hide();
        EXPECT_FALSE(qtApp->galleryMenuVisible()) << "the flag goes with the menu";
        plain.hide();
        QWidget target;
        Reached afterwards(&target, QEvent::Wheel);
        wheel(&target, QPoint(0, 0));
        // With both menus hidden, an empty wheel event reaches an ordinary widget again.
        EXPECT_EQ(afterwards.count, 1);

        // A gallery menu deleted while open takes the flag with it.
        auto* markers = new QMenu;
        markers->setProperty(CRibbonControlHelper::propertyKeyIdentifier, QString(ID_RIBBON_GALLERY_THEMES_CVALUE));
        markers->addAction("Marker");
        markers->popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitFor([&] { return markers->isVisible(); }, 2000));
        ASSERT_TRUE(qtApp->galleryMenuVisible());
        // The menu is deleted without being hidden first, and galleryMenuVisible must still drop
        // to false.
        delete markers;
        EXPECT_FALSE(qtApp->galleryMenuVisible());
        wheel(&target, QPoint(0, 0));
        // The second empty wheel event is delivered, so the count goes from 1 to 2.
        EXPECT_EQ(afterwards.count, 2);
    }
    Quillmap::ClearDataInQtitanRibbon();
}

TEST_F(ProcessData, NoToolTipsInTheSystemMenuDialogsKeepTheirs)
{
    Quillmap::PrepareDataForQtitanRibbon();
    {
        Qtitan::RibbonSystemMenu systemMenu;
        // Each button is owned by its parent widget, so neither is deleted here.
        auto* inMenu = new QPushButton(&systemMenu);
        QDialog dialog;
        auto* inDialog = new QPushButton(&dialog);
        QWidget plain;
        const QPoint pos(1, 1);
        struct Case {
            QWidget* widget;
            bool swallowed;
        };
        // Buttons inside the system menu, and the menu itself, have their tooltip events
        // swallowed; a dialog's button and a plain widget keep theirs.
        for (const Case& c : {Case{inMenu, true}, Case{&systemMenu, true}, Case{inDialog, false}, Case{&plain, false}}) {
            QHelpEvent event(QEvent::ToolTip, pos, pos);
            EXPECT_EQ(Quillmap::CvqApplication::handleTooltipEvent(c.widget, &event), c.swallowed);
        }
        // Ancestry is matched by class name, walking up from the child.
        EXPECT_TRUE(Quillmap::CvqApplication::isAncestor(inMenu, "Qtitan::RibbonSystemMenu"));
        EXPECT_TRUE(Quillmap::CvqApplication::checkScreenForTooltip(pos, &plain));
        QHelpEvent event(QEvent::ToolTip, pos, pos);
        // A null widget yields false, so nothing is swallowed.
        EXPECT_FALSE(Quillmap::CvqApplication::handleTooltipEvent(nullptr, &event));
    }
    Quillmap::ClearDataInQtitanRibbon();
}

} // namespace

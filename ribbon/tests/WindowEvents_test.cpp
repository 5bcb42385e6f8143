// The ribbon inside its host window's events: minimised tab clicks, edit
// shortcuts of the kit's dialogs, hover in dialogs of a window that is not
// key, popups closed with the window's key status, full screen.
#include <gtest/gtest.h>

#include "WindowEvents/OvqLocalMonitorForEvents.h"
#include "fixtureribbon.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/RibbonCustomizeDialog.h>
#include <qtitan/RibbonTab.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Records the events of the given types that reach an object.
// Key presses of modifier keys alone are not counted.
class Recorder : public QObject {
public:
    // The recorder installs itself as an event filter on the target at construction. When a stack
    // Recorder is destroyed at the end of its scope, Qt drops its filter with it.
    Recorder(QObject* target, QList<QEvent::Type> types)
        : m_types(std::move(types))
    {
        target->installEventFilter(this);
    }
    // Tests read this public count directly after each synchronous event.
    int count = 0;

protected:
    // The filter always returns false, so recording never consumes an event. It only observes what
    // reaches this filter on the target.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!m_types.contains(event->type()))
            return false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // QTest::keyClick with modifiers also sends presses for the modifier keys themselves.
            // Skipping them means Ctrl+C counts once (for C), not twice.
            if (key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Meta || key == Qt::Key_Alt)
                return false;
        }
        ++count;
        return false;
    }

private:
    QList<QEvent::Type> m_types;
};

// Activation is asynchronous, so this waits with QTest's default timeout and returns false on
// timeout. Callers can then ASSERT on the result.
bool activate(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Saved ribbon settings are cleared both before and after each test, so a state such as minimised
// does not carry from one test into the next.
class WindowEvents : public ::testing::Test {
protected:
    void SetUp() override { ribbontest::clearRibbonSettings(); }
    void TearDown() override { ribbontest::clearRibbonSettings(); }
};

// Searches every RibbonTab descendant linearly and returns the first whose text matches, or
// nullptr if none does.
Qtitan::RibbonTab* tabTitled(Quillmap::CvqRibbonBar* bar, const QString& text)
{
    for (Qtitan::RibbonTab* tab : bar->findChildren<Qtitan::RibbonTab*>())
        if (tab->text() == text)
            return tab;
    return nullptr;
}

TEST_F(WindowEvents, AClickOnATabOfTheMinimisedRibbonReachesTheTabAfterTheClick)
{
    ribbontest::FixtureWindow fixture;
    ASSERT_TRUE(activate(fixture.window.get()));
    fixture.controller->minimizeRibbon();
    ASSERT_TRUE(fixture.controller->isMinimizedRibbon());
    Qtitan::RibbonTab* view = tabTitled(fixture.controller->ribbonBar(), "View");
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isVisible());
    QWindow* window = fixture.window->windowHandle();
    // A click elsewhere in the window passes unchanged.
    Recorder onMap(fixture.mapView, {QEvent::MouseButtonPress});
    // QTest::mouseClick on a QWindow takes window-relative coordinates, so the widget point is
    // mapped to the top-level window first.
    QTest::mouseClick(window, Qt::LeftButton, {}, fixture.mapView->mapTo(fixture.window.get(), QPoint(5, 5)));
    EXPECT_EQ(onMap.count, 1);

    QSignalSpy clicked(view, &Qtitan::RibbonTab::tabClicked);
    Recorder onTab(view, {QEvent::MouseButtonPress});
    const QPoint at = view->mapTo(fixture.window.get(), view->rect().center());
    // Press and release are sent separately so the count can be checked between them. The release
    // is still sent so the gesture is completed.
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    EXPECT_EQ(onTab.count, 0) << "the click is swallowed";
    // The tabClicked signal is awaited for up to 2000 ms because it arrives later through the
    // event loop, not during the press.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }, 2000)) << "and handed to the tab";
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
}

TEST_F(WindowEvents, FullScreenExpandsAMinimisedRibbonAndLeavingMinimisesItAgain)
{
    ribbontest::FixtureWindow fixture;
    QtitanRibbonViewController* c = fixture.controller.get();
    // The loop runs once starting minimised and once starting expanded. minimizeRibbon acts as a
    // toggle, so it is called only when the current state differs from the wanted one.
    for (const bool minimised : {true, false}) {
        if (c->isMinimizedRibbon() != minimised)
            c->minimizeRibbon();
        fixture.window->toggleFullScreen();
        // The test waits on the monitor's own full-screen flag, since the ribbon's reaction
        // follows that flag rather than the window state.
        ASSERT_TRUE(QTest::qWaitFor([&] { return c->localMonitor()->isFullScreenWindow(); }, 2000));
        EXPECT_FALSE(c->isMinimizedRibbon()) << "expanded in full screen";
        fixture.window->toggleFullScreen();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c->localMonitor()->isFullScreenWindow(); }, 2000));
        EXPECT_EQ(c->isMinimizedRibbon(), minimised) << "back as it was";
    }
    // Minimised by the user while in full screen: leaving keeps it minimised.
    c->minimizeRibbon();
    ASSERT_TRUE(c->isMinimizedRibbon());
    fixture.window->toggleFullScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c->localMonitor()->isFullScreenWindow(); }, 2000));
    // Entering full screen expanded the ribbon, so this toggle minimises it again. It is this
    // in-full-screen choice that must survive leaving full screen.
    c->minimizeRibbon();
    ASSERT_TRUE(c->isMinimizedRibbon());
    fixture.window->toggleFullScreen();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !c->localMonitor()->isFullScreenWindow(); }, 2000));
    EXPECT_TRUE(c->isMinimizedRibbon());
}

TEST_F(WindowEvents, EditShortcutsInTheRenameDialogNoneInTheCustomiseDialog)
{
    ribbontest::FixtureWindow fixture;
    {
        QDialog rename(fixture.window.get());
        // Giving the dialog and its line edit the vocabulary's object names is what distinguishes
        // this dialog from the unnamed one below, which keeps its own shortcuts.
        rename.setObjectName(objNameRibbonRenameDialog);
        auto* edit = new QLineEdit(&rename);
        edit->setObjectName(objNameLineEditName);
        (new QVBoxLayout(&rename))->addWidget(edit);
        rename.setModal(true);
        rename.show();
        ASSERT_TRUE(activate(&rename));
        edit->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 2000));
        Recorder reached(edit, {QEvent::KeyPress});
        edit->insert("Ideas");
        edit->selectAll();
        // The clipboard is seeded with a different text first, so the copy check cannot pass
        // because of a leftover value.
        QApplication::clipboard()->setText("before");
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), "Ideas");
        // Undo removes the inserted text and Ctrl+Shift+Z redoes it. The effects happen even
        // though the key presses never reach the edit.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(edit->text(), "");
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(edit->text(), "Ideas");
        // The count stays 0 across all the control shortcuts. The Control presses are ignored by
        // the Recorder, and the letter presses are taken before the edit sees them.
        QTest::keyClick(edit, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_EQ(reached.count, 0) << "every shortcut is the monitor's";
        QTest::keyClick(edit, Qt::Key_S);
        EXPECT_EQ(reached.count, 1) << "plain keys pass";
    }
    {
        QDialog other(fixture.window.get());
        auto* edit = new QLineEdit(&other);
        other.setModal(true);
        other.show();
        Recorder reached(edit, {QEvent::KeyPress});
        // Only the A press is counted, because the Control press is skipped by the Recorder, so a
        // count of 1 means the shortcut reached the edit.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(reached.count, 1) << "any other dialog keeps its shortcuts";
    }
    Qtitan::RibbonCustomizeDialog* dialog = fixture.controller->ribbonBar()->customizeDialog();
    fixture.controller->customizeRibbon();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    // QList::value returns nullptr instead of failing when the page has fewer than two trees.
    // Index 1 selects the second tree on the second page.
    QTreeWidget* tree = dialog->pageByIndex(1)->findChildren<QTreeWidget*>().value(1);
    Recorder reached(tree, {QEvent::KeyPress});
    QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
    // In the customise dialog, Ctrl+A is kept from the tree, while a plain arrow key still reaches
    // it.
    EXPECT_EQ(reached.count, 0);
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_EQ(reached.count, 1);
    // Rejecting the dialog closes it, so it does not stay open while the fixture is torn down.
    dialog->reject();
}

TEST_F(WindowEvents, ADialogOfAWindowThatIsNotKeyGetsNoHoverAndTheOtherWindowLeavesItAlone)
{
    ribbontest::FixtureWindow a;
    ribbontest::FixtureWindow b;
    // The dialog is parented to A's ribbon bar, which makes it belong to window A rather than B.
    QDialog dialog(a.controller->ribbonBar());
    dialog.setMouseTracking(true);
    dialog.resize(200, 100);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Recorder reached(&dialog, {QEvent::MouseMove});
    // sendEvent delivers synchronously through the application and object filters, so the count
    // can be read right after the call.
    const auto move = [&] {
        QMouseEvent event(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &event);
    };
    ASSERT_TRUE(activate(b.window.get()));
    move();
    EXPECT_EQ(reached.count, 0) << "A is not key";
    ASSERT_TRUE(activate(&dialog));
    move();
    EXPECT_EQ(reached.count, 1) << "A's own dialog is the key window; B's filter leaves it alone";
    ASSERT_TRUE(activate(a.window.get()));
    move();
    EXPECT_EQ(reached.count, 2);
}

TEST_F(WindowEvents, ARibbonPopupClosesOnceItsWindowIsNotKey)
{
    ribbontest::FixtureWindow fixture;
    OvqLocalMonitorForEvents* monitor = fixture.controller->localMonitor();
    ASSERT_NE(monitor, nullptr);
    QWidget other;
    other.resize(100, 100);
    other.show();
    auto* menu = new QMenu(fixture.controller->ribbonBar());
    menu->addAction("Entry");
    QMenu foreign;
    foreign.addAction("Not the ribbon's");
    // A menu parented to the ribbon bar counts as part of the current window, while a parentless
    // menu does not.
    EXPECT_TRUE(monitor->isWidgetFromCurrentWindow(menu));
    EXPECT_FALSE(monitor->isWidgetFromCurrentWindow(&foreign));

    // While the window is key, a move over the ribbon leaves the popup open.
    ASSERT_TRUE(activate(fixture.window.get()));
    menu->popup(fixture.window->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    // A synthetic MonitorEvent is fed straight into handleEvent, so the test does not depend on
    // real pointer input.
    OvqLocalMonitorForEvents::MonitorEvent move;
    move.type = OvqLocalMonitorForEvents::MouseMoved;
    move.globalPos = fixture.controller->view()->mapToGlobal(QPoint(5, 5));
    EXPECT_TRUE(monitor->handleEvent(move));
    EXPECT_TRUE(menu->isVisible());
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 2000)) << "Escape still closes it";

    // Another window is key: the next event closes the ribbon's popup.
    ASSERT_TRUE(activate(&other));
    menu->popup(fixture.window->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    // This checks the precondition that the fixture window really lost key status before the event
    // is handled.
    ASSERT_FALSE(fixture.window->isActiveWindow());
    EXPECT_TRUE(monitor->handleEvent(move)) << "the event itself passes";
    EXPECT_FALSE(menu->isVisible());
    delete menu;
}

} // namespace

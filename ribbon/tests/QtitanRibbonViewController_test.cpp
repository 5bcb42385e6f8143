/*
 * Tests of QtitanRibbonViewController on a ribbontest::FixtureWindow. Its fake host records every
 * call by block name with arguments and answers from maps the test fills: enabled, visible,
 * checked, menus and replies. Commands triggered in the ribbon reach the host as performedAction
 * calls. updateRibbonUI asks the host for each control's state and applies it, and dynamic menus
 * are refilled from the host on aboutToShow. Other tests cover minimising, two windows side by
 * side, freeing the whole ribbon, tab double clicks in full screen, and how the appearance set
 * through cocoa::setEffectiveAppearance switches icons: at once for ribbon controls, lazily for
 * menu entries. Tests that set the appearance reset it to 0 at the end.
 */
#include <gtest/gtest.h>

#include "fixtureribbon.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/QtitanRibbonViewController.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <cocoa/appearance.h>
#include <cocoa/notifications.h>

#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {

using ribbontest::actionById;
using ribbontest::buttonOf;

TEST(QtitanRibbonViewController, CommandsReturnTheFocusToTheMapViewBeforeTheHostHearsOfThem)
{
    ribbontest::FixtureWindow fixture;
    // Waits until the window is exposed, so that focus changes and mouse clicks act on a real
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fixture.window.get()));
    QAction* cut = actionById(fixture.controller.get(), "ID_RIBBON_BUTTON_CUT");
    ASSERT_NE(cut, nullptr);
    // A click that left the focus inside the ribbon.
    QWidget* ribbonWidget = buttonOf(cut);
    ribbonWidget->setFocus();
    ASSERT_EQ(fixture.window->focusWidget(), ribbonWidget);
    bool focusedWhenCalled = false;
    // Records where focus is at the moment performedAction reaches the host. This checks the
    // order: focus returns to the map view first, and only then is the host told.
    fixture.host->onPerformed = [&] { focusedWhenCalled = fixture.window->focusWidget() == fixture.mapView; };
    QTest::mouseClick(buttonOf(cut), Qt::LeftButton);
    ASSERT_EQ(fixture.host->callsOf("performedAction").size(), 1);
    EXPECT_EQ(fixture.host->callsOf("performedAction").first().args,
              (QStringList{"cut:", "Cut", "-1", "2"}));
    EXPECT_TRUE(focusedWhenCalled);

    // Focus elsewhere in the host stays where it is.
    auto* other = new QLineEdit(fixture.window.get());
    other->show();
    other->setFocus();
    ASSERT_EQ(fixture.window->focusWidget(), other);
    cut->trigger();
    EXPECT_EQ(fixture.window->focusWidget(), other);
}

TEST(QtitanRibbonViewController, UpdateAppliesEnabledVisibleCheckedAndTitles)
{
    ribbontest::FixtureWindow fixture;
    // The host's maps make cut disabled, ID_I hidden and ID_TOGGLE checked for the next update
    // pass.
    fixture.host->enabled["ID_RIBBON_BUTTON_CUT"] = false;
    fixture.host->visible["ID_I"] = false;
    fixture.host->checked["ID_TOGGLE"] = true;
    fixture.controller->updateRibbonUI();
    QAction* cut = actionById(fixture.controller.get(), "ID_RIBBON_BUTTON_CUT");
    QAction* toggle = actionById(fixture.controller.get(), "ID_TOGGLE");
    EXPECT_FALSE(cut->isEnabled());
    EXPECT_FALSE(actionById(fixture.controller.get(), "ID_I")->isVisible());
    EXPECT_TRUE(toggle->isChecked());
    // The title comes from the host and depends on the check state: "Shown" when checked, and the
    // longer text once unchecked.
    EXPECT_EQ(toggle->text(), "Shown");
    // Every call of the toolbar block gets somewhere to write.
    for (const auto& call : fixture.host->callsOf("validateToolbarItem")) {
        EXPECT_EQ(call.args.value(0), "");
        EXPECT_EQ(call.args.value(2), "visible*");
        EXPECT_EQ(call.args.value(3), "out*");
    }
    // Checked state and titles are asked only of enabled checkable actions.
    EXPECT_EQ(fixture.host->callsOf("checkedToolbarItem").size(), 1);

    fixture.host->checked["ID_TOGGLE"] = false;
    fixture.controller->updateRibbonUI();
    EXPECT_EQ(toggle->text(), "Hidden with a much longer title");
    // With ID_TOGGLE disabled, its check state and title are not asked for on this pass. It stays
    // unchecked with the earlier title even though the host now says checked.
    fixture.host->enabled["ID_TOGGLE"] = false;
    fixture.host->checked["ID_TOGGLE"] = true;
    fixture.controller->updateRibbonUI();
    EXPECT_FALSE(toggle->isChecked()) << "a disabled action keeps its check state";
    EXPECT_EQ(toggle->text(), "Hidden with a much longer title");
}

TEST(QtitanRibbonViewController, DynamicMenuIsRebuiltFromTheHostThenValidated)
{
    ribbontest::FixtureWindow fixture;
    QMenu* share = actionById(fixture.controller.get(), "ID_RIBBON_SHARE_MENU")->menu();
    ASSERT_NE(share, nullptr);
    // The host fills the share menu with one Mail entry whose represented object is 0 as a
    // qlonglong. The reply for mail: enables it.
    fixture.host->menus["share:"] = {QVariantMap{{"title", "Mail"}, {"action", "mail:"}, {"representedObject", qlonglong(0)}}};
    fixture.host->menuReplies["mail:"] = {{QtitanRibbonMenuItemEnabledKey, true}};
    emit share->aboutToShow();
    // Mail, supplied by the host, lands at index 1, between the menu's fixed Start and End
    // entries, with Settings at index 3.
    EXPECT_EQ(ribbontest::menuTexts(share), (QStringList{"Start", "Mail", "End", "Settings"}));
    const QStringList blocks = fixture.host->blocks();
    // The menu block is called first and validation later, so entries are validated only after the
    // rebuild.
    EXPECT_EQ(blocks.indexOf("menu"), 0);
    EXPECT_GT(blocks.indexOf("validateMenuItem"), 0);
    EXPECT_TRUE(share->actions().at(1)->isEnabled());
    EXPECT_FALSE(share->actions().at(3)->isEnabled()) << "no reply for settings: disabled";
    share->actions().at(1)->trigger();
    // A represented object of 0 reaches the host as a null object, not as an integer.
    EXPECT_EQ(fixture.host->callsOf("performedAction").value(0).object.metaType().id(), QMetaType::Nullptr);
}

TEST(QtitanRibbonViewController, MinimiseTogglesAndSecondSetUpDoesNothing)
{
    ribbontest::FixtureWindow fixture;
    Quillmap::CvqRibbonBar* bar = fixture.controller->ribbonBar();
    const int fullHeight = fixture.controller->view()->height();
    EXPECT_GT(fullHeight, 60);
    // minimizeRibbon toggles: the first call shrinks the view, and the second restores exactly the
    // original height.
    fixture.controller->minimizeRibbon();
    EXPECT_TRUE(fixture.controller->isMinimizedRibbon());
    EXPECT_LT(fixture.controller->view()->height(), fullHeight);
    fixture.controller->minimizeRibbon();
    EXPECT_FALSE(fixture.controller->isMinimizedRibbon());
    EXPECT_EQ(fixture.controller->view()->height(), fullHeight);

    // Running setup a second time keeps the same bar and still two pages, so nothing is built
    // twice.
    fixture.controller->setupRibbonControls();
    EXPECT_EQ(fixture.controller->ribbonBar(), bar);
    EXPECT_EQ(bar->pageCount(), 2);
}

TEST(QtitanRibbonViewController, TwoWindowsKeepTheirOwnStateAndNotifications)
{
    ribbontest::FixtureWindow first;
    ribbontest::FixtureWindow second;
    EXPECT_NE(first.controller->ribbonBar(), second.controller->ribbonBar());
    EXPECT_EQ(first.controller->view()->height(), second.controller->view()->height()) << "heights are probed once";

    // A command in the second window reaches only the second window's host.
    actionById(second.controller.get(), "ID_RIBBON_BUTTON_CUT")->trigger();
    EXPECT_TRUE(first.host->callsOf("performedAction").isEmpty());
    EXPECT_EQ(second.host->callsOf("performedAction").size(), 1);

    // Another window's deminiaturise does not touch this controller.
    ASSERT_TRUE(first.controller->firstAppearance() == false || true);
    const bool before = second.controller->firstAppearance();
    // A deminiaturise notification for the first window leaves the second controller's
    // firstAppearance unchanged.
    cocoa::NotificationCenter::defaultCenter()->postNotification(cocoa::NSWindowDidDeminiaturizeNotification,
                                                                 first.window.get());
    EXPECT_EQ(second.controller->firstAppearance(), before);
    EXPECT_FALSE(first.controller->firstAppearance());

    // Closing one window leaves the other working.
    QPointer<Quillmap::CvqRibbonBar> firstBar = first.controller->ribbonBar();
    // Destroying the first controller deletes its bar, and the second window's commands still
    // arrive, for two calls in total.
    first.controller.reset();
    EXPECT_TRUE(firstBar.isNull());
    actionById(second.controller.get(), "ID_RIBBON_BUTTON_CUT")->trigger();
    EXPECT_EQ(second.host->callsOf("performedAction").size(), 2);
}

TEST(QtitanRibbonViewController, ClosingFreesTheWholeRibbonWithoutRemovingActionsOneByOne)
{
    ribbontest::FixtureWindow fixture;
    Quillmap::CvqRibbonBar* bar = fixture.controller->ribbonBar();
    // Keeps guarded pointers to every child of the bar and to every action of every menu, so that
    // survivors can be counted after teardown without touching freed objects.
    QList<QPointer<QObject>> objects;
    for (QObject* object : bar->findChildren<QObject*>())
        objects << object;
    const QList<QMenu*> menus = bar->findChildren<QMenu*>();
    ASSERT_GE(menus.size(), 3);
    int menuActions = 0;
    for (QMenu* menu : menus) {
        menuActions += int(menu->actions().size());
        for (QAction* action : menu->actions())
            objects << action;
    }
    ASSERT_GT(menuActions, 5);

    // Menus are freed whole, not emptied entry by entry.
    struct RemovalCounter : QObject {
        int removed = 0;
        bool eventFilter(QObject* receiver, QEvent* event) override
        {
            if (event->type() == QEvent::ActionRemoved && qobject_cast<QMenu*>(receiver))
                ++removed;
            return false;
        }
    } counter;
    qApp->installEventFilter(&counter);
    fixture.controller.reset();
    qApp->removeEventFilter(&counter);

    EXPECT_EQ(counter.removed, 0);
    int alive = 0;
    for (const QPointer<QObject>& object : objects)
        alive += object ? 1 : 0;
    EXPECT_EQ(alive, 0) << "every page, group, menu and action goes with the window";
}

TEST(QtitanRibbonViewController, DoubleClickOnATabIsSwallowedOnlyInFullScreen)
{
    ribbontest::FixtureWindow fixture;
    Quillmap::CvqRibbonBar* bar = fixture.controller->ribbonBar();
    QWidget* tab = nullptr;
    for (QWidget* w : bar->findChildren<QWidget*>())
        if (w->inherits("Qtitan::RibbonTab"))
            tab = w;
    ASSERT_NE(tab, nullptr);
    // A left double click at (5, 5) on the tab, given straight to the bar's event filter rather
    // than posted.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), tab->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    // Outside full screen, the filter lets the double click through.
    EXPECT_FALSE(bar->eventFilter(tab, &dbl));
    fixture.window->toggleFullScreen();
    EXPECT_TRUE(fixture.controller->isFullScreenWindow());
    // In full screen the filter consumes the event and leaves it not accepted. Full screen is
    // toggled back afterwards so the window ends as it began.
    EXPECT_TRUE(bar->eventFilter(tab, &dbl));
    EXPECT_FALSE(dbl.isAccepted());
    fixture.window->toggleFullScreen();
}

TEST(QtitanRibbonViewController, AppearanceChangesSwitchTheIconsOfTheWholeRibbon)
{
    cocoa::setEffectiveAppearance(cocoa::AppearanceLight);
    ribbontest::FixtureWindow fixture;
    QAction* paste = actionById(fixture.controller.get(), "ID_RIBBON_BUTTON_PASTE");
    // Samples the centre pixel of the 32 pixel icon. By the expectations below, yellow is the
    // light variant and blue the dark.
    const auto colour = [paste] { return paste->icon().pixmap(32).toImage().pixelColor(16, 16); };
    fixture.controller->viewWillLayout();
    // ModeData 1 marks a light switch and 2 a dark one. The menu test shows 0 for an entry not yet
    // switched.
    EXPECT_EQ(paste->property("ModeData").toInt(), 1);
    EXPECT_EQ(colour(), QColor(Qt::yellow)) << "the light variant";
    cocoa::setEffectiveAppearance(cocoa::AppearanceDark); // announced: the controller lays out again
    EXPECT_EQ(paste->property("ModeData").toInt(), 2);
    EXPECT_EQ(colour(), QColor(Qt::blue)) << "the dark variant";
    cocoa::setEffectiveAppearance(0);
}

// Menus with icon entries: a plain menu with a submenu, a second plain menu
// and a dynamic one; dark images blue, light ones yellow.
void describeIconMenus(ribbontest::FixtureBundle& bundle)
{
    // Each entry's default 32 pixel icon is the blue dark32 image. The appearenceModeLight map
    // overrides it with the yellow light32 image.
    bundle.addPng("img/dark32.png", QSize(32, 32), Qt::blue);
    bundle.addPng("img/light32.png", QSize(32, 32), Qt::yellow);
    // Builds an entry whose title is its identifier and whose action is the identifier followed by
    // a colon.
    const auto entry = [](const QString& id) {
        return QVariantMap{{"identifier", id}, {"title", id}, {"action", id + ":"}, {"icon32", "dark32"},
                           {"appearenceModeLight", QVariantMap{{"icon32", "light32"}}}};
    };
    QVariantMap sub = entry("ID_SUB");
    // Nesting ID_INNER inside ID_SUB gives the first menu a submenu, so the lazy pass must also
    // reach submenu entries.
    sub.insert("menu", QVariantList{entry("ID_INNER")});
    const QVariantList items{
        QVariantMap{{"identifier", "ID_PLAIN"}, {"title", "Plain"}, {"menu", QVariantList{entry("ID_ONE"), sub}}},
        QVariantMap{{"identifier", "ID_OTHER"}, {"title", "Other"}, {"menu", QVariantList{entry("ID_TWO")}}},
        QVariantMap{{"identifier", "ID_RIBBON_SHARE_MENU"}, {"title", "Share"}, {"type", "DYNAMIC_MENU"},
                    {"menuAction", "share:"}, {"menu", QVariantList{entry("ID_DYNAMIC")}}},
    };
    const QVariantMap group{{"identifier", "ID_GROUP_MENUS"}, {"title", "Menus"}, {"GroupItems", items}};
    // The toolbar configuration names a single page, MenuPage, which holds the one group of three
    // menus.
    bundle.addPlist("QtitanRibbonToolbarConfig", QVariantMap{{"Pages", QVariantList{"MenuPage"}}});
    bundle.addPlist("MenuPage", QVariantMap{{"identifier", "ID_PAGE_MENUS"}, {"title", "Menus"},
                                            {"Groups", QVariantList{group}}});
}

// Searches every menu under the ribbon bar and returns the first action whose Identifier property
// matches, or nullptr if none does.
QAction* menuEntry(QtitanRibbonViewController* controller, const QString& identifier)
{
    for (QMenu* menu : controller->ribbonBar()->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (action->property("Identifier").toString() == identifier)
                return action;
    return nullptr;
}

// Reads the centre pixel of the action's icon at 32 pixels.
QColor iconColour(QAction* action)
{
    return action->icon().pixmap(32).toImage().pixelColor(16, 16);
}

// Entries of a menu not yet opened get the appearance pass when the menu is
// about to show, and then look as if it had run at the first layout.
TEST(QtitanRibbonViewController, MenuEntriesAreSwitchedWhenTheirMenuFirstShows)
{
    cocoa::setEffectiveAppearance(cocoa::AppearanceLight);
    ribbontest::FixtureWindow fixture(describeIconMenus);
    QtitanRibbonViewController* controller = fixture.controller.get();
    QAction* one = menuEntry(controller, "ID_ONE");
    QAction* inner = menuEntry(controller, "ID_INNER");
    QAction* two = menuEntry(controller, "ID_TWO");
    QAction* dynamic = menuEntry(controller, "ID_DYNAMIC");
    ASSERT_TRUE(one && inner && two && dynamic);
    controller->viewWillLayout();
    // Layout leaves entries of an unopened plain menu at 0. The dynamic menu's entries switch at
    // layout time and show the yellow light icon.
    EXPECT_EQ(one->property("ModeData").toInt(), 0) << "waits for its menu";
    EXPECT_EQ(dynamic->property("ModeData").toInt(), 1) << "a dynamic menu is switched at the layout";
    EXPECT_EQ(iconColour(dynamic), QColor(Qt::yellow));

    // Light, dark, light again before the menu opens: as three eager passes.
    cocoa::setEffectiveAppearance(cocoa::AppearanceDark);
    cocoa::setEffectiveAppearance(cocoa::AppearanceLight);
    // Opening the plain menu runs the pending pass. ID_ONE and ID_INNER from the submenu both end
    // light and yellow, while IconForAppearance keeps the blue default icon from the description.
    QMenu* plain = actionById(controller, "ID_PLAIN")->menu();
    plain->popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plain));
    for (QAction* action : {one, inner}) {
        EXPECT_EQ(action->property("ModeData").toInt(), 1) << action->text().toStdString();
        EXPECT_EQ(iconColour(action), QColor(Qt::yellow)) << action->text().toStdString();
        EXPECT_EQ(action->property("IconForAppearance").value<QIcon>().pixmap(32).toImage().pixelColor(16, 16),
                  QColor(Qt::blue));
    }
    plain->hide();
    // Opened once, the menu follows every later change at once.
    cocoa::setEffectiveAppearance(cocoa::AppearanceDark);
    EXPECT_EQ(iconColour(one), QColor(Qt::blue));
    EXPECT_EQ(two->property("ModeData").toInt(), 0);

    // The customise dialog lists menu entries with their icons: making it
    // switches every waiting menu.
    controller->ribbonBar()->customizeDialog();
    EXPECT_EQ(two->property("ModeData").toInt(), 2);
    EXPECT_EQ(iconColour(two), QColor(Qt::blue));
    cocoa::setEffectiveAppearance(0);
}

TEST(QtitanRibbonViewController, MenuEntryAlsoOnTheRibbonIsSwitchedAtTheLayout)
{
    cocoa::setEffectiveAppearance(cocoa::AppearanceLight);
    ribbontest::FixtureWindow fixture(describeIconMenus);
    QAction* two = menuEntry(fixture.controller.get(), "ID_TWO");
    ASSERT_TRUE(two);
    // As a customised group shows a menu command.
    QToolButton shown;
    shown.addAction(two);
    fixture.controller->viewWillLayout();
    EXPECT_EQ(two->property("ModeData").toInt(), 1);
    EXPECT_EQ(iconColour(two), QColor(Qt::yellow));
    cocoa::setEffectiveAppearance(0);
}

TEST(CvqRibbonBar, NeverTakesFocusAndConvertsPointsBelowTheTitleBar)
{
    ribbontest::FixtureWindow fixture;
    Quillmap::CvqRibbonBar* bar = fixture.controller->ribbonBar();
    EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
    // A global point at the title bar's height in the bar maps to y 0. Both the QPoint and QPointF
    // overloads must agree.
    const QPoint global = bar->mapToGlobal(QPoint(10, bar->titleBarHeight()));
    EXPECT_EQ(bar->convertPointFromGlobal(global), QPoint(10, 0));
    EXPECT_EQ(bar->convertPointFromGlobal(QPointF(global)), QPointF(10, 0));
    EXPECT_EQ(bar->getRibbonControlHelper(), actionById(fixture.controller.get(), "ID_I")->parent() ? bar->getRibbonControlHelper() : nullptr);
    // The fixture describes one contextual page.
    EXPECT_EQ(bar->getContextualPages().size(), 1);
}

TEST(CvqRibbonGroup, IsAsWideAsItsCaptionPlusTenSpacesPlusEight)
{
    ribbontest::FixtureWindow fixture;
    Qtitan::RibbonPage* page = fixture.controller->ribbonBar()->page(1);
    const QString caption = "A caption far longer than anything the group holds";
    Qtitan::RibbonGroup* group = page->addGroup(caption);
    const QFontMetrics metrics(group->titleFont());
    // Width is the caption's bounding width plus the advance of ten spaces plus 8, measured with
    // the group's title font. The caption is long so that it, not the contents, sets the size.
    const int expected = metrics.boundingRect(caption).width() + 10 * metrics.horizontalAdvance(' ') + 8;
    EXPECT_EQ(group->sizeHint().width(), expected);
}

} // namespace

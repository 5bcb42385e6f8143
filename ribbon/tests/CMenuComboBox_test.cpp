/*
 * Tests a combo box that holds a single item mirroring the last entry chosen from a menu it owns,
 * and a filter that keeps a shown menu open until a mouse release. The fixture gives each menu
 * entry a title, a tag and an identifier as action properties. The tests make a choice by emitting
 * the menu's triggered signal, by index or by a real click, then read the item's text and its
 * Qt::UserRole data. The filter is installed on a plain QMenu and probed with close() before and
 * after a synthetic release.
 */
#include <gtest/gtest.h>

#include "CMenuComboBox.h"
#include "CPopupMenuFilter.h"

#include "ribbondeck/CRibbonControlHelper.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

using Quillmap::CMenuComboBox;
using Quillmap::CPopupMenuFilter;

// Without an explicit identifier the entry gets "ID_" plus its title, so "Day" becomes "ID_Day";
// only Custom... passes its own.
QAction* entry(QMenu* menu, const QString& title, int tag, const QString& identifier = QString())
{
    QAction* action = menu->addAction(title);
    action->setProperty(CRibbonControlHelper::propertyKeyActionTitle, title);
    action->setProperty(CRibbonControlHelper::propertyKeyActionTag, tag);
    action->setProperty(CRibbonControlHelper::propertyKeyIdentifier,
                        identifier.isEmpty() ? QStringLiteral("ID_") + title : identifier);
    return action;
}

// A combo box over a menu "Day" (tag 1), "Week" (tag 7), "Custom..." (the
// entry that opens something else) and a submenu.
struct ComboFixture {
    ComboFixture()
    {
        // The menu has no parent; the combo box is expected to delete it, as OwnsItsMenu checks.
        auto* menu = new QMenu;
        entry(menu, QStringLiteral("Day"), 1);
        week = entry(menu, QStringLiteral("Week"), 7);
        custom = entry(menu, QStringLiteral("Custom..."), 99, QStringLiteral("ID_CUSTMENU_SELECT"));
        submenu = menu->addMenu(QStringLiteral("More"));
        entry(submenu, QStringLiteral("Year"), 365);
        combo = std::make_unique<CMenuComboBox>(menu, nullptr);
    }
    QAction* week = nullptr;
    QAction* custom = nullptr;
    QMenu* submenu = nullptr;
    std::unique_ptr<CMenuComboBox> combo;
};

TEST(CMenuComboBoxTest, ShowsTheFirstEntryThenTheLastChoiceWithItsTag)
{
    ComboFixture f;
    // One item only: the first entry, Day, with its tag 1 as the item data.
    ASSERT_EQ(f.combo->count(), 1);
    EXPECT_EQ(f.combo->currentText(), QStringLiteral("Day"));
    EXPECT_EQ(f.combo->itemData(0, Qt::UserRole).toInt(), 1);
    // The combo's own list is collapsed to nothing, since the menu is what pops up instead.
    EXPECT_EQ(f.combo->maxVisibleItems(), 0);
    EXPECT_TRUE(f.combo->styleSheet().contains(QStringLiteral("height : 0px;")));

    emit f.combo->getMainMenu()->triggered(f.week);
    ASSERT_EQ(f.combo->count(), 1);
    EXPECT_EQ(f.combo->currentText(), QStringLiteral("Week"));
    EXPECT_EQ(f.combo->itemData(0, Qt::UserRole).toInt(), 7);
    EXPECT_EQ(f.combo->currentAction(), f.week);
}

TEST(CMenuComboBoxTest, CustomSelectAndSubmenusKeepThePreviousChoice)
{
    ComboFixture f;
    emit f.combo->getMainMenu()->triggered(f.week);
    // Custom... (identified as ID_CUSTMENU_SELECT) and a submenu's action both leave Week as the
    // shown choice, and no second item appears.
    emit f.combo->getMainMenu()->triggered(f.custom);
    EXPECT_EQ(f.combo->currentText(), QStringLiteral("Week"));
    f.combo->setCurrentAction(f.submenu->menuAction());
    EXPECT_EQ(f.combo->currentText(), QStringLiteral("Week"));
    EXPECT_EQ(f.combo->count(), 1);
}

TEST(CMenuComboBoxTest, IndexOutOfRangeShowsTheFirstEntry)
{
    ComboFixture f;
    // Indexes count the top-level entries Day, Week, Custom... and More, so 0 to 3 are valid; -1,
    // 4 and 100 fall back to Day.
    f.combo->setCurrentAction(1);
    EXPECT_EQ(f.combo->currentText(), QStringLiteral("Week"));
    for (int index : {-1, 4, 100}) {
        f.combo->setCurrentAction(index);
        EXPECT_EQ(f.combo->currentText(), QStringLiteral("Day")) << index;
    }
}

TEST(CMenuComboBoxTest, MenuFilledOnDemandFillsItselfBeforeTheFirstChoice)
{
    auto* menu = new QMenu;
    // The menu stays empty until aboutToShow fires; "Filled" shows only if the combo makes this
    // handler run before it reads the first entry.
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
        if (menu->actions().isEmpty())
            entry(menu, QStringLiteral("Filled"), 3);
    });
    CMenuComboBox combo(menu, nullptr);
    EXPECT_EQ(combo.currentText(), QStringLiteral("Filled"));
}

TEST(CMenuComboBoxTest, EmptyOrNullMenuShowsNothing)
{
    CMenuComboBox empty(new QMenu, nullptr);
    EXPECT_EQ(empty.count(), 0);
    // With a null menu no style sheet is set, and addItem works as on any QComboBox.
    CMenuComboBox plain(nullptr, nullptr);
    EXPECT_EQ(plain.count(), 0);
    EXPECT_TRUE(plain.styleSheet().isEmpty());
    plain.addItem(QStringLiteral("x"));
    EXPECT_EQ(plain.count(), 1); // a plain combo box
}

TEST(CMenuComboBoxTest, OwnsItsMenu)
{
    QPointer<QMenu> menu = new QMenu;
    {
        CMenuComboBox combo(menu, nullptr);
    }
    EXPECT_TRUE(menu.isNull());
}

TEST(CMenuComboBoxTest, PopupIsTheMenuUnderTheBoxAndAChoiceClosesIt)
{
    ComboFixture f;
    // The popped menu's minimum width must equal this width of 180, and the menu must sit at the
    // box's bottom-left corner in screen coordinates.
    f.combo->resize(180, 24);
    f.combo->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.combo.get()));
    f.combo->showPopup();
    QMenu* menu = f.combo->getMainMenu();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->minimumWidth(), 180);
    EXPECT_EQ(menu->pos(), f.combo->mapToGlobal(f.combo->rect().bottomLeft()));

    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(f.week).center());
    // QTRY_VERIFY polls, since the menu and the combo's own view may close only after further
    // events are handled.
    QTRY_VERIFY(!menu->isVisible());
    EXPECT_EQ(f.combo->currentText(), QStringLiteral("Week"));
    QTRY_VERIFY(!f.combo->view()->isVisible());
}

void sendRelease(QWidget* widget)
{
    // A left-button release at local point (1, 1) with no buttons still held.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

TEST(CPopupMenuFilterTest, MenuClosesOnlyAfterAReleaseSinceItWasShown)
{
    QMenu menu;
    menu.addAction(QStringLiteral("a"));
    // The filter is a child of the menu, so the menu deletes it.
    auto* filter = new CPopupMenuFilter(&menu);
    menu.installEventFilter(filter);
    EXPECT_EQ(filter->parent(), &menu);

    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(menu.isVisible());
    // close() is refused because no release has arrived since the popup.
    EXPECT_FALSE(menu.close());
    EXPECT_TRUE(menu.isVisible());

    sendRelease(&menu);
    EXPECT_TRUE(menu.close());
    EXPECT_FALSE(menu.isVisible());

    // Showing again starts over.
    menu.popup(QPoint(10, 10));
    // A new popup clears the release seen before, so close is refused again until the next
    // release.
    EXPECT_FALSE(menu.close());
    EXPECT_TRUE(menu.isVisible());
    sendRelease(&menu);
    menu.close();
    EXPECT_FALSE(menu.isVisible());
}

} // namespace

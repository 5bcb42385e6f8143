/*
 * Exercises ribbon groups and related widgets in a shown main window. The tests cover how a group
 * stacks large and small controls into columns, and how column breaks and hidden actions change
 * that. They also cover how size definitions map a group size to an image size and button style,
 * and how groups shrink and then fold into popup buttons as the page narrows. Further tests cover
 * page group factories, popup menu ownership, the colour button, tool tip lifetime and split
 * buttons. Fixture supplies the window, a bar with one Home page, and buttonOf for reaching the
 * RibbonButton inside an action's control. Layout checks run pending events first, or resize
 * window and bar together, before reading geometry or sizes.
 */
#include <gtest/gtest.h>

#include "qtitan/OfficePopupMenu.h"
#include "qtitan/PopupColorButton.h"
#include "qtitan/RibbonBar.h"
#include "qtitan/RibbonButton.h"
#include "qtitan/RibbonColumnBreakControl.h"
#include "qtitan/RibbonControl.h"
#include "qtitan/RibbonGroup.h"
#include "qtitan/RibbonPage.h"
#include "qtitan/RibbonSystemMenu.h"
#include "qtitan/RibbonToolBarControl.h"
#include "qtitan/ToolTip.h"

#include "pageof.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qtitan;
using Def = RibbonControlSizeDefinition;

namespace {

// A solid 32x32 fill gives a non-null icon whose colour tells the commands apart.
QIcon colourIcon(const QColor& colour)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// A bar with one page, shown, wide enough for everything unless told.
struct Fixture {
    QMainWindow window;
    // Parented to the window at construction, so the window deletes it; setMenuBar then puts it in
    // place.
    RibbonBar* bar = new RibbonBar(&window);
    RibbonPage* page = nullptr;

    explicit Fixture(int width = 1000)
    {
        window.setMenuBar(bar);
        window.setCentralWidget(new QWidget);
        page = bar->addPage(QStringLiteral("Home"));
        window.resize(width, 300);
        window.show();
    }

    // Returns null for an action without a control; findChild searches the control's descendants
    // for the button.
    RibbonButton* buttonOf(RibbonGroup* group, QAction* action)
    {
        RibbonControl* control = group->controlByAction(action);
        return control ? control->findChild<RibbonButton*>() : nullptr;
    }
};

TEST(RibbonGroup, ControlsStackInColumnsBesideLargeButtons)
{
    Fixture f;
    RibbonGroup* group = f.page->addGroup(QStringLiteral("Edit"));
    QAction* paste = group->addAction(colourIcon(Qt::red), QStringLiteral("Paste"), Qt::ToolButtonTextUnderIcon);
    QAction* cut = group->addAction(colourIcon(Qt::green), QStringLiteral("Cut"), Qt::ToolButtonTextBesideIcon);
    QAction* copy = group->addAction(colourIcon(Qt::blue), QStringLiteral("Copy"), Qt::ToolButtonTextBesideIcon);
    QAction* format = group->addAction(colourIcon(Qt::gray), QStringLiteral("Format"), Qt::ToolButtonTextBesideIcon);
    QAction* more = group->addAction(colourIcon(Qt::gray), QStringLiteral("More"), Qt::ToolButtonTextBesideIcon);
    QCoreApplication::processEvents(); // the page lays out once, at the next turn

    EXPECT_EQ(group->actions(), (QList<QAction*>{paste, cut, copy, format, more}));
    EXPECT_EQ(group->controlCount(), 5);
    const QRect large = group->controlByAction(paste)->geometry();
    const QRect r1 = group->controlByAction(cut)->geometry();
    const QRect r2 = group->controlByAction(copy)->geometry();
    const QRect r3 = group->controlByAction(format)->geometry();
    const QRect r4 = group->controlByAction(more)->geometry();
    EXPECT_EQ(large.height(), 66);                  // three rows of 22
    EXPECT_EQ(f.buttonOf(group, paste)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(r1.x(), r2.x());                      // one column
    EXPECT_EQ(r2.x(), r3.x());
    // The first small control starts one pixel past the large button's right edge plus the
    // spacing; for example, a large button spanning x 4 to 55 with spacing 2 puts it at x 58.
    EXPECT_EQ(r1.x(), large.right() + 1 + group->controlsSpacing());
    EXPECT_EQ(r1.y() + 22, r2.y());
    EXPECT_EQ(r2.y() + 22, r3.y());
    EXPECT_EQ(r1.height(), 22);
    // Three rows of 22 fill the 66-pixel height, so the fourth small control cannot fit under the
    // third and must start a column to the right.
    EXPECT_GT(r4.x(), r3.right());                  // the fourth starts a new column
    EXPECT_EQ(group->height(), group->sizeHint().height());
    EXPECT_GE(group->width(), r4.right());

    RibbonControl* before = group->controlByAction(more);
    EXPECT_EQ(group->controlByIndex(4), before);
    // A null action finds no control rather than matching one.
    EXPECT_EQ(group->controlByAction(nullptr), nullptr);
}

TEST(RibbonGroup, ColumnBreakEndsColumnAndHiddenActionsLeaveTheLayout)
{
    Fixture f;
    RibbonGroup* group = f.page->addGroup(QStringLiteral("Font"));
    QAction* a = group->addAction(QIcon(), QStringLiteral("A"), Qt::ToolButtonTextBesideIcon);
    auto* brk = new RibbonColumnBreakControl;
    group->addControl(brk);
    QAction* b = group->addAction(QIcon(), QStringLiteral("B"), Qt::ToolButtonTextBesideIcon);
    QCoreApplication::processEvents();
    EXPECT_EQ(brk->parentGroup(), group);
    // The break spans the group's full three-row height, and the control after it starts right of
    // it.
    EXPECT_EQ(brk->height(), 66);
    EXPECT_GT(group->controlByAction(b)->x(), brk->geometry().right());

    // Hiding an action hides its control and narrows the group; showing it again restores exactly
    // the old width.
    const int wide = group->sizeHint().width();
    a->setVisible(false);
    EXPECT_TRUE(group->controlByAction(a)->isHidden());
    EXPECT_LT(group->sizeHint().width(), wide);
    a->setVisible(true);
    EXPECT_EQ(group->sizeHint().width(), wide);
}

TEST(RibbonGroup, SizeDefinitionsDecideLargeOrSmall)
{
    Fixture f;
    RibbonGroup* group = f.page->addGroup(QStringLiteral("Insert"));
    QAction* picture = group->addAction(colourIcon(Qt::red), QStringLiteral("Picture"), Qt::ToolButtonTextUnderIcon);
    RibbonControl* control = group->controlByAction(picture);
    // A text-under-icon action keeps its large image in both large and medium group sizes and uses
    // a small one only at small size.
    EXPECT_EQ(control->sizeDefinition(Def::GroupLarge)->imageSize(), Def::ImageLarge);
    EXPECT_EQ(control->sizeDefinition(Def::GroupMedium)->imageSize(), Def::ImageLarge);
    EXPECT_EQ(control->sizeDefinition(Def::GroupSmall)->imageSize(), Def::ImageSmall);
    EXPECT_EQ(control->height(), 66);

    // A minimum width holds, so a text switched later does not move things.
    f.buttonOf(group, picture)->setMinimumWidth(120);
    // Delivers the posted layout work so the new minimum width shows in the control's geometry
    // without a full event-loop turn.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(control->width(), 120);

    // Switching the large definition to a small image turns the button to text beside icon and
    // drops the control to one 22-pixel row.
    control->sizeDefinition(Def::GroupLarge)->setImageSize(Def::ImageSmall);
    EXPECT_EQ(f.buttonOf(group, picture)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(control->height(), 22);

    // Off a page nobody overrides the size the group is given.
    RibbonGroup loose;
    QAction* chart = loose.addAction(colourIcon(Qt::blue), QStringLiteral("Chart"), Qt::ToolButtonTextUnderIcon);
    EXPECT_EQ(f.buttonOf(&loose, chart)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    const int largeWidth = loose.sizeHint().width();
    loose.setCurrentSize(Def::GroupSmall);
    EXPECT_EQ(loose.controlByAction(chart)->currentSize(), Def::GroupSmall);
    EXPECT_EQ(f.buttonOf(&loose, chart)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_NE(loose.sizeHint().width(), largeWidth);

    // Only the large definition is set; the popup definition still reports -1 for its maximum item
    // count. The control has no parent, so it is deleted by hand.
    auto* gallery = new RibbonToolBarControl;
    gallery->sizeDefinition(Def::GroupLarge)->setMaximumItemCount(5);
    gallery->sizeDefinition(Def::GroupLarge)->setMinimumItemCount(5);
    EXPECT_EQ(gallery->sizeDefinition(Def::GroupLarge)->maximumItemCount(), 5);
    EXPECT_EQ(gallery->sizeDefinition(Def::GroupPopup)->maximumItemCount(), -1);
    delete gallery;
}

TEST(RibbonGroup, NarrowPageReducesGroupsFromTheRight)
{
    // At 2000 pixels all four groups fit at large size, so full is the page's unreduced width.
    Fixture f(2000);
    QList<RibbonGroup*> groups;
    for (int g = 0; g < 4; ++g) {
        RibbonGroup* group = f.page->addGroup(QStringLiteral("Group %1").arg(g));
        for (int i = 0; i < 3; ++i)
            group->addAction(colourIcon(Qt::darkCyan), QStringLiteral("Command %1").arg(i), Qt::ToolButtonTextUnderIcon);
        groups.append(group);
    }
    for (RibbonGroup* group : groups)
        EXPECT_EQ(group->currentSize(), Def::GroupLarge);
    const int full = f.page->sizeHint().width();

    // The window and the bar are both resized so the page reflows at once. Forty pixels short,
    // only the rightmost group drops to small and the leftmost stays large.
    f.window.resize(full - 40, 300);
    f.bar->resize(full - 40, f.bar->height());
    EXPECT_EQ(groups.last()->currentSize(), Def::GroupSmall);
    EXPECT_EQ(groups.first()->currentSize(), Def::GroupLarge);
    // Every group's right edge must still lie inside the page after the reduction.
    int right = 0;
    for (RibbonGroup* group : groups)
        right = std::max(right, group->geometry().right());
    EXPECT_LT(right, f.page->width());

    // Simplified mode puts every group at small size, whatever the width.
    f.bar->setSimplifiedModeEnabled(true);
    for (RibbonGroup* group : groups)
        EXPECT_EQ(group->currentSize(), Def::GroupSmall);
}

TEST(RibbonGroup, VeryNarrowPageFoldsGroupsIntoButtonsThatOpenThem)
{
    Fixture f(2000);
    QList<RibbonGroup*> groups;
    QList<QAction*> first;
    for (int g = 0; g < 3; ++g) {
        RibbonGroup* group = f.page->addGroup(QStringLiteral("Group %1").arg(g));
        for (int i = 0; i < 4; ++i) {
            QAction* a = group->addAction(colourIcon(Qt::darkCyan), QStringLiteral("Command %1").arg(i),
                                          Qt::ToolButtonTextUnderIcon);
            if (i == 0)
                first << a;
        }
        groups << group;
    }
    const int full = f.page->sizeHint().width();
    // Half the full width is too narrow for small sizes, so the rightmost group becomes a popup
    // whose controls move into a hidden popup widget.
    f.window.resize(full / 2, 300);
    f.bar->resize(full / 2, f.bar->height());
    RibbonGroup* last = groups.last();
    ASSERT_EQ(last->currentSize(), Def::GroupPopup);
    // The last group's first command; its control is followed into the popup and back.
    RibbonControl* control = last->controlByAction(first.last());
    QWidget* popup = control->parentWidget();
    ASSERT_NE(popup, last); // the controls wait in the popup
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(control->parentGroup(), last);
    EXPECT_LT(last->width(), 100);

    // The group's one button opens the popup with the controls at full size.
    RibbonButton* opener = nullptr;
    // Only direct children are searched, which leaves out the buttons inside controls held by the
    // popup; the last one found is taken as the opener.
    for (RibbonButton* b : last->findChildren<RibbonButton*>(Qt::FindDirectChildrenOnly))
        opener = b;
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(opener->text(), last->title());
    QTest::mouseClick(opener, Qt::LeftButton);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->windowFlags() & Qt::Popup);
    // Inside the popup the control has its full three-row height, though the group itself is under
    // 100 pixels wide.
    EXPECT_EQ(control->height(), 66);
    // Triggering a command held in the popup closes the popup.
    first.last()->trigger(); // a command chosen there closes it
    EXPECT_FALSE(popup->isVisible());

    // Once the width is back, the controls return to the group and the opener is hidden.
    f.window.resize(full + 40, 300);
    f.bar->resize(full + 40, f.bar->height());
    EXPECT_EQ(last->currentSize(), Def::GroupLarge);
    EXPECT_EQ(control->parentWidget(), last);
    EXPECT_TRUE(control->isVisible());
    EXPECT_FALSE(opener->isVisible());
}

TEST(RibbonGroup, ControlAddedToAReducedGroupTakesTheGroupsSize)
{
    // This group has no page to override its size, so a control added after
    // setCurrentSize(GroupSmall) starts small: text beside icon and 22 pixels high.
    RibbonGroup group;
    group.setCurrentSize(Def::GroupSmall);
    QAction* late = group.addAction(colourIcon(Qt::red), QStringLiteral("Late"), Qt::ToolButtonTextUnderIcon);
    RibbonControl* control = group.controlByAction(late);
    EXPECT_EQ(control->currentSize(), Def::GroupSmall);
    EXPECT_EQ(control->findChild<RibbonButton*>()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(control->height(), 22);
}

TEST(RibbonGroup, AddWidgetAlignmentAndClear)
{
    Fixture f;
    // The long caption makes the group wider than the label's control, which gives the centring
    // below room to show.
    RibbonGroup* group = f.page->addGroup(QStringLiteral("A very long caption for a small group"));
    auto* label = new QLabel(QStringLiteral("Name"));
    QAction* action = group->addWidget(label);
    ASSERT_NE(group->controlByAction(action), nullptr);
    EXPECT_TRUE(group->controlByAction(action)->isAncestorOf(label));
    EXPECT_EQ(group->actions(), QList<QAction*>{action});

    group->setControlsAlignment(Qt::AlignHCenter);
    group->setControlsSpacing(1);
    QCoreApplication::processEvents();
    const QRect r = group->controlByAction(action)->geometry();
    // Allows two pixels either way for rounding.
    EXPECT_NEAR(r.center().x(), (group->width() - 1) / 2, 2); // centred under the long caption

    QPointer<QLabel> gone = label;
    // Clearing deletes the widget given to addWidget along with its control and action.
    group->clear();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(group->controlCount(), 0);
    EXPECT_TRUE(group->actions().isEmpty());
}

// A group class of the application's own.
class OwnGroup : public RibbonGroup {
public:
    using RibbonGroup::RibbonGroup;
};
using OwnPage = ribbontest::PageOf<OwnGroup>;

TEST(RibbonPage, GroupsComeFromTheVirtualFactory)
{
    Fixture f;
    // The page's addGroup and insertGroup must produce OwnGroup instances, which the dynamic_cast
    // below checks.
    auto* page = new OwnPage(f.bar, QStringLiteral("Mine"));
    f.bar->addPage(page);
    RibbonGroup* first = page->addGroup(QIcon(), QStringLiteral("First"));
    // Inserting at 0 puts Zeroth before the group added earlier, both in groups() and on screen.
    RibbonGroup* zeroth = page->insertGroup(0, QStringLiteral("Zeroth"));
    EXPECT_NE(dynamic_cast<OwnGroup*>(first), nullptr);
    EXPECT_EQ(page->groups(), (QList<RibbonGroup*>{zeroth, first}));
    EXPECT_EQ(first->ribbonPage(), page);
    EXPECT_EQ(page->groupIndex(first), 1);
    f.bar->setCurrentPageIndex(f.bar->pageIndex(page)); // pages under the current one wait
    EXPECT_LT(zeroth->x(), first->x());

    delete zeroth; // deleted elsewhere: drops out
    EXPECT_EQ(page->groupCount(), 1);
    page->clearGroups();
    EXPECT_EQ(page->groupCount(), 0);
}

TEST(OfficePopupMenu, WidgetsBelongToTheMenu)
{
    QWidget parent;
    // The menu takes the given widget as its QObject parent, and addWidget reparents the label to
    // the menu.
    OfficePopupMenu* menu = OfficePopupMenu::createPopupMenu(&parent);
    EXPECT_EQ(menu->parent(), &parent);
    auto* label = new QLabel(QStringLiteral("panel"));
    QAction* action = menu->addWidget(label);
    EXPECT_EQ(label->parent(), menu);
    EXPECT_EQ(menu->actions(), QList<QAction*>{action});
    // inherits() goes by the meta-object, so the class names include the Qtitan namespace.
    RibbonSystemMenu system;
    EXPECT_TRUE(system.inherits("Qtitan::RibbonSystemMenu"));
    EXPECT_TRUE(system.inherits("Qtitan::OfficePopupMenu"));
}

TEST(PopupColorButton, KeepsItsColour)
{
    PopupColorButton button;
    QSignalSpy spy(&button, &PopupColorButton::colorChanged);
    // Setting the same colour a second time must not emit colorChanged again.
    button.setColor(Qt::red);
    button.setColor(Qt::red);
    EXPECT_EQ(button.color(), QColor(Qt::red));
    EXPECT_EQ(spy.count(), 1);
}

TEST(ToolTip, ShowsForARibbonButtonAndGoes)
{
    Fixture f;
    // Wrap mode and icon visibility are static settings, so the test restores them at its end for
    // later tests.
    ToolTip::setWrapMode(ToolTip::NativeWrap);
    ToolTip::setIconVisible(false);
    RibbonGroup* group = f.page->addGroup(QStringLiteral("Edit"));
    QAction* paste = group->addAction(QIcon(), QStringLiteral("&Paste"), Qt::ToolButtonTextUnderIcon);
    paste->setToolTip(QStringLiteral("Paste from the clipboard"));
    RibbonButton* button = f.buttonOf(group, paste);
    ASSERT_NE(button, nullptr);

    // A synthetic tool-tip request at the button's point (5,5), as a hovering mouse would give.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(button, &help);
    ToolTip* tip = ToolTip::instance();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->parent(), button);
    EXPECT_TRUE(ToolTip::isToolTipVisible());
    // The "&" mnemonic marker is removed from the action's text to give the title.
    EXPECT_EQ(tip->title(), QStringLiteral("Paste"));
    EXPECT_EQ(tip->text(), QStringLiteral("Paste from the clipboard"));
    const int narrow = tip->width();
    tip->setTitle(QStringLiteral("A much longer title than before"));
    EXPECT_GT(tip->width(), narrow);

    // The tip is hidden at once but deleted later; the spy waits up to 2000 ms for its destroyed
    // signal.
    ToolTip::hideToolTip();
    EXPECT_FALSE(ToolTip::isToolTipVisible());
    QSignalSpy destroyed(tip, &QObject::destroyed);
    EXPECT_TRUE(destroyed.wait(2000));

    QCoreApplication::sendEvent(button, &help);
    ASSERT_NE(ToolTip::instance(), nullptr);
    // Unlike hideToolTip, closeToolTip leaves no instance behind as soon as it returns.
    ToolTip::closeToolTip();
    EXPECT_EQ(ToolTip::instance(), nullptr);
    ToolTip::setWrapMode(ToolTip::NoWrap);
    ToolTip::setIconVisible(true);
}

TEST(RibbonButton, SplitButtonOpensMenuOnlyFromItsLowerPart)
{
    Fixture f;
    RibbonGroup* group = f.page->addGroup(QStringLiteral("Edit"));
    auto* menu = new QMenu(&f.window);
    menu->addAction(QStringLiteral("Paste Special"));
    QAction* paste = group->addAction(colourIcon(Qt::red), QStringLiteral("Paste"), Qt::ToolButtonTextUnderIcon, menu,
                                      QToolButton::MenuButtonPopup);
    RibbonButton* button = f.buttonOf(group, paste);
    ASSERT_NE(button, nullptr);
    // The menu part is the lower strip of the button, reaching its bottom row and starting below
    // the 32-pixel icon area.
    const QRect lower = button->menuPartRect();
    ASSERT_FALSE(lower.isEmpty());
    EXPECT_EQ(lower.bottom(), button->height() - 1);
    EXPECT_GT(lower.top(), 32);

    QSignalSpy triggered(paste, &QAction::triggered);
    // A click at y 10 lies in the upper part, so it triggers the action instead of opening the
    // menu.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, 10));
    EXPECT_EQ(triggered.count(), 1);

    bool shown = false;
    // The zero-delay timer shuts the menu at the next event-loop turn, so the press below returns
    // with the menu closed and shown records that it opened.
    QObject::connect(menu, &QMenu::aboutToShow, [&] {
        shown = true;
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    QTest::mousePress(button, Qt::LeftButton, {}, lower.center());
    EXPECT_TRUE(shown);
    // Opening the menu from the lower part must not trigger the action again.
    EXPECT_EQ(triggered.count(), 1);
}

} // namespace

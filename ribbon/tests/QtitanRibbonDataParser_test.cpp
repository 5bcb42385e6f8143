/*
 * Checks the ribbon that QtitanRibbonDataParser builds from the fixture window's description. The
 * checks cover pages and groups, button properties and minimum widths, split and popup buttons,
 * menus with headings and submenus, and contextual pages shown and hidden by identifier. Most
 * checks look at the Home page's first group through clipboard(), while the last one uses the
 * contextual pages the view controller adds. Host calls recorded by the fixture confirm that
 * triggered actions reach the host.
 */
#include <gtest/gtest.h>

#include "CvqRibbonColumnBreakControl.h"
#include "CvqRibbonGroup.h"
#include "fixtureribbon.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/QtitanRibbonViewController.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/RibbonControl.h>
#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

namespace {

using ribbontest::actionById;
using ribbontest::buttonOf;
using ribbontest::menuTexts;

class ParserTest : public ::testing::Test {
protected:
    ribbontest::FixtureWindow fixture;
    Quillmap::CvqRibbonBar* bar() { return fixture.controller->ribbonBar(); }
    // The Home page's first group, which the first test confirms is Clipboard.
    Qtitan::RibbonGroup* clipboard() { return bar()->page(0)->group(0); }
};

TEST_F(ParserTest, PagesAndGroupsFollowTheDescriptionsMinusSkippedOnes)
{
    ASSERT_NE(bar(), nullptr);
    QStringList titles;
    for (Qtitan::RibbonPage* page : bar()->pages())
        titles << page->title();
    EXPECT_EQ(titles, (QStringList{"Home", "View"})) << "the hidden contextual page stays off the bar";
    ASSERT_EQ(bar()->page(0)->groupCount(), 1) << "ID_RIBBON_GROUP_LAYOUT is skipped";
    EXPECT_EQ(clipboard()->title(), "Clipboard");
    EXPECT_NE(qobject_cast<Quillmap::CvqRibbonGroup*>(clipboard()), nullptr);
    EXPECT_EQ(bar()->page(1)->group(0)->controlsAlignment(), Qt::AlignLeft);
    // After parsing, the shared menu item height is 22.
    EXPECT_EQ(s_menuItemHeight, 22);
}

TEST_F(ParserTest, ButtonsCarryTheirIdentityAndSkippedItemsAreMissing)
{
    QStringList identifiers;
    for (QAction* action : clipboard()->actions())
        identifiers << action->property(CRibbonControlHelper::propertyKeyIdentifier).toString();
    // The order follows the description, and skipped items leave no gap.
    EXPECT_EQ(identifiers, (QStringList{"ID_RIBBON_BUTTON_PASTE", "ID_RIBBON_BUTTON_CUT", "ID_SPLIT", "ID_POPUP",
                                        "ID_TOGGLE", "ID_RIBBON_SHOW_TALMORE", "ID_I", "ID_DISABLED", "ID_RIBBON_SHARE_MENU"}));
    QAction* paste = actionById(clipboard(), "ID_RIBBON_BUTTON_PASTE");
    // The action selector, title and tag are kept as dynamic properties on the QAction.
    EXPECT_EQ(paste->property("Action").toString(), "paste:");
    EXPECT_EQ(paste->property("ActionTitle").toString(), "Paste");
    EXPECT_EQ(paste->property("ActionTag").toInt(), 1);
    EXPECT_EQ(paste->toolTip(), "Paste from the clipboard");
    EXPECT_EQ(paste->shortcut(), QKeySequence(QKeySequence::Paste));
    EXPECT_TRUE(paste->property("ModeData").isValid()) << "switched at the first layout";
    EXPECT_FALSE(paste->property("IconForAppearance").value<QIcon>().isNull());
    EXPECT_EQ(actionById(clipboard(), "ID_RIBBON_BUTTON_CUT")->shortcut(), QKeySequence(QKeySequence::Cut));
    EXPECT_FALSE(actionById(clipboard(), "ID_DISABLED")->isEnabled());
    EXPECT_EQ(actionById(clipboard(), "ID_RIBBON_SHOW_TALMORE")->menu(), nullptr) << "its menu is left out";

    // Every button is at least 34 pixels wide; the column break is invisible.
    for (QAction* action : clipboard()->actions())
        EXPECT_GE(clipboard()->controlByAction(action)->minimumWidth(), 34) << action->text().toStdString();
    const auto breaks = clipboard()->findChildren<Quillmap::CvqRibbonColumnBreakControl*>();
    ASSERT_EQ(breaks.size(), 1);
    // The group's one column break hides its line.
    EXPECT_TRUE(breaks.first()->hidesLine());
}

TEST_F(ParserTest, SplitVersusPopupButtonsAndTheUncheckedTitle)
{
    QToolButton* split = buttonOf(actionById(clipboard(), "ID_SPLIT"));
    QToolButton* popup = buttonOf(actionById(clipboard(), "ID_POPUP"));
    ASSERT_TRUE(split && popup);
    // The split button opens its menu from the arrow part, while the popup button opens its menu
    // on any press.
    EXPECT_EQ(split->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(popup->popupMode(), QToolButton::InstantPopup);

    QAction* toggle = actionById(clipboard(), "ID_TOGGLE");
    EXPECT_TRUE(toggle->isCheckable());
    // Both the text and ActionTitleUnchecked hold the longer unchecked title.
    EXPECT_EQ(toggle->text(), "Hidden with a much longer title");
    EXPECT_EQ(toggle->property("ActionTitleUnchecked").toString(), "Hidden with a much longer title");
    QToolButton* button = buttonOf(toggle);
    const int wide = button->minimumWidth();
    // A shorter title, such as a checked one, must not shrink the button.
    toggle->setText("Shown");
    EXPECT_GE(button->minimumWidth(), wide) << "the button keeps the width of the wider title";
    // The stored minimum width is at least the size hint for the long title.
    EXPECT_GE(wide, button->sizeHint().width());
}

TEST_F(ParserTest, MenusSeparatorsSubmenusAndParentTags)
{
    QMenu* menu = actionById(clipboard(), "ID_SPLIT")->menu();
    ASSERT_NE(menu, nullptr);
    // The heading's text is empty because it is a QWidgetAction holding a QLabel.
    EXPECT_EQ(menuTexts(menu), (QStringList{"One", "-", "Sub", "", "Checked"})) << "overview and date skipped";
    EXPECT_GE(menu->minimumWidth(), 150);
    EXPECT_DOUBLE_EQ(menu->font().pointSizeF(), 13.0);

    QAction* one = menu->actions().at(0);
    EXPECT_EQ(one->property("RepresentedObject").toString(), "first");
    EXPECT_EQ(one->property("ActionTag").toInt(), 11);
    QAction* separator = menu->actions().at(1);
    // Separators carry no Action property.
    EXPECT_FALSE(separator->property("Action").isValid());
    auto* heading = qobject_cast<QWidgetAction*>(menu->actions().at(3));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->property("Identifier").toString(), "SEPARATOR");
    EXPECT_EQ(qobject_cast<QLabel*>(heading->defaultWidget())->text(), "Heading");
    QAction* checked = menu->actions().at(4);
    EXPECT_TRUE(checked->isCheckable());
    EXPECT_TRUE(checked->isChecked());

    QMenu* sub = menu->actions().at(2)->menu();
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->actions().size(), 2);
    // Both submenu entries carry the Sub item's tag, 12, as ParentTag.
    EXPECT_EQ(sub->actions().at(0)->property("ParentTag").toInt(), 12);
    EXPECT_EQ(sub->actions().at(1)->property("ParentTag").toInt(), 12) << "separators inside submenus get it too";
    EXPECT_EQ(sub->actions().at(0)->property("Action").toString(), "inner:");
}

TEST_F(ParserTest, ContextualGroupsGetTheirSmallButtons)
{
    Quillmap::CContextualIndexViewPageHelper* helper =
        fixture.controller->contextualIndexViewPageHelper("ID_RIBBON_TIME_VIEW_GROUP");
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper, fixture.controller->contextualIndexViewPageHelper("ID_RIBBON_TIME_VIEW"));
    EXPECT_EQ(fixture.controller->contextualIndexViewPageHelper("ID_RIBBON_TAG_VIEW"), nullptr);
    // An empty, unknown or non-contextual identifier gives nullptr.
    EXPECT_EQ(fixture.controller->contextualIndexViewPageHelper(""), nullptr);
    EXPECT_EQ(fixture.controller->contextualIndexViewPageHelper("ID_GROUP_CLIPBOARD"), nullptr);

    fixture.controller->showContextPage("ID_RIBBON_TIME_VIEW", 0);
    ASSERT_EQ(bar()->pageCount(), 3);
    // The shown contextual page is appended at index 2 and made current.
    EXPECT_EQ(bar()->currentPageIndex(), 2);
    Qtitan::RibbonGroup* dates = bar()->page(2)->group(0);
    QAction* start = actionById(dates, "ID_RIBBON_TIME_VIEW_TOPICS_ON_START");
    QAction* due = actionById(dates, "ID_RIBBON_TIME_VIEW_TOPICS_ON_DUE");
    ASSERT_TRUE(start && due);
    start->trigger();
    due->trigger();
    // Triggering due unchecks start.
    EXPECT_FALSE(start->isChecked()) << "an exclusive pair";
    EXPECT_EQ(fixture.host->callsOf("performedAction").size(), 2);
    // The fourth argument of the first performedAction, the tag, is "3".
    EXPECT_EQ(fixture.host->callsOf("performedAction").value(0).args.value(3), "3");

    // Hiding also works by the group identifier.
    fixture.controller->hideContextPage("ID_RIBBON_TIME_VIEW_GROUP");
    EXPECT_EQ(bar()->pageCount(), 2);
    fixture.controller->showContextPage("ID_RIBBON_TIME_VIEW_GROUP", 0);
    EXPECT_EQ(bar()->page(2)->group(0), dates) << "the same page comes back";
    fixture.controller->showContextPage("ID_UNKNOWN", 0);
    fixture.controller->hideContextPage(nullptr);
    // An unknown identifier and nullptr change nothing, so there are still three pages.
    EXPECT_EQ(bar()->pageCount(), 3);
}

} // namespace

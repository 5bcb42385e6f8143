// Contextual pages of a fixture ribbon: built from their descriptions,
// shown and hidden on the host's request with their combo boxes filled from
// the host, exclusive small buttons, and a duplicate description.
#include <gtest/gtest.h>

#include "CMenuComboBox.h"
#include "ContextualPages/CContextualPageHelper.h"
#include "fixtureribbon.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QActionGroup>
#include <QMenu>
#include <QPointer>
#include <QTest>

namespace {

using Quillmap::CContextualIndexViewPageHelper;
using ribbontest::FixtureBundle;
using ribbontest::FixtureWindow;

// Builds a checkable SMALL_BUTTON entry whose action is the lower-cased title plus a colon, so
// "ShowTitle" sends "showtitle:" as the performedAction check expects. Keys in extra are inserted
// afterwards, so they override any default of the same name.
QVariantMap smallButton(const QString& identifier, const QString& title, QVariantMap extra = {})
{
    QVariantMap entry{{"type", "SMALL_BUTTON"}, {"identifier", identifier}, {"title", title},
                      {"action", title.toLower() + ":"}, {"checkable", true}};
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        entry.insert(it.key(), it.value());
    return entry;
}

// Describes a DYNAMIC_MENU combo whose menuAction names the host menu that fills it; it carries
// one built-in entry, and its tooltip id resolves through the en strings.
QVariantMap combo(const QString& identifier, const QString& menuAction)
{
    return QVariantMap{{"identifier", identifier}, {"type", "DYNAMIC_MENU"}, {"action", "pick:"},
                       {"menuAction", menuAction}, {"toolTip", "IDS_COMBO_TIP"},
                       {"menu", QVariantList{QVariantMap{{"title", "Built in"}, {"action", "pick:"}}}}};
}

// Wraps the controls in one group holding one item. The title drops the first ten characters, so
// "ID_RIBBON_TIME_VIEW" becomes the tab title "TIME_VIEW". The group identifier gets the suffix
// _GROUP, which the show and hide calls also accept.
QVariantMap contextPage(const QString& identifier, bool hidden, const QVariantList& controls)
{
    const QVariantMap item{{"caption", "Show"}, {"controls", controls}};
    const QVariantMap group{{"identifier", identifier + "_GROUP"}, {"title", "Options"},
                            {"GroupItems", QVariantList{item}}};
    return QVariantMap{{"identifier", identifier}, {"title", identifier.mid(10)}, {"contextualTitle", "IDS_CONTEXT"},
                       {"hidden", hidden}, {"Groups", QVariantList{group}}};
}

// Home, then the icon page (shown at start), the tag and time pages (hidden).
void describeContextualRibbon(FixtureBundle& bundle)
{
    // IDS_CONTEXT becomes the contextual pages' context title and IDS_COMBO_TIP every combo's
    // tooltip, as the first test checks.
    bundle.addStrings("en", {{"IDS_CONTEXT", "Index Tools"}, {"IDS_COMBO_TIP", "Choose how to group"}});
    // The Pages list sets the order in which pages are built, and the helper order checked in the
    // first test follows it.
    bundle.addPlist("QtitanRibbonToolbarConfig",
                    QVariantMap{{"Pages", QVariantList{"HomePage", "IconPage", "TagPage", "TimePage"}}});
    const QVariantMap homeGroup{{"identifier", "ID_GROUP_HOME"}, {"title", "Home"},
                                {"GroupItems", QVariantList{QVariantMap{{"identifier", "ID_A"}, {"title", "A"}, {"action", "a:"}}}}};
    bundle.addPlist("HomePage", QVariantMap{{"identifier", "ID_PAGE_HOME"}, {"title", "Home"},
                                            {"Groups", QVariantList{homeGroup}}});
    // The same controls go on all three contextual pages, so each page gets its own actions with
    // the same identifiers. The LABEL entry yields no action that actionById can find.
    const QVariantList indexButtons{
        smallButton("ID_RIBBON_INDEX_VIEW_SHOW_TITLE", "ShowTitle", {{"tag", 7}}),
        smallButton("ID_RIBBON_INDEX_VIEW_HIDE_TITLE", "HideTitle"),
        smallButton("ID_RIBBON_INDEX_VIEW_SHOW_TOPIC_FORMATTING", "ShowFormat"),
        smallButton("ID_RIBBON_INDEX_VIEW_HIDE_TOPIC_FORMATTING", "HideFormat", {{"enabled", false}}),
        smallButton("ID_RIBBON_TIME_VIEW_TOPICS_ON_START", "OnStart"),
        smallButton("ID_RIBBON_TIME_VIEW_TOPICS_ON_DUE", "OnDue", {{"hidden", true}}),
        QVariantMap{{"type", "LABEL"}, {"identifier", "ID_NOTHING"}, {"title", "Nothing"}},
    };
    // Only the icon page is described as shown, so it alone is on the bar at start.
    bundle.addPlist("IconPage", contextPage("ID_RIBBON_ICON_VIEW", false,
                                            QVariantList{combo("ID_RIBBON_ICON_VIEW_CMB_ICONS", "iconViewGroups")} + indexButtons));
    bundle.addPlist("TagPage", contextPage("ID_RIBBON_TAG_VIEW", true,
                                           QVariantList{combo("ID_RIBBON_TAG_VIEW_CMB_TAGS", "tagViewGroups")} + indexButtons));
    bundle.addPlist("TimePage", contextPage("ID_RIBBON_TIME_VIEW", true,
                                            QVariantList{combo("ID_RIBBON_TIME_VIEW_TIME_SCALE_COMBO", "timeViewScales")}
                                                + indexButtons));
}

// Each entry's tag equals its position in titles, so tags and the indices passed to
// showContextPage line up: index 1 of Days, Weeks, Months is Weeks.
QVariantList scaleEntries(const QStringList& titles)
{
    QVariantList entries;
    for (int i = 0; i < titles.size(); ++i)
        entries << QVariantMap{{"title", titles[i]}, {"action", "setScale:"}, {"tag", i}, {"identifier", "ID_SCALE_" + titles[i]}};
    return entries;
}

class ContextualPagesTest : public ::testing::Test {
protected:
    ContextualPagesTest()
        : fixture(describeContextualRibbon)
    {
        // These are the host's answers for the named menus when a page is shown; iconViewGroups is
        // left unset.
        fixture.host->menus["timeViewScales"] = scaleEntries({"Days", "Weeks", "Months"});
        fixture.host->menus["tagViewGroups"] = scaleEntries({"Tag A", "Tag B"});
    }

    Quillmap::CvqRibbonBar* bar() const { return fixture.controller->ribbonBar(); }
    CContextualIndexViewPageHelper* helper(const QString& identifier) const
    {
        return fixture.controller->contextualIndexViewPageHelper(identifier);
    }
    // Looks up the action only in group 0 of the page, the single group that contextPage
    // describes.
    QAction* button(const QString& page, const QString& identifier) const
    {
        return ribbontest::actionById(helper(page)->contextPage()->group(0), identifier);
    }
    // Lists only the pages currently on the bar, so hidden contextual pages are absent.
    QStringList tabTitles() const
    {
        QStringList titles;
        for (Qtitan::RibbonPage* page : bar()->pages())
            titles << page->title();
        return titles;
    }

    FixtureWindow fixture;
};

TEST_F(ContextualPagesTest, PagesAreBuiltFromTheirDescriptionsAndHiddenOnesStayOffTheBar)
{
    // At start only Home and the shown icon page are tabs, while helpers exist for all three
    // contextual pages, in description order.
    EXPECT_EQ(tabTitles(), (QStringList{"Home", "ICON_VIEW"}));
    const QList<Quillmap::CContextualPageHelperBase*> helpers = bar()->getContextualPages();
    ASSERT_EQ(helpers.size(), 3);
    EXPECT_EQ(helpers[0], helper("ID_RIBBON_ICON_VIEW"));
    EXPECT_EQ(helpers[1], helper("ID_RIBBON_TAG_VIEW"));
    EXPECT_EQ(helpers[2], helper("ID_RIBBON_TIME_VIEW"));

    Qtitan::RibbonPage* time = helper("ID_RIBBON_TIME_VIEW")->contextPage();
    ASSERT_TRUE(time);
    EXPECT_EQ(time->contextColor(), Qtitan::ContextColorYellow);
    EXPECT_EQ(time->contextTitle(), "Index Tools");
    EXPECT_EQ(time->contextGroupName(), "ID_RIBBON_TIME_VIEW");
    // Hidden, yet fully built.
    ASSERT_EQ(time->groupCount(), 1);
    EXPECT_TRUE(button("ID_RIBBON_TIME_VIEW", "ID_RIBBON_INDEX_VIEW_SHOW_TITLE"));
    ASSERT_TRUE(helper("ID_RIBBON_TIME_VIEW")->comboBox());

    // The time view's combo is narrower than the other two, 150 against 250, and every tooltip is
    // resolved through the strings table.
    for (const auto& [page, width] : {std::pair{"ID_RIBBON_ICON_VIEW", 250}, std::pair{"ID_RIBBON_TAG_VIEW", 250},
                                      std::pair{"ID_RIBBON_TIME_VIEW", 150}}) {
        Quillmap::CMenuComboBox* box = helper(page)->comboBox();
        ASSERT_TRUE(box) << page;
        EXPECT_EQ(box->minimumWidth(), width) << page;
        EXPECT_EQ(box->toolTip(), "Choose how to group") << page;
    }
}

TEST_F(ContextualPagesTest, ShowingAppendsTheCurrentTabAndFillsTheComboFromTheHost)
{
    // Clearing the call log first ensures the menu call checked below comes from this showing.
    fixture.host->calls.clear();
    // Index 1 selects Weeks. The page was off the bar, so it is appended at index 2 and made
    // current.
    fixture.controller->showContextPage("ID_RIBBON_TIME_VIEW", 1);
    EXPECT_EQ(tabTitles(), (QStringList{"Home", "ICON_VIEW", "TIME_VIEW"}));
    EXPECT_EQ(bar()->currentPageIndex(), 2);
    EXPECT_TRUE(fixture.host->blocks().contains("menu"));
    EXPECT_EQ(fixture.host->callsOf("menu").value(0).args, (QStringList{"timeViewScales"}));
    Quillmap::CMenuComboBox* box = helper("ID_RIBBON_TIME_VIEW")->comboBox();
    EXPECT_EQ(box->currentText(), "Weeks");

    // Already on the bar: the current tab stays where the user put it.
    bar()->setCurrentPageIndex(0);
    // Index 2 now selects Months. The page is already a tab, so no new tab appears and the current
    // index stays 0.
    fixture.controller->showContextPage("ID_RIBBON_TIME_VIEW", 2);
    EXPECT_EQ(bar()->currentPageIndex(), 0);
    EXPECT_EQ(tabTitles().size(), 3);
    EXPECT_EQ(box->currentText(), "Months");

    // The group identifier names the same page.
    fixture.controller->showContextPage("ID_RIBBON_TAG_VIEW_GROUP", 0);
    EXPECT_EQ(tabTitles(), (QStringList{"Home", "ICON_VIEW", "TIME_VIEW", "TAG_VIEW"}));
    EXPECT_EQ(helper("ID_RIBBON_TAG_VIEW")->comboBox()->currentText(), "Tag A");
}

TEST_F(ContextualPagesTest, HidingKeepsThePageItsComboAndItsChecksForTheNextShowing)
{
    fixture.controller->showContextPage("ID_RIBBON_TIME_VIEW", 0);
    Qtitan::RibbonPage* page = helper("ID_RIBBON_TIME_VIEW")->contextPage();
    Quillmap::CMenuComboBox* box = helper("ID_RIBBON_TIME_VIEW")->comboBox();
    // A check set while the page is shown must survive hiding.
    button("ID_RIBBON_TIME_VIEW", "ID_RIBBON_INDEX_VIEW_HIDE_TITLE")->setChecked(true);

    // Hiding by the group identifier removes the tab. Hiding again by the page identifier, once
    // the page is off the bar, changes nothing.
    fixture.controller->hideContextPage("ID_RIBBON_TIME_VIEW_GROUP");
    EXPECT_EQ(bar()->pageIndex(page), -1);
    EXPECT_EQ(tabTitles(), (QStringList{"Home", "ICON_VIEW"}));
    fixture.controller->hideContextPage("ID_RIBBON_TIME_VIEW");

    // Showing again reuses the same page and combo objects instead of rebuilding them, and makes
    // that tab current.
    fixture.controller->showContextPage("ID_RIBBON_TIME_VIEW", 0);
    EXPECT_EQ(helper("ID_RIBBON_TIME_VIEW")->contextPage(), page);
    EXPECT_EQ(helper("ID_RIBBON_TIME_VIEW")->comboBox(), box);
    EXPECT_TRUE(button("ID_RIBBON_TIME_VIEW", "ID_RIBBON_INDEX_VIEW_HIDE_TITLE")->isChecked());
    EXPECT_EQ(bar()->currentPageIndex(), bar()->pageIndex(page));
}

TEST_F(ContextualPagesTest, UnknownIdentifiersDoNothing)
{
    const QStringList before = tabTitles();
    // An empty id, a prefix, a non-contextual group, a lower-cased id and a plain page id each
    // match no contextual page.
    for (const char* identifier : {"", "ID_RIBBON_TIME", "ID_GROUP_HOME", "id_ribbon_time_view", "ID_PAGE_HOME"}) {
        fixture.controller->showContextPage(identifier, 0);
        fixture.controller->hideContextPage(identifier);
        EXPECT_EQ(helper(identifier), nullptr) << identifier;
    }
    // A null identifier is ignored the same way.
    fixture.controller->showContextPage(nullptr, 0);
    fixture.controller->hideContextPage(nullptr);
    EXPECT_EQ(tabTitles(), before);

    // A controller with no ribbon built has no helpers, and show and hide on it return without
    // effect.
    QtitanRibbonViewController bare;
    bare.showContextPage("ID_RIBBON_TIME_VIEW", 0);
    bare.hideContextPage("ID_RIBBON_TIME_VIEW");
    EXPECT_EQ(bare.contextualIndexViewPageHelper("ID_RIBBON_TIME_VIEW"), nullptr);
}

TEST_F(ContextualPagesTest, SmallButtonsFormTheirExclusivePairsAndReachTheHost)
{
    // Triggering a checkable action toggles it and lets its action group uncheck the partner.
    const auto check = [this](const char* page, const char* identifier) {
        QAction* action = button(page, identifier);
        action->trigger();
        return action;
    };
    // Within one page, HIDE_TITLE unchecks SHOW_TITLE because they share an exclusive group, while
    // SHOW_TOPIC_FORMATTING sits in another group and stays checked.
    for (const char* page : {"ID_RIBBON_ICON_VIEW", "ID_RIBBON_TIME_VIEW"}) {
        QAction* show = check(page, "ID_RIBBON_INDEX_VIEW_SHOW_TITLE");
        QAction* showFormat = check(page, "ID_RIBBON_INDEX_VIEW_SHOW_TOPIC_FORMATTING");
        QAction* hide = check(page, "ID_RIBBON_INDEX_VIEW_HIDE_TITLE");
        EXPECT_FALSE(show->isChecked()) << page;
        EXPECT_TRUE(hide->isChecked()) << page;
        EXPECT_TRUE(showFormat->isChecked()) << page << ": another pair";
        EXPECT_EQ(show->actionGroup(), hide->actionGroup());
        EXPECT_NE(show->actionGroup(), showFormat->actionGroup());
    }
    // The start and due buttons exist on every page, but only the time view puts them in a group.
    EXPECT_EQ(button("ID_RIBBON_ICON_VIEW", "ID_RIBBON_TIME_VIEW_TOPICS_ON_START")->actionGroup(), nullptr)
        << "only the time view pairs the topic dates";
    QAction* onStart = button("ID_RIBBON_TIME_VIEW", "ID_RIBBON_TIME_VIEW_TOPICS_ON_START");
    QAction* onDue = button("ID_RIBBON_TIME_VIEW", "ID_RIBBON_TIME_VIEW_TOPICS_ON_DUE");
    ASSERT_TRUE(onStart->actionGroup());
    EXPECT_EQ(onStart->actionGroup(), onDue->actionGroup());
    EXPECT_TRUE(onStart->actionGroup()->isExclusive());
    // The hidden and enabled flags passed through smallButton's extra map carry into the actions.
    EXPECT_FALSE(onDue->isVisible());
    EXPECT_FALSE(button("ID_RIBBON_TIME_VIEW", "ID_RIBBON_INDEX_VIEW_HIDE_TOPIC_FORMATTING")->isEnabled());
    EXPECT_EQ(button("ID_RIBBON_TIME_VIEW", "ID_NOTHING"), nullptr);

    // With the log cleared, the single performedAction call comes from this trigger. Its arguments
    // are the action, the title, -1, and the tag 7 from the description.
    fixture.host->calls.clear();
    button("ID_RIBBON_TIME_VIEW", "ID_RIBBON_INDEX_VIEW_SHOW_TITLE")->trigger();
    const auto performed = fixture.host->callsOf("performedAction");
    ASSERT_EQ(performed.size(), 1);
    EXPECT_EQ(performed[0].args, (QStringList{"showtitle:", "ShowTitle", "-1", "7"}));
}

TEST_F(ContextualPagesTest, AChosenComboEntryReachesTheHostAndRebuiltEntriesAreFreed)
{
    fixture.controller->showContextPage("ID_RIBBON_TIME_VIEW", 0);
    Quillmap::CMenuComboBox* box = helper("ID_RIBBON_TIME_VIEW")->comboBox();
    QMenu* menu = box->getMainMenu();
    ASSERT_TRUE(menu);
    // Guarded pointers to the first entries show later whether those entries were deleted.
    const QList<QAction*> first = menu->actions();
    QList<QPointer<QAction>> old(first.begin(), first.end());

    fixture.host->menuReplies["setScale:"] = QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
    fixture.host->calls.clear();
    box->showPopup();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QList<QAction*> shown = menu->actions();
    ASSERT_EQ(shown.size(), 3);
    // Clicking the third of the three shown entries picks Months, closes the menu and sends
    // setScale: to the host.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(shown[2]).center());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(box->currentText(), "Months");
    ASSERT_EQ(fixture.host->callsOf("performedAction").size(), 1);
    EXPECT_EQ(fixture.host->callsOf("performedAction")[0].args.value(0), "setScale:");

    // The host's next answer replaces the entries; the old ones are freed
    // and the combo box holds on to none of them.
    fixture.host->menus["timeViewScales"] = scaleEntries({"Quarters", "Years"});
    // A new host answer with two entries replaces the old ones, and index 1 then selects Years.
    fixture.controller->showContextPage("ID_RIBBON_TIME_VIEW", 1);
    // The old entries are freed through deferred deletion, so those events must be delivered
    // before the guarded pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QAction>& action : old)
        EXPECT_TRUE(action.isNull());
    EXPECT_EQ(box->currentText(), "Years");
    EXPECT_EQ(ribbontest::menuTexts(menu), (QStringList{"Quarters", "Years"}));
    // Index 7 is beyond the two entries, so the first entry is shown.
    fixture.controller->showContextPage("ID_RIBBON_TIME_VIEW", 7);
    EXPECT_EQ(box->currentText(), "Quarters") << "an index out of range shows the first entry";
}

TEST(ContextualPages, ADuplicateDescriptionReplacesTheEarlierPage)
{
    // TagPage is redescribed as shown and listed twice, and the icon page is left out of the Pages
    // list.
    FixtureWindow fixture([](FixtureBundle& bundle) {
        describeContextualRibbon(bundle);
        bundle.addPlist("TagPage", contextPage("ID_RIBBON_TAG_VIEW", false, QVariantList{combo("ID_RIBBON_TAG_VIEW_CMB_TAGS", "tags")}));
        bundle.addPlist("QtitanRibbonToolbarConfig",
                        QVariantMap{{"Pages", QVariantList{"HomePage", "TagPage", "TagPage", "TimePage"}}});
    });
    Quillmap::CvqRibbonBar* bar = fixture.controller->ribbonBar();
    int tagPages = 0;
    // Every page below the bar is counted, whether on the bar or not, so a leftover duplicate
    // would show up.
    for (Qtitan::RibbonPage* page : bar->findChildren<Qtitan::RibbonPage*>())
        tagPages += page->contextGroupName() == "ID_RIBBON_TAG_VIEW";
    EXPECT_EQ(tagPages, 1);
    int tagCombos = 0;
    // Only the tag combo has width 250 here, since the icon page is not built and the time combo
    // is 150.
    for (Quillmap::CMenuComboBox* box : bar->findChildren<Quillmap::CMenuComboBox*>())
        tagCombos += box->minimumWidth() == 250;
    EXPECT_EQ(tagCombos, 1);
    // Tag and time remain as contextual helpers, one for each distinct page.
    EXPECT_EQ(bar->getContextualPages().size(), 2);
    Qtitan::RibbonPage* tag = fixture.controller->contextualIndexViewPageHelper("ID_RIBBON_TAG_VIEW")->contextPage();
    ASSERT_TRUE(tag);
    // The replacing description is not hidden, so its page is on the bar.
    EXPECT_NE(bar->pageIndex(tag), -1);
}

} // namespace

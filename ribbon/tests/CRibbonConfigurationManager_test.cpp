// The customisation managers: command categories of the real ribbon, and a
// confirmed customisation reaching every open window.
#include <gtest/gtest.h>

#include "ContextualPages/CContextualPageHelper.h"
#include "Customization/CRibbonConfigurationManager.h"
#include "Customization/CvqRibbonCustomizeManager.h"
#include "fixtureribbon.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <cocoa/appearance.h>
#include <cocoa/bundle.h>
#include <cocoa/hostwindow.h>
#include <cocoa/propertylist.h>

#include <qtitan/RibbonBarCustomizePage.h>
#include <qtitan/RibbonCustomizeDialog.h>
#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStyle>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The real resource bundle in the source tree, registered under the bundle identifier by every
// RealWindow.
const QString kBundle = QStringLiteral(QUILLMAP_SOURCE_DIR "/resources/com.tarnwick.quillmap.RibbonDeck");

// A window with the ribbon of the real bundle, in language.
struct RealWindow {
    // The language is set before the bundle is registered and the controls are built, so the
    // ribbon's titles come out in that language; the fake host is attached before
    // setupRibbonControls runs.
    explicit RealWindow(const QString& language = QStringLiteral("en"))
    {
        cocoa::setPreferredLanguages({language});
        cocoa::Bundle::registerBundle(bundleIdentifier, kBundle);
        window.setContentView(new QLineEdit);
        host = std::make_unique<ribbontest::FakeHost>(&controller);
        window.addTitlebarAccessoryView(controller.view());
        controller.setupRibbonControls();
    }
    cocoa::HostWindow window;
    QtitanRibbonViewController controller;
    std::unique_ptr<ribbontest::FakeHost> host;

    Qtitan::RibbonCustomizeManager* manager() const { return controller.ribbonBar()->customizeManager(); }
    // The action selector of each command in a category, in the manager's order; an action without
    // one adds an empty string.
    QStringList commandsOf(const QString& category) const
    {
        QStringList commands;
        for (QAction* action : manager()->actionsByCategory(category))
            commands << action->property(CRibbonControlHelper::propertyKeyAction).toString();
        return commands;
    }
};

// Every category of the customise dialog with its entries, by id.
std::vector<std::string> listsOf(Qtitan::RibbonCustomizeManager* m)
{
    // One line per category in the form "Category: ids", listing pages, then groups, then actions,
    // so comparing two results checks both their contents and their order.
    std::vector<std::string> lists;
    for (const QString& category : m->categories()) {
        QStringList entries;
        for (Qtitan::RibbonPage* page : m->pagesByCategory(category))
            entries << m->pageId(page);
        for (Qtitan::RibbonGroup* group : m->groupsByCategory(category))
            entries << m->groupId(group);
        for (QAction* action : m->actionsByCategory(category))
            entries << m->actionId(action);
        lists.push_back((category + ": " + entries.join(", ")).toStdString());
    }
    return lists;
}

// The host's sample menus, as the host program answers them.
void answerMenusAsTheHost(ribbontest::FakeHost& host)
{
    // Loads every menu under "menus" in the sample host data into the fake host, keyed by menu
    // name, so the host answers with those entries.
    const QVariantMap data =
        cocoa::PropertyList::readFile(QStringLiteral(QUILLMAP_SOURCE_DIR "/resources/sample/host-data.plist")).toMap();
    const QVariantMap menus = data.value("menus").toMap();
    for (auto it = menus.cbegin(); it != menus.cend(); ++it)
        host.menus.insert(it.key(), it.value().toList());
}

// Opens and closes every menu the host fills; returns the entries the host added.
QList<QAction*> openDynamicMenus(Quillmap::CvqRibbonBar* bar)
{
    QList<QAction*> added;
    // Only menus carrying a menu-action property are filled by the host; each one is popped up and
    // events are processed so that its filling runs, then it is hidden, and every new entry that
    // is not a separator is returned.
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        if (menu->property(CRibbonControlHelper::propertyKeyMenuAction).toString().isEmpty())
            continue;
        const QList<QAction*> before = menu->actions();
        menu->popup(QPoint(0, 0));
        QCoreApplication::processEvents();
        menu->hide();
        for (QAction* action : menu->actions())
            if (!before.contains(action) && !action->isSeparator())
                added << action;
    }
    // Handles the events left over from hiding the last menu before the caller reads the ribbon.
    QCoreApplication::processEvents();
    return added;
}

// Language and appearance are global, so they are put back after each test along with the stored
// ribbon settings.
class ConfigurationManager : public ::testing::Test {
protected:
    void SetUp() override { ribbontest::clearRibbonSettings(); }
    void TearDown() override
    {
        ribbontest::clearRibbonSettings();
        cocoa::setPreferredLanguages({});
        cocoa::setEffectiveAppearance(0);
    }
};

TEST_F(ConfigurationManager, TheRealRibbonGetsItsThreeCategoriesInAStableOrder)
{
    RealWindow first;
    EXPECT_EQ(Quillmap::categoryAllCommands, "All Commands");
    EXPECT_EQ(Quillmap::categoryCommandsNotInRibbon, "Commands Not in the Ribbon");
    EXPECT_EQ(Quillmap::categoryMainTabs, "Main Tabs");

    // The chooser offers exactly the three, in the order they were added.
    auto* page = qobject_cast<Qtitan::RibbonBarCustomizePage*>(first.controller.ribbonBar()->customizeDialog()->pageByIndex(1));
    ASSERT_NE(page, nullptr);
    // The second combo box on the ribbon page is the category chooser.
    QComboBox* chooser = page->findChildren<QComboBox*>().value(1);
    ASSERT_NE(chooser, nullptr);
    QStringList offered;
    for (int i = 0; i < chooser->count(); ++i)
        offered << chooser->itemText(i);
    EXPECT_EQ(offered, (QStringList{"All Commands", "Commands Not in the Ribbon", "Main Tabs"}));

    // One entry per command, in the same order in every window.
    const QStringList all = first.commandsOf(Quillmap::categoryAllCommands);
    // More than 50 commands, each selector listed once and none of them empty.
    EXPECT_GT(all.size(), 50);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size());
    EXPECT_FALSE(all.contains(QString())) << "no entry without a command";
    // A row needs a text or a tooltip to show anything.
    for (QAction* action : first.manager()->actionsByCategory(Quillmap::categoryAllCommands))
        EXPECT_FALSE(action->text().isEmpty() && action->toolTip().isEmpty()) << "no blank line";
    RealWindow second;
    // A second window built the same way must list the same selectors in the same order.
    EXPECT_EQ(second.commandsOf(Quillmap::categoryAllCommands), all);

    // Commands not in the ribbon: only those the description lists, each once.
    const QVariantMap root =
        cocoa::PropertyList::readFile(QDir(kBundle).filePath("Resources/QtitanRibbonToolbarConfig.plist")).toMap();
    // Gathers every identifier listed under ChooseCommandsFrom in the first CustomizeItems entry
    // of the description; each command in that category must be one of them.
    QSet<QString> listed;
    for (const QVariant& from : root.value("CustomizeItems").toList().value(0).toMap().value("ChooseCommandsFrom").toList())
        for (const QVariant& command : from.toMap().value("commands").toList())
            listed.insert(command.toString());
    const QList<QAction*> notInRibbon = first.manager()->actionsByCategory(Quillmap::categoryCommandsNotInRibbon);
    EXPECT_FALSE(notInRibbon.isEmpty());
    for (QAction* action : notInRibbon)
        EXPECT_TRUE(listed.contains(action->property(CRibbonControlHelper::propertyKeyIdentifier).toString()))
            << action->text().toStdString();

    // Main tabs: every ordinary page, no contextual one.
    const QList<Qtitan::RibbonPage*> tabs = first.manager()->pagesByCategory(Quillmap::categoryMainTabs);
    // Seven ordinary tabs, none of them with a context colour.
    EXPECT_EQ(tabs.size(), 7);
    for (Qtitan::RibbonPage* tab : tabs)
        EXPECT_EQ(tab->contextColor(), Qtitan::ContextColorNone);

    // Every listed command is known to the store by its id.
    auto* custom = qobject_cast<Quillmap::CvqRibbonCustomizeManager*>(first.manager());
    // Each action's id must lead back to that same action in the manager's store.
    for (QAction* action : first.manager()->actionsByCategory(Quillmap::categoryAllCommands))
        EXPECT_EQ(custom->actionById(first.manager()->actionId(action)), action);
}

TEST_F(ConfigurationManager, TheListsHoldTheRibbonAsBuiltWhateverTheUserOpensLater)
{
    RealWindow first;
    const std::vector<std::string> fresh = listsOf(first.manager());
    // The font control's commands must form a category named "Font".
    ASSERT_TRUE(std::any_of(fresh.begin(), fresh.end(), [](const std::string& list) { return list.starts_with("Font: "); }))
        << "the font control's commands have their category";

    // Before anything reads the lists: the language changes, the host fills
    // its menus, a contextual page shows.
    RealWindow second;
    // In the second window the lists are read only after the host has filled its menus, the
    // language has changed to German and a contextual page has appeared, yet they must still equal
    // the first window's lists as built in English.
    answerMenusAsTheHost(*second.host);
    cocoa::setPreferredLanguages({"de"});
    const QList<QAction*> dynamic = openDynamicMenus(second.controller.ribbonBar());
    ASSERT_FALSE(dynamic.isEmpty());
    second.controller.showContextPage(ID_RIBBON_ICON_VIEW_CVALUE, 0);
    ASSERT_GT(second.controller.ribbonBar()->pageCount(), 7);
    EXPECT_EQ(listsOf(second.manager()), fresh);

    // The identifiers know what was built, and nothing the host added since.
    auto* custom = qobject_cast<Quillmap::CvqRibbonCustomizeManager*>(second.manager());
    // Ids of the built commands lead back to them, while entries the host added later resolve to
    // nothing.
    for (QAction* action : second.manager()->actionsByCategory(Quillmap::categoryAllCommands))
        EXPECT_EQ(custom->actionById(second.manager()->actionId(action)), action);
    for (QAction* action : dynamic)
        EXPECT_EQ(custom->actionById(second.manager()->actionId(action)), nullptr)
            << second.manager()->actionId(action).toStdString();

    // The window read first stays as it was too.
    answerMenusAsTheHost(*first.host);
    // The first window, whose lists were read before these changes, must keep them too.
    openDynamicMenus(first.controller.ribbonBar());
    first.controller.showContextPage(ID_RIBBON_ICON_VIEW_CVALUE, 0);
    EXPECT_EQ(listsOf(first.manager()), fresh);
}

TEST_F(ConfigurationManager, ALayoutMadeInTheDialogAfterTheHostFilledItsMenusSurvivesARestart)
{
    QString command;
    QStringList customised;
    {
        RealWindow window;
        answerMenusAsTheHost(*window.host);
        const QList<QAction*> dynamic = openDynamicMenus(window.controller.ribbonBar());
        window.controller.customizeRibbon();
        Qtitan::RibbonCustomizeDialog* dialog = window.controller.ribbonBar()->customizeDialog();
        QWidget* page = dialog->pageByIndex(1);
        // The first tree lists commands and the second the ribbon; at least four buttons are
        // needed because Add (0) and New Group (3) are pressed.
        QComboBox* chooser = page->findChildren<QComboBox*>().value(1);
        QTreeWidget* commands = page->findChildren<QTreeWidget*>().value(0);
        QTreeWidget* ribbonTree = page->findChildren<QTreeWidget*>().value(1);
        const QList<QPushButton*> buttons = page->findChildren<QPushButton*>();
        ASSERT_TRUE(chooser && commands && ribbonTree && buttons.size() >= 4);
        chooser->setCurrentIndex(chooser->findText(Quillmap::categoryAllCommands));

        // What the host put in its menus is not offered; an entry of a menu
        // the description made is.
        const QList<QAction*> all = window.manager()->actionsByCategory(Quillmap::categoryAllCommands);
        // The command tree must show exactly the All Commands actions and none of the host's
        // entries.
        EXPECT_EQ(commands->topLevelItemCount(), all.size());
        for (QAction* action : dynamic)
            EXPECT_FALSE(all.contains(action)) << action->text().toStdString();
        QTreeWidgetItem* menuEntry = nullptr;
        // Finds the first row whose command, matched by text, belongs to a QMenu, that is, an
        // entry of a menu built from the description rather than one added by the host.
        for (int i = 0; i < commands->topLevelItemCount() && !menuEntry; ++i) {
            QTreeWidgetItem* item = commands->topLevelItem(i);
            for (QAction* action : all) {
                if (action->text() != item->text(0))
                    continue;
                for (QObject* owner : action->associatedObjects())
                    if (qobject_cast<QMenu*>(owner))
                        menuEntry = item;
            }
        }
        ASSERT_NE(menuEntry, nullptr);
        command = menuEntry->text(0);

        // A new group on Home holding that entry, then OK.
        ribbonTree->setCurrentItem(ribbonTree->topLevelItem(0));
        // With Home current: New Group, then the menu entry made current, then Add, then OK.
        QTest::mouseClick(buttons[3], Qt::LeftButton);
        commands->setCurrentItem(menuEntry);
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        Qtitan::RibbonPage* home = window.controller.ribbonBar()->page(0);
        // The new group is the last one on Home and holds only the chosen command.
        Qtitan::RibbonGroup* mine = home->group(home->groupCount() - 1);
        ASSERT_TRUE(mine->actions().size() == 1 && mine->actions()[0]->text() == command);
        for (Qtitan::RibbonGroup* group : home->groups())
            customised << group->title();
    }

    RealWindow restarted;
    Qtitan::RibbonPage* home = restarted.controller.ribbonBar()->page(0);
    QStringList groups;
    for (Qtitan::RibbonGroup* group : home->groups())
        groups << group->title();
    EXPECT_EQ(groups.join(", ").toStdString(), customised.join(", ").toStdString());
    Qtitan::RibbonGroup* mine = home->group(home->groupCount() - 1);
    ASSERT_EQ(mine->actions().size(), 1);
    EXPECT_EQ(mine->actions()[0]->text(), command);
    // The stored layout was applied as it is, so no layout was set aside.
    EXPECT_TRUE(QSettings().value("stateRibbonKept").toList().isEmpty()) << "nothing set aside";
}

TEST_F(ConfigurationManager, AllCommandsIsWholeAfterARestartWithAGroupRemoved)
{
    QStringList commands;
    QByteArray state;
    {
        RealWindow window;
        commands = window.commandsOf(Quillmap::categoryAllCommands);
        Qtitan::RibbonCustomizeManager* m = window.manager();
        Qtitan::RibbonGroup* clipboard = window.controller.ribbonBar()->page(0)->group(0);
        ASSERT_TRUE(window.commandsOf(Quillmap::categoryAllCommands).contains("paste:"));
        // The saved state is edited as text: the regex removes the clipboard group's RibbonGroup
        // element, whether self-closing or with a body, matching lazily across lines; the
        // ASSERT_NE shows that it matched.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(m->saveStateToDevice(&buffer));
        const QRegularExpression group("<RibbonGroup nameId=\"" + QRegularExpression::escape(m->groupId(clipboard))
                                           + "\"[^>]*?(/>|>.*?</RibbonGroup>)",
                                       QRegularExpression::DotMatchesEverythingOption);
        state = QString::fromUtf8(buffer.data()).remove(group).toUtf8();
        ASSERT_NE(state, buffer.data());
    }
    // The edited state becomes the stored layout read at the next start.
    QSettings().setValue("stateRibbon", state);

    RealWindow restarted;
    // The clipboard group must be absent, which shows the stored layout took effect, yet All
    // Commands must still hold every command in the same order.
    for (Qtitan::RibbonGroup* group : restarted.controller.ribbonBar()->page(0)->groups())
        ASSERT_NE(group->property(CRibbonControlHelper::propertyKeyIdentifier).toString(), "ID_RIBBON_GROUP_CLIPBOARD")
            << "the stored layout was applied";
    EXPECT_EQ(restarted.commandsOf(Quillmap::categoryAllCommands).join(' ').toStdString(), commands.join(' ').toStdString());
}

TEST_F(ConfigurationManager, IdentifierMapsKnowContextualPagesAndIgnoreEmptyOrRepeatedIds)
{
    ribbontest::FixtureWindow fixture;
    auto* manager =
        qobject_cast<Quillmap::CvqRibbonCustomizeManager*>(fixture.controller->ribbonBar()->customizeManager());
    ASSERT_NE(manager, nullptr);
    Quillmap::CContextualIndexViewPageHelper* time =
        fixture.controller->contextualIndexViewPageHelper(ID_RIBBON_TIME_VIEW_VALUE);
    ASSERT_NE(time, nullptr);
    Qtitan::RibbonPage* page = time->contextPage();
    // The ids of a contextual page and of its first group must lead back to them.
    EXPECT_EQ(manager->pageById(manager->pageId(page)), page);
    EXPECT_EQ(manager->groupById(manager->groupId(page->group(0))), page->group(0));

    QAction first;
    QAction second;
    // A repeated id keeps its first action and an empty id is ignored, so "X/First" stays with the
    // first action and "" finds nothing.
    manager->setActionId("X/First", &first);
    manager->setActionId("X/First", &second);
    manager->setActionId("", &second);
    EXPECT_EQ(manager->actionById("X/First"), &first);
    EXPECT_EQ(manager->actionById(""), nullptr);
}

TEST_F(ConfigurationManager, AConfirmedCustomisationReachesEveryWindow)
{
    ribbontest::FixtureWindow a;
    ribbontest::FixtureWindow b;
    Quillmap::CvqRibbonBar* barA = a.controller->ribbonBar();
    Quillmap::CvqRibbonBar* barB = b.controller->ribbonBar();
    // B shows its time page and works on View.
    b.controller->showContextPage(ID_RIBBON_TIME_VIEW_CVALUE, 0);
    // B has Home, View and its Time page, and View is current.
    barB->setCurrentPageIndex(1);
    ASSERT_EQ(barB->pageCount(), 3);
    // A's current page id is reset before the customisation, as happens when the dialog opens.
    a.controller->configurationManager()->resetCurrentPageId(); // the dialog was opened

    // A is customised: View before Home, Home renamed.
    Qtitan::RibbonCustomizeManager* m = barA->customizeManager();
    // A layout with View first, holding one group, and Home renamed Start, built from A's own ids.
    const QString state = QString("<?xml version=\"1.0\"?><RibbonBar><RibbonPage nameId=\"%1\" title=\"View\"><RibbonGroup "
                                  "nameId=\"%2\" title=\"Layout\"/></RibbonPage><RibbonPage nameId=\"%3\" "
                                  "title=\"Start\"><RibbonGroup nameId=\"%4\" title=\"Clipboard\"/></RibbonPage></RibbonBar>")
                              .arg(m->pageId(barA->page(1)), m->groupId(barA->page(1)->group(0)), m->pageId(barA->page(0)),
                                   m->groupId(barA->page(0)->group(0)));
    QBuffer buffer;
    buffer.setData(state.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    ASSERT_TRUE(m->loadStateFromDevice(&buffer));
    // Pushes A's confirmed layout to every open ribbon.
    a.controller->configurationManager()->updateAllRibbonsAfterCustomize();

    ASSERT_EQ(barB->pageCount(), 3);
    EXPECT_EQ(barB->page(0)->title(), "View");
    EXPECT_EQ(barB->page(1)->title(), "Start");
    // B's contextual page stays after the customised tabs.
    EXPECT_EQ(barB->page(2), b.controller->contextualIndexViewPageHelper(ID_RIBBON_TIME_VIEW_VALUE)->contextPage())
        << "the contextual page stays last";
    // Each window stays on the page it was on rather than at the same index: B follows View to
    // index 0, and A's Home, now Start, is at index 1.
    EXPECT_EQ(barB->currentPageIndex(), 0) << "B is on View again, where it was";
    EXPECT_EQ(barA->page(0)->title(), "View");
    EXPECT_EQ(barA->currentPageIndex(), 1) << "A is on Home (now Start), where it was";
}

// Commands that share titles, for the category of commands not in the ribbon.
void describeSharedTitles(ribbontest::FixtureBundle& bundle)
{
    // Two icons for the commands that have one; the item helper adds both to an entry when asked,
    // and adds a tooltip when one is given.
    bundle.addPng("img/icon16.png", QSize(16, 16));
    bundle.addPng("img/icon32.png", QSize(32, 32));
    const QVariantMap withIcon{{"icon16", "icon16"}, {"icon32", "icon32"}};
    const auto item = [&](const char* id, const char* title, const char* action, bool icon, const char* tip = nullptr) {
        QVariantMap entry{{"identifier", id}, {"title", title}, {"action", action}};
        if (icon)
            entry.insert(withIcon);
        if (tip)
            entry.insert("toolTip", tip);
        return QVariant(entry);
    };
    const QVariantList items{
        item("ID_R", "Alpha", "r:", false),
        item("ID_C", "", "c:", false, "Beta"),
        item("ID_C", "Alpha", "c:", true), // same command as Beta's, with an icon, under another title
        item("ID_S", "Same", "s:", false),
        item("ID_S", "Same", "s:", true),  // replaces the one without an icon
        item("ID_T1", "Twin", "t1:", false),
        item("ID_T2", "Twin", "t2:", true), // another command: the first stays
    };
    // Every described identifier is listed as a command not in the ribbon.
    const QVariantMap notInRibbon{{"identifier", "ID_CUSTOMIZE_RIBBON_COMMANDS_NOT_IN_RIBBON"},
                                  {"title", "Not in the ribbon"},
                                  {"commands", QVariantList{"ID_R", "ID_C", "ID_S", "ID_T1", "ID_T2"}}};
    // One page with one group that holds every item.
    bundle.addPlist("QtitanRibbonToolbarConfig",
                    QVariantMap{{"Pages", QVariantList{"OnlyPage"}},
                                {"CustomizeItems",
                                 QVariantList{QVariantMap{{"identifier", "ID_CUSTOMIZE_RIBBON"},
                                                          {"ChooseCommandsFrom", QVariantList{notInRibbon}}}}}});
    bundle.addPlist("OnlyPage",
                    QVariantMap{{"identifier", "ID_PAGE_ONLY"}, {"title", "Only"},
                                {"Groups", QVariantList{QVariantMap{{"identifier", "ID_GROUP_ONLY"}, {"title", "Group"},
                                                                    {"GroupItems", items}}}}});
}

TEST_F(ConfigurationManager, ATitleSharedByCommandsListsOneOfThemOnce)
{
    ribbontest::FixtureWindow fixture(describeSharedTitles);
    Qtitan::RibbonCustomizeManager* m = fixture.controller->ribbonBar()->customizeManager();
    QStringList listed;
    // The "+icon" suffix shows which of two entries sharing one id was listed.
    for (QAction* action : m->actionsByCategory(Quillmap::categoryCommandsNotInRibbon))
        listed << action->property(CRibbonControlHelper::propertyKeyIdentifier).toString()
                + (action->icon().isNull() ? "" : "+icon");
    // In title order: Alpha (the first), Beta, Same (the one with an icon), Twin (the first).
    EXPECT_EQ(listed, (QStringList{"ID_R", "ID_C", "ID_S+icon", "ID_T1"}));
}

// The customise dialog of a window, open on its ribbon page.
struct OpenDialog {
    explicit OpenDialog(RealWindow& window)
    {
        // Opens the dialog, then finds its widgets on the ribbon page by position, as the other
        // tests do.
        window.controller.customizeRibbon();
        dialog = window.controller.ribbonBar()->customizeDialog();
        QWidget* page = dialog->pageByIndex(1);
        commands = page->findChildren<QTreeWidget*>().value(0);
        ribbon = page->findChildren<QTreeWidget*>().value(1);
        chooser = page->findChildren<QComboBox*>().value(1);
        buttons = page->findChildren<QPushButton*>();
    }
    // Searches tabs only, not their groups, and gives null when no tab has that title.
    QTreeWidgetItem* tab(const QString& title) const
    {
        for (int i = 0; i < ribbon->topLevelItemCount(); ++i)
            if (ribbon->topLevelItem(i)->text(0) == title)
                return ribbon->topLevelItem(i);
        return nullptr;
    }
    void ok() const { QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton); }

    Qtitan::RibbonCustomizeDialog* dialog = nullptr;
    QTreeWidget* commands = nullptr;
    QTreeWidget* ribbon = nullptr;
    QComboBox* chooser = nullptr;
    QList<QPushButton*> buttons; // Add, Remove, New Tab, New Group, Rename, Reset, Up, Down
};

// The tabs a window shows.
std::string shownTabs(const RealWindow& window)
{
    // Visible ordinary tabs joined by " | ", for comparing one run's tabs with another's.
    QStringList tabs;
    for (Qtitan::RibbonPage* page : window.controller.ribbonBar()->pages())
        if (!page->isHidden() && page->contextColor() == Qtitan::ContextColorNone)
            tabs << page->title();
    return tabs.join(" | ").toStdString();
}

// The layout stored, then every one kept aside, by the names given to them
// ("?" for any other).
std::string storedLayouts(const QHash<QByteArray, QString>& names)
{
    // The current stored layout comes first, then each kept layout in stored order, each named
    // from the map or "?"; for example, "?, English" means the layout now stored has no name yet
    // and the English one is kept.
    const QSettings settings;
    QStringList layouts{names.value(settings.value("stateRibbon").toByteArray(), "?")};
    for (const QVariant& kept : settings.value("stateRibbonKept").toList())
        layouts << names.value(kept.toMap().value("state").toByteArray(), "?");
    return layouts.join(", ").toStdString();
}

// A layout made in English and one made in German take turns as the
// language does, each kept while the other shows; neither is ever lost.
TEST_F(ConfigurationManager, LayoutsMadeInTwoLanguagesTakeTurnsAndNeitherIsLost)
{
    // The German title of the Review tab.
    const QString review = QStringLiteral("\u00dcberpr\u00fcfen");
    QHash<QByteArray, QString> names;
    // A) English: Share unticked.
    std::string englishTabs;
    {
        RealWindow window("en");
        OpenDialog dialog(window);
        QTreeWidgetItem* share = dialog.tab("Share");
        ASSERT_NE(share, nullptr);
        // Unticking Share hides it; after OK the stored bytes are given the name English.
        share->setCheckState(0, Qt::Unchecked);
        dialog.ok();
        englishTabs = shownTabs(window);
        ASSERT_EQ(englishTabs.find("Share"), std::string::npos);
        names.insert(QSettings().value("stateRibbon").toByteArray(), "English");
    }

    // B) German: the English layout does not fit, the default shows and
    // the English layout is kept; then Review unticked.
    std::string germanTabs;
    {
        RealWindow window("de");
        // Started in German, the default tabs show with Review among them; the stored layout has
        // no name and English is kept aside.
        EXPECT_NE(shownTabs(window).find(review.toStdString()), std::string::npos) << "the German default";
        EXPECT_EQ(storedLayouts(names), "?, English");
        OpenDialog dialog(window);
        QTreeWidgetItem* tab = dialog.tab(review);
        ASSERT_NE(tab, nullptr);
        tab->setCheckState(0, Qt::Unchecked);
        dialog.ok();
        germanTabs = shownTabs(window);
        ASSERT_EQ(germanTabs.find(review.toStdString()), std::string::npos);
        names.insert(QSettings().value("stateRibbon").toByteArray(), "German");
        // After OK the German layout is stored and English is still kept.
        EXPECT_EQ(storedLayouts(names), "German, English");
    }

    // C) English, D) German, and once more: each language shows its own
    // layout and keeps the other one.
    for (int round = 0; round < 2; ++round) {
        {
            // Switching back and forth twice: each start shows its own language's tabs, puts its
            // own layout first and keeps the other.
            RealWindow window("en");
            EXPECT_EQ(shownTabs(window), englishTabs) << round;
            EXPECT_EQ(storedLayouts(names), "English, German") << round;
        }
        {
            RealWindow window("de");
            EXPECT_EQ(shownTabs(window), germanTabs) << round;
            EXPECT_EQ(storedLayouts(names), "German, English") << round;
        }
    }
}

// How much a command's icon stands out where its ribbon button draws it.
int iconContrastOnRibbon(QAction* action)
{
    // Gives -1 when the command has no button on the ribbon.
    QToolButton* button = ribbontest::buttonOf(action);
    if (!button)
        return -1;
    const QImage image = button->grab().toImage();
    // The top-right pixel of the grabbed button is taken as its background.
    const QColor background = image.pixelColor(image.width() - 1, 0);
    const QSize icon = button->iconSize();
    // Only the icon's strip plus 6 pixels is measured: with text under the icon, the full width by
    // a 32-pixel icon's 38 rows; otherwise the icon width plus 6 columns by the full height.
    const QRect area = button->toolButtonStyle() == Qt::ToolButtonTextUnderIcon
        ? QRect(0, 0, image.width(), icon.height() + 6)
        : QRect(0, 0, icon.width() + 6, image.height());
    return ribbontest::strongestContrast(image, area, background);
}

// How much a command's icon stands out in its row of the dialog's list.
int iconContrastInList(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // The row is scrolled into view and events are processed so that it is painted when the
    // viewport is grabbed.
    tree->scrollToItem(item);
    QCoreApplication::processEvents();
    const QImage shown = tree->viewport()->grab().toImage();
    const QRect row = tree->visualItemRect(item);
    // The background is sampled 2 pixels in from the row's right end, clamped to the image, one
    // pixel below the row's top; the measured area is the row's left part, one small icon wide
    // plus 6.
    const QColor background = shown.pixelColor(std::min(row.right(), shown.width() - 1) - 2, row.top() + 1);
    const int iconSize = tree->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tree);
    return ribbontest::strongestContrast(shown, QRect(row.left(), row.top(), iconSize + 6, row.height()), background);
}

// The group of a page that holds Paste: Home's Clipboard group.
Qtitan::RibbonGroup* clipboardGroupOf(Qtitan::RibbonPage* page)
{
    // Gives null once the group holding Paste has been removed.
    for (Qtitan::RibbonGroup* group : page->groups())
        if (ribbontest::actionById(group, "ID_RIBBON_BUTTON_PASTE"))
            return group;
    return nullptr;
}

// Home > Clipboard removed in the dialog, then a restart: its commands are
// listed with icons of the appearance in use. Cut added to a group of the
// user's, and the whole group brought back by Reset, are asked of the host
// at once and drawn as it answers, without waiting for its next update.
TEST_F(ConfigurationManager, CommandsBackOnTheRibbonShowTheHostsStateAtOnce)
{
    // The light appearance fixes the look against which contrast is measured.
    cocoa::setEffectiveAppearance(cocoa::AppearanceLight);
    QApplication::clipboard()->clear(); // Paste is built disabled; the host enables it
    const QStringList clipboard{"ID_RIBBON_BUTTON_PASTE", "ID_RIBBON_BUTTON_CUT", "ID_RIBBON_BUTTON_COPY",
                                "ID_RIBBON_BUTTON_FORMAT_PAINTER"};
    {
        RealWindow window;
        window.window.show();
        window.controller.updateRibbonUI();
        OpenDialog dialog(window);
        QTreeWidgetItem* home = dialog.tab("Home");
        ASSERT_NE(home, nullptr);
        ASSERT_EQ(home->child(0)->text(0), "Clipboard");
        ASSERT_NE(clipboardGroupOf(window.controller.ribbonBar()->page(0)), nullptr);
        // Home's first child, Clipboard, is selected and Remove (button 1) is pressed, then OK.
        dialog.ribbon->setCurrentItem(home->child(0));
        QTest::mouseClick(dialog.buttons[1], Qt::LeftButton);
        dialog.ok();
        ASSERT_EQ(clipboardGroupOf(window.controller.ribbonBar()->page(0)), nullptr);
    }

    RealWindow restarted;
    restarted.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&restarted.window));
    restarted.controller.updateRibbonUI();
    Qtitan::RibbonPage* homePage = restarted.controller.ribbonBar()->page(0);
    ASSERT_EQ(clipboardGroupOf(homePage), nullptr) << "the stored layout was applied";
    // The host now reports Format Painter as checked; clearing its calls makes later questions
    // count from here.
    restarted.host->checked.insert("ID_RIBBON_BUTTON_FORMAT_PAINTER", true);
    restarted.host->calls.clear();
    // The commands asked of the host since its last update, in order.
    const auto askedAll = [&restarted] {
        QStringList identifiers;
        for (const ribbontest::HostCall& call : restarted.host->callsOf("validateToolbarItem"))
            identifiers << call.args.value(1);
        return identifiers;
    };
    const auto asked = [&askedAll](const QString& identifier) { return askedAll().contains(identifier); };

    // The commands of the group that is gone, in All Commands.
    QAction* cut = nullptr;
    {
        OpenDialog dialog(restarted);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.dialog));
        // In All Commands each Clipboard command must be listed once under its text, and its icon
        // must stand out by at least 90.
        dialog.chooser->setCurrentIndex(dialog.chooser->findText(Quillmap::categoryAllCommands));
        QTreeWidgetItem* cutItem = nullptr;
        for (QAction* action : restarted.manager()->actionsByCategory(Quillmap::categoryAllCommands)) {
            const QString identifier = action->property(CRibbonControlHelper::propertyKeyIdentifier).toString();
            if (!clipboard.contains(identifier))
                continue;
            const QList<QTreeWidgetItem*> items = dialog.commands->findItems(action->text(), Qt::MatchExactly);
            ASSERT_EQ(items.size(), 1) << identifier.toStdString();
            EXPECT_GE(iconContrastInList(dialog.commands, items[0]), 90) << identifier.toStdString() << " in All Commands";
            if (identifier == "ID_RIBBON_BUTTON_CUT") {
                cut = action;
                cutItem = items[0];
            }
        }
        ASSERT_TRUE(cut && cutItem);

        // Cut in a new group on Home.
        dialog.ribbon->setCurrentItem(dialog.tab("Home"));
        // New Group (button 3) on Home, Cut added with Add (button 0), then OK.
        QTest::mouseClick(dialog.buttons[3], Qt::LeftButton);
        dialog.commands->setCurrentItem(cutItem);
        QTest::mouseClick(dialog.buttons[0], Qt::LeftButton);
        dialog.ok();
    }
    ASSERT_EQ(ribbontest::actionById(homePage->group(homePage->groupCount() - 1), "ID_RIBBON_BUTTON_CUT"), cut);
    QCoreApplication::processEvents();
    // Only the command newly placed on the ribbon is asked of the host, and its answer shows
    // without a further update.
    EXPECT_EQ(askedAll(), QStringList{"ID_RIBBON_BUTTON_CUT"}) << "Cut is asked of the host, and nothing else";
    EXPECT_TRUE(cut->isEnabled());
    EXPECT_GE(iconContrastOnRibbon(cut), 90) << "Cut's icon in the group of the user's";

    // Reset, OK: the Clipboard group is back.
    restarted.host->calls.clear();
    {
        OpenDialog dialog(restarted);
        // Reset (button 5) and OK bring back the built layout, Clipboard group included.
        QTest::mouseClick(dialog.buttons[5], Qt::LeftButton);
        dialog.ok();
    }
    Qtitan::RibbonGroup* group = clipboardGroupOf(homePage);
    ASSERT_NE(group, nullptr);
    QCoreApplication::processEvents();
    for (const QString& identifier : clipboard) {
        QAction* action = ribbontest::actionById(group, identifier);
        ASSERT_NE(action, nullptr) << identifier.toStdString();
        // Cut was asked when it was added and the calls were cleared after that, so it is not
        // asked again, as the joined list below confirms.
        if (action != cut) { // on the ribbon since the host was asked about it
            EXPECT_TRUE(asked(identifier)) << identifier.toStdString();
        }
        EXPECT_TRUE(action->isEnabled()) << identifier.toStdString() << " as the host answers";
        EXPECT_TRUE(ribbontest::buttonOf(action)->isEnabled()) << identifier.toStdString();
        EXPECT_GE(iconContrastOnRibbon(action), 90) << identifier.toStdString() << "'s icon";
    }
    EXPECT_EQ(askedAll().join(' ').toStdString(), "ID_RIBBON_BUTTON_PASTE ID_RIBBON_BUTTON_COPY ID_RIBBON_BUTTON_FORMAT_PAINTER")
        << "only what came back is asked";
    QAction* painter = ribbontest::actionById(group, "ID_RIBBON_BUTTON_FORMAT_PAINTER");
    // The checked state comes from the answer the host was given before.
    EXPECT_TRUE(painter->isChecked()) << "checked, as the host answers";

    // A click reaches the host at once.
    for (const QString& identifier : {QStringLiteral("ID_RIBBON_BUTTON_FORMAT_PAINTER"), QStringLiteral("ID_RIBBON_BUTTON_PASTE")}) {
        restarted.host->calls.clear();
        QTest::mouseClick(ribbontest::buttonOf(ribbontest::actionById(group, identifier)), Qt::LeftButton);
        // Each click must produce exactly one performedAction call, carrying the button's action
        // selector.
        const QList<ribbontest::HostCall> performed = restarted.host->callsOf("performedAction");
        ASSERT_EQ(performed.size(), 1) << identifier.toStdString();
        EXPECT_EQ(performed[0].args.value(0),
                  ribbontest::actionById(group, identifier)->property(CRibbonControlHelper::propertyKeyAction).toString());
    }
}

// With two windows open, a group removed in one and brought back by Reset
// comes back in the other too, asked of that window's host at once; a
// command whose state the host changed meanwhile shows the new state.
TEST_F(ConfigurationManager, CommandsBackInAnotherWindowAreAskedOfItsHost)
{
    QApplication::clipboard()->clear(); // Paste is built disabled; the host enables it
    RealWindow a;
    RealWindow b;
    // B's host reports Format Painter as disabled, while A's does not.
    b.host->enabled.insert("ID_RIBBON_BUTTON_FORMAT_PAINTER", false);
    for (RealWindow* window : {&a, &b})
        window->controller.updateRibbonUI();
    {
        OpenDialog dialog(a);
        dialog.ribbon->setCurrentItem(dialog.tab("Home")->child(0));
        QTest::mouseClick(dialog.buttons[1], Qt::LeftButton);
        dialog.ok();
    }
    // Removing the group in A removes it from B too.
    ASSERT_EQ(clipboardGroupOf(b.controller.ribbonBar()->page(0)), nullptr) << "B took the layout";

    // B's document changes while the group is away: Format Painter may be used now.
    b.host->enabled.insert("ID_RIBBON_BUTTON_FORMAT_PAINTER", true);
    // B's ribbon takes the host's new state while the group is away, then the calls are cleared so
    // only the questions raised by Reset count.
    b.controller.updateRibbonUI();
    b.host->calls.clear();
    {
        OpenDialog dialog(a);
        QTest::mouseClick(dialog.buttons[5], Qt::LeftButton);
        dialog.ok();
    }
    Qtitan::RibbonGroup* group = clipboardGroupOf(b.controller.ribbonBar()->page(0));
    ASSERT_NE(group, nullptr) << "B has the group back";
    QStringList asked;
    for (const ribbontest::HostCall& call : b.host->callsOf("validateToolbarItem"))
        asked << call.args.value(1);
    // All four commands are asked of B's host, Cut included, since none of them was on B's ribbon
    // before Reset.
    EXPECT_EQ(asked.join(' ').toStdString(),
              "ID_RIBBON_BUTTON_PASTE ID_RIBBON_BUTTON_CUT ID_RIBBON_BUTTON_COPY ID_RIBBON_BUTTON_FORMAT_PAINTER");
    QAction* painter = ribbontest::actionById(group, "ID_RIBBON_BUTTON_FORMAT_PAINTER");
    EXPECT_TRUE(painter->isEnabled()) << "as B's host answers now";
    EXPECT_TRUE(ribbontest::actionById(group, "ID_RIBBON_BUTTON_PASTE")->isEnabled());
    b.host->calls.clear();
    QTest::mouseClick(ribbontest::buttonOf(painter), Qt::LeftButton);
    EXPECT_EQ(b.host->callsOf("performedAction").size(), 1) << "a click reaches B's host at once";
}

} // namespace

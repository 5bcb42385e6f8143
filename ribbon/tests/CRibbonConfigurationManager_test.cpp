// The customisation managers: command categories of the real ribbon, and a
// confirmed customisation reaching every open window.
#include "ContextualPages/CContextualPageHelper.h"
#include "Customization/CRibbonConfigurationManager.h"
#include "Customization/CvqRibbonCustomizeManager.h"
#include "fixtureribbon.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <cocoa/bundle.h>
#include <cocoa/hostwindow.h>
#include <cocoa/propertylist.h>

#include <qtitan/RibbonBarCustomizePage.h>
#include <qtitan/RibbonCustomizeDialog.h>
#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const QString kBundle = QStringLiteral(QUILLMAP_SOURCE_DIR "/resources/com.tarnwick.quillmap.RibbonDeck");

// A window with the ribbon of the real bundle.
struct RealWindow {
    RealWindow()
    {
        cocoa::setPreferredLanguages({"en"});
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
    QStringList commandsOf(const QString& category) const
    {
        QStringList commands;
        for (QAction* action : manager()->actionsByCategory(category))
            commands << action->property(CRibbonControlHelper::propertyKeyAction).toString();
        return commands;
    }
};

class ConfigurationManager : public ::testing::Test {
protected:
    void SetUp() override { ribbontest::clearRibbonSettings(); }
    void TearDown() override
    {
        ribbontest::clearRibbonSettings();
        cocoa::setPreferredLanguages({});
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
    QComboBox* chooser = page->findChildren<QComboBox*>().value(1);
    ASSERT_NE(chooser, nullptr);
    QStringList offered;
    for (int i = 0; i < chooser->count(); ++i)
        offered << chooser->itemText(i);
    EXPECT_EQ(offered, (QStringList{"All Commands", "Commands Not in the Ribbon", "Main Tabs"}));

    // One entry per command, in the same order in every window.
    const QStringList all = first.commandsOf(Quillmap::categoryAllCommands);
    EXPECT_GT(all.size(), 50);
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size());
    EXPECT_FALSE(all.contains(QString())) << "no entry without a command";
    for (QAction* action : first.manager()->actionsByCategory(Quillmap::categoryAllCommands))
        EXPECT_FALSE(action->text().isEmpty() && action->toolTip().isEmpty()) << "no blank line";
    RealWindow second;
    EXPECT_EQ(second.commandsOf(Quillmap::categoryAllCommands), all);

    // Commands not in the ribbon: only those the description lists, each once.
    const QVariantMap root =
        cocoa::PropertyList::readFile(QDir(kBundle).filePath("Resources/QtitanRibbonToolbarConfig.plist")).toMap();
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
    EXPECT_EQ(tabs.size(), 7);
    for (Qtitan::RibbonPage* tab : tabs)
        EXPECT_EQ(tab->contextColor(), Qtitan::ContextColorNone);

    // Every listed command is known to the store by its id.
    auto* custom = qobject_cast<Quillmap::CvqRibbonCustomizeManager*>(first.manager());
    for (QAction* action : first.manager()->actionsByCategory(Quillmap::categoryAllCommands))
        EXPECT_EQ(custom->actionById(first.manager()->actionId(action)), action);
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
    EXPECT_EQ(manager->pageById(manager->pageId(page)), page);
    EXPECT_EQ(manager->groupById(manager->groupId(page->group(0))), page->group(0));

    QAction first;
    QAction second;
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
    barB->setCurrentPageIndex(1);
    ASSERT_EQ(barB->pageCount(), 3);
    a.controller->configurationManager()->resetCurrentPageId(); // the dialog was opened

    // A is customised: View before Home, Home renamed.
    Qtitan::RibbonCustomizeManager* m = barA->customizeManager();
    const QString state = QString("<?xml version=\"1.0\"?><RibbonBar><RibbonPage nameId=\"%1\" title=\"View\"><RibbonGroup "
                                  "nameId=\"%2\" title=\"Layout\"/></RibbonPage><RibbonPage nameId=\"%3\" "
                                  "title=\"Start\"><RibbonGroup nameId=\"%4\" title=\"Clipboard\"/></RibbonPage></RibbonBar>")
                              .arg(m->pageId(barA->page(1)), m->groupId(barA->page(1)->group(0)), m->pageId(barA->page(0)),
                                   m->groupId(barA->page(0)->group(0)));
    QBuffer buffer;
    buffer.setData(state.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    ASSERT_TRUE(m->loadStateFromDevice(&buffer));
    a.controller->configurationManager()->updateAllRibbonsAfterCustomize();

    ASSERT_EQ(barB->pageCount(), 3);
    EXPECT_EQ(barB->page(0)->title(), "View");
    EXPECT_EQ(barB->page(1)->title(), "Start");
    EXPECT_EQ(barB->page(2), b.controller->contextualIndexViewPageHelper(ID_RIBBON_TIME_VIEW_VALUE)->contextPage())
        << "the contextual page stays last";
    EXPECT_EQ(barB->currentPageIndex(), 0) << "B is on View again, where it was";
    EXPECT_EQ(barA->page(0)->title(), "View");
    EXPECT_EQ(barA->currentPageIndex(), 1) << "A is on Home (now Start), where it was";
}

// Commands that share titles, for the category of commands not in the ribbon.
void describeSharedTitles(ribbontest::FixtureBundle& bundle)
{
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
    const QVariantMap notInRibbon{{"identifier", "ID_CUSTOMIZE_RIBBON_COMMANDS_NOT_IN_RIBBON"},
                                  {"title", "Not in the ribbon"},
                                  {"commands", QVariantList{"ID_R", "ID_C", "ID_S", "ID_T1", "ID_T2"}}};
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
    for (QAction* action : m->actionsByCategory(Quillmap::categoryCommandsNotInRibbon))
        listed << action->property(CRibbonControlHelper::propertyKeyIdentifier).toString()
                + (action->icon().isNull() ? "" : "+icon");
    // In title order: Alpha (the first), Beta, Same (the one with an icon), Twin (the first).
    EXPECT_EQ(listed, (QStringList{"ID_R", "ID_C", "ID_S+icon", "ID_T1"}));
}

} // namespace

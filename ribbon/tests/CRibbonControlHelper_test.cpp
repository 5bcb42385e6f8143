/*
 * Tests the command bridge on its own, without a ribbon bar. The fixture builds a view controller,
 * a FakeHost bound to it that records every block call, and a bridge built from the controller's
 * resource members. Commands are QActions whose dynamic properties the bridge reads when they
 * trigger. Dynamic menus come from the bridge's parser and are refilled by emitting aboutToShow,
 * with host.menus supplying entries keyed by the menu's action. The tests check the strings and
 * object the host receives, how host entries merge into a menu, and the order of resource names.
 */
#include <gtest/gtest.h>

#include "ribbondeck/CRibbonControlHelper.h"

#include "TaskResources/CTaskResourcesAdapter.h"
#include "TaskResources/CTaskResourcesWidget.h"
#include "ribbondeck/QtitanRibbonDataParser.h"
#include "ribbondeck/QtitanRibbonViewController.h"
#include "ribbondeck/RibbonDataVocabulary.h"
#include "ribbontestsupport.h"

#include <QAction>
#include <QColor>
#include <QCoreApplication>
#include <QMenu>
#include <QWidgetAction>

#include <memory>

namespace {

using ribbontest::FakeHost;
using ribbontest::menuTexts;

// Members are built in declaration order, so controller exists before host and bridge take its
// address; they are destroyed in reverse, so owner and its actions go before the bridge they are
// connected to.
class BridgeTest : public ::testing::Test {
protected:
    BridgeTest()
        : host(&controller)
        , bridge(&controller, controller.hasResourceBlock, controller.onResourceClicked, controller.resourceCount)
    {
    }

    // Each key of properties becomes a dynamic property of the action, next to the command stored
    // under propertyKeyAction.
    QAction* command(const QString& action, const QVariantMap& properties = {})
    {
        auto* a = new QAction(action, &owner);
        a->setProperty(CRibbonControlHelper::propertyKeyAction, action);
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            a->setProperty(it.key().toUtf8().constData(), it.value());
        // qOverload selects the overload of performAction that takes no arguments, which is the
        // one triggered can connect to.
        QObject::connect(a, &QAction::triggered, &bridge, qOverload<>(&CRibbonControlHelper::performAction));
        return a;
    }

    // A dynamic group-item menu built as the descriptions build it.
    QMenu* dynamicMenu(const QString& identifier, const QVariantList& entries)
    {
        // The menu's action is the identifier plus ":", the key under which the tests place the
        // host's entries in host.menus.
        return keep(bridge.parser()->getMenuWithData(QVariantMap{{identifierKey, identifier},
                                                            {typeKey, DYNAMIC_MENU_VALUE},
                                                            {menuActionKey, identifier + ":"},
                                                            {menuKey, entries}}));
    }

    // Menus made without a ribbon have no parent: the test deletes them.
    QMenu* keep(QMenu* menu)
    {
        menus.emplace_back(menu);
        return menu;
    }

    // Frees the menus in the destructor body, before any member is destroyed.
    ~BridgeTest() override { menus.clear(); }

    // Objects released with deleteLater stay children until these events are sent; without this,
    // scratch menus from earlier openings would still be counted.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    ribbontest::FixtureBundle bundle;
    QtitanRibbonViewController controller;
    FakeHost host;
    CRibbonControlHelper bridge;
    QObject owner;
    std::vector<std::unique_ptr<QMenu>> menus;
};

// The group tag is always "-1" and the tag comes from ActionTag. The object is RepresentedObject
// if set, else ParentTag, else 0, and a represented object of 0 arrives as null: the first row
// sends 3, the second 0.
TEST_F(BridgeTest, CommandsReachTheHostWithGroupTagMinusOneAndTheirObject)
{
    struct Row { const char* name; QVariantMap properties; QVariant object; };
    const Row rows[] = {
        {"no object: the parent tag", {{"ActionTitle", "Cut"}, {"ActionTag", 7}, {"ParentTag", 3}}, qlonglong(3)},
        {"no parent tag: 0", {{"ActionTag", 1}}, qlonglong(0)},
        {"string", {{"RepresentedObject", QString("topic-1")}}, QString("topic-1")},
        {"64-bit", {{"RepresentedObject", qlonglong(1) << 35}}, qlonglong(1) << 35},
        {"zero is null", {{"RepresentedObject", qlonglong(0)}}, QVariant::fromValue(nullptr)},
    };
    for (const Row& row : rows) {
        host.calls.clear();
        command("cmd:", row.properties)->trigger();
        // Exactly one host call per trigger, and it must be performedAction.
        ASSERT_EQ(host.blocks(), QStringList{"performedAction"}) << row.name;
        const ribbontest::HostCall& call = host.calls.first();
        EXPECT_EQ(call.args.value(0), "cmd:") << row.name;
        EXPECT_EQ(call.args.value(1), row.properties.value("ActionTitle").toString()) << row.name;
        EXPECT_EQ(call.args.value(2), "-1") << row.name;
        EXPECT_EQ(call.args.value(3), QString::number(row.properties.value("ActionTag").toInt())) << row.name;
        EXPECT_EQ(call.object.metaType(), row.object.metaType()) << row.name;
        // The null row is checked only by its meta type.
        if (row.object.metaType().id() != QMetaType::Nullptr) {
            EXPECT_EQ(call.object, row.object) << row.name;
        }
    }
}

// An empty command sends nothing; after clearData the parser is null and even a real command sends
// nothing.
TEST_F(BridgeTest, NothingIsSentWithoutACommandOrAfterClearData)
{
    command("")->trigger();
    EXPECT_TRUE(host.calls.isEmpty());
    QAction* a = command("cmd:");
    bridge.clearData();
    a->trigger();
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_EQ(bridge.parser(), nullptr);
}

// The host's strings come from the sender's Identifier, Action and ActionTag properties, not from
// the first argument. A CMYK colour keeps its spec; the HSV colour (hue 120, full saturation and
// value) arrives as RGB with green 255; a string stays a string.
TEST_F(BridgeTest, FontValuesGoAsStringsCmykOrRgbColours)
{
    QObject sender;
    sender.setProperty("Action", "setColor:");
    sender.setProperty("Identifier", "ID_RIBBON_FONT_CTRL_BTN_COLOR");
    sender.setProperty("ActionTag", 4);
    sender.setProperty("UserData", QColor::fromCmykF(0.1, 0.2, 0.3, 0.4));
    bridge.sendDataToHandler("ignored", &sender);
    sender.setProperty("UserData", QColor::fromHsv(120, 255, 255));
    bridge.sendDataToHandler("ignored", &sender);
    sender.setProperty("UserData", QString("Helvetica"));
    bridge.sendDataToHandler("ignored", &sender);
    const auto calls = host.callsOf("sendDataToHandler");
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0].args, (QStringList{"ID_RIBBON_FONT_CTRL_BTN_COLOR", "setColor:", "4"}));
    EXPECT_EQ(calls[0].object.value<QColor>().spec(), QColor::Cmyk);
    EXPECT_NEAR(calls[0].object.value<QColor>().blackF(), 0.4, 0.01);
    EXPECT_EQ(calls[1].object.value<QColor>().spec(), QColor::Rgb);
    EXPECT_EQ(calls[1].object.value<QColor>().green(), 255);
    EXPECT_EQ(calls[2].object.toString(), "Helvetica");
}

TEST_F(BridgeTest, TextMarkerMenuPutsTheAddedEntriesOnTopAndDropsTheOldOnes)
{
    QMenu* menu = dynamicMenu(ID_RIBBON_BUTTON_TEXT_MARKERS_VALUE,
                              {QVariantMap{{titleKey, "-"}}, QVariantMap{{titleKey, "A"}, {actionKey, "a:"}},
                               QVariantMap{{titleKey, "B"}, {actionKey, "b:"}}});
    // Entries added by the host go on top, above the menu's own "-", "A" and "B".
    host.menus["ID_RIBBON_BUTTON_TEXT_MARKERS:"] = {QVariantMap{{titleKey, "x"}, {actionKey, "m:"}},
                                                    QVariantMap{{titleKey, "y"}, {actionKey, "m:"}}};
    emit menu->aboutToShow();
    EXPECT_EQ(menuTexts(menu), (QStringList{"x", "y", "-", "A", "B"}));

    // A skipped entry adds nothing: only what was added moves to the top.
    host.menus["ID_RIBBON_BUTTON_TEXT_MARKERS:"] = {
        QVariantMap{{titleKey, "p"}, {actionKey, "m:"}},
        QVariantMap{{titleKey, "skip"}, {identifierKey, ID_RIBBON_BUTTON_DATE_TIME_VALUE}, {actionKey, "m:"}},
        QVariantMap{{titleKey, "q"}, {actionKey, "m:"}}};
    emit menu->aboutToShow();
    EXPECT_EQ(menuTexts(menu), (QStringList{"p", "q", "-", "A", "B"}));
    // The host was asked first, then about every entry with a command.
    EXPECT_EQ(host.blocks().mid(0, 1), QStringList{"menu"});
    // Each opening validates four entries, two added and A and B; the separator and the skipped
    // entry are not counted, so 4 + 4 = 8.
    EXPECT_EQ(host.callsOf("validateMenuItem").size(), 8);
}

TEST_F(BridgeTest, RepeatedOpeningsKeepNoEntriesOrScratchMenusOfEarlierOpenings)
{
    // Only the part between the start and end markers is rebuilt from the host's entries; "Fixed"
    // and "Tail" outside it stay.
    QMenu* menu = dynamicMenu(ID_RIBBON_SHARE_MENU_CVALUE,
                              {QVariantMap{{titleKey, "Fixed"}, {actionKey, "f:"}},
                               QVariantMap{{titleKey, "start"}, {typeKey, DYNAMIC_MENU_ITEM_START_VALUE}},
                               QVariantMap{{titleKey, "old1"}, {actionKey, "o:"}}, QVariantMap{{titleKey, "-"}},
                               QVariantMap{{titleKey, "old2"}, {actionKey, "o:"}},
                               QVariantMap{{titleKey, "end"}, {typeKey, DYNAMIC_MENU_ITEM_END_VALUE}},
                               QVariantMap{{titleKey, "Tail"}, {actionKey, "t:"}}});
    host.menus["ID_RIBBON_SHARE_MENU:"] = {QVariantMap{{titleKey, "n1"}, {actionKey, "share:"}},
                                           QVariantMap{{titleKey, "n2"}, {actionKey, "share:"}}};
    emit menu->aboutToShow();
    flushDeletes();
    EXPECT_EQ(menuTexts(menu), (QStringList{"Fixed", "start", "-", "n1", "n2", "end", "Tail"}));
    // Both markers, at indexes 1 and 5, stay in the menu but are hidden.
    EXPECT_FALSE(menu->actions().at(1)->isVisible());
    EXPECT_FALSE(menu->actions().at(5)->isVisible());

    const auto actionsOwned = [menu] { return menu->findChildren<QAction*>().size(); };
    const auto menusOwned = [menu] { return menu->findChildren<QMenu*>().size(); };
    const qsizetype actionsBefore = actionsOwned();
    const qsizetype menusBefore = menusOwned();
    // Five more openings must leave the same number of child actions and menus, so nothing built
    // in an earlier opening remains.
    for (int i = 0; i < 5; ++i) {
        emit menu->aboutToShow();
        flushDeletes();
    }
    EXPECT_EQ(menuTexts(menu), (QStringList{"Fixed", "start", "-", "n1", "n2", "end", "Tail"}));
    EXPECT_EQ(actionsOwned(), actionsBefore);
    EXPECT_EQ(menusOwned(), menusBefore);
}

TEST_F(BridgeTest, MarkedSectionWithoutMarkersLosesNothing)
{
    // Without start and end markers the host's entries follow the menu's own.
    QMenu* menu = dynamicMenu(ID_RIBBON_GROUP_ITEM_FILTER_CVALUE, {QVariantMap{{titleKey, "Keep"}, {actionKey, "k:"}}});
    host.menus["ID_RIBBON_GROUP_ITEM_FILTER:"] = {QVariantMap{{titleKey, "New"}, {actionKey, "n:"}}};
    emit menu->aboutToShow();
    EXPECT_EQ(menuTexts(menu), (QStringList{"Keep", "New"}));
}

TEST_F(BridgeTest, WholeMenuIsReplacedAndUnknownMenusOnlyAskTheHost)
{
    // For this combo the host's entries replace the whole menu.
    QMenu* combo = dynamicMenu(ID_RIBBON_TAG_VIEW_CMB_TAGS_VALUE, {QVariantMap{{titleKey, "Old"}, {actionKey, "o:"}}});
    host.menus["ID_RIBBON_TAG_VIEW_CMB_TAGS:"] = {QVariantMap{{titleKey, "Tag 1"}, {actionKey, "tag:"}},
                                                  QVariantMap{{titleKey, "Tag 2"}, {actionKey, "tag:"}}};
    emit combo->aboutToShow();
    EXPECT_EQ(menuTexts(combo), (QStringList{"Tag 1", "Tag 2"}));

    QMenu* other = dynamicMenu("ID_SOMETHING_ELSE", {QVariantMap{{titleKey, "Same"}, {actionKey, "s:"}}});
    host.calls.clear();
    // An identifier with no merge rule leaves the menu as built, though the host is still asked
    // once.
    emit other->aboutToShow();
    EXPECT_EQ(menuTexts(other), (QStringList{"Same"}));
    EXPECT_EQ(host.callsOf("menu").size(), 1) << "the host is asked whatever the identifier";
}

TEST_F(BridgeTest, ResourceNamesReachThePickerInTheHostsOrder)
{
    host.resources = {{QtitanRibbonMenuItemsKey, QVariantList{"a", "b", "c"}}, {QtitanRibbonMenuItemTitleKey, "People"}};
    QMenu menu;
    QWidgetAction* action = bridge.getResourcesAdapter()->getResourcesListAction(&menu);
    bridge.resetResourcesData();
    // Resetting asks the host for resource data with the arguments "0" and "0".
    EXPECT_EQ(host.callsOf("resourcesData").value(0).args, (QStringList{"0", "0"}));
    auto* list = qobject_cast<CTaskResourcesWidget*>(action->defaultWidget());
    ASSERT_TRUE(list);
    CResourceTableModel* model = list->currentResourceModel();
    ASSERT_EQ(model->rowCount(), 3);
    // Names are shown in column 1 in the order the host listed them.
    EXPECT_EQ(model->index(0, 1).data().toString(), "a");
    EXPECT_EQ(model->index(2, 1).data().toString(), "c");
}

} // namespace

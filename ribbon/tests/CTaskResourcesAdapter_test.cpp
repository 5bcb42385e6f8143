// The task resources picker: rows, checks and clicks against a fake host,
// the title row of an empty list, the source radios, the model's bounds.
#include <gtest/gtest.h>

#include "CPopupMenuFilter.h"
#include "TaskResources/CResourceTableModel.h"
#include "TaskResources/CTaskResourcesAdapter.h"
#include "TaskResources/CTaskResourcesWidget.h"
#include "fixtureribbon.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <cocoa/appearance.h>

#include <QHeaderView>
#include <QMenu>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>
#include <QWidgetAction>

#include <memory>

namespace {

// The host's three functions, recording what the picker asks.
struct FakeResourcesHost {
    // Names that the hasResource callback reports as assigned. A listed name comes back as a
    // checked row.
    QStringList checkedNames;
    // Each row index the picker reports on a click, in the order reported.
    QList<int> clickedRows;
    // Returned from the click callback. True is expected to close the menu, and false to leave it
    // open.
    bool closeMenu = true;
    // Returned from the count callback. Zero makes every row inert, as
    // RowsAreInertWhileTheHostReportsNoResource expects.
    int count = 3;
};

// The lambdas capture this and read host. Because host is declared before adapter, it is destroyed
// after it, so the callbacks never reach a destroyed host.
struct Picker {
    explicit Picker(bool offerSecondSource = false)
        : adapter(offerSecondSource, nullptr)
    {
        adapter.setHasResource([this](const QString& name, const QString& reserved) {
            // The picker is expected to pass an empty second argument on every query.
            EXPECT_TRUE(reserved.isEmpty());
            return host.checkedNames.contains(name);
        });
        adapter.setResourceClicked([this](int row) {
            host.clickedRows << row;
            return host.closeMenu;
        });
        adapter.setResourceCount([this] { return host.count; });
        adapter.setupAdapter();
        // Both source identifiers yield a radio action. An unknown identifier yields null, as
        // WithoutASecondSourceOnlyTheMapsResourcesAreListed checks.
        mapRadio = adapter.getRadioButtonAction("ID_RESOURCE_GALLERY_MAP", "This Map", &menu);
        secondRadio = adapter.getRadioButtonAction("ID_RESOURCE_GALLERY_PELLORY", "Pool", &menu);
        list = adapter.getResourcesListAction(&menu);
        // The list action's default widget is the picker widget that every helper below reads.
        widget = qobject_cast<CTaskResourcesWidget*>(list->defaultWidget());
    }

    // Names as the command bridge hands them over: the host's last name first.
    void fill(const QStringList& hostNames, const QString& title = "Resources")
    {
        // For example, {"A", "B", "C"} is handed over as C, B, A. The rows still read back A, B,
        // C, so resetData restores the host's order.
        QList<QString> reversed;
        for (const QString& name : hostNames)
            reversed.prepend(name);
        adapter.resetData(title, reversed);
    }

    // Column 1 holds the names. Column 0 holds only the check state.
    QStringList rowNames() const
    {
        QStringList names;
        CResourceTableModel* model = widget->currentResourceModel();
        for (int row = 0; row < model->rowCount(); ++row)
            names << model->index(row, 1).data().toString();
        return names;
    }

    bool isChecked(int row) const
    {
        // Compares against Qt::Checked and ignores the partially checked state.
        return widget->currentResourceModel()->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }

    void showMenu()
    {
        // The menu must be exposed before clicks can reach the view. Because this is a void
        // helper, a failing ASSERT returns from the helper only, not from the test.
        menu.popup(QPoint(50, 50));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    }

    // Clicks the centre of the cell. Column 1, the default, is the name, and column 0 is the check
    // box.
    void clickRow(int row, int column = 1)
    {
        QTableView* view = widget->currentTableView();
        const QRect cell = view->visualRect(widget->currentResourceModel()->index(row, column));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }

    FakeResourcesHost host;
    QMenu menu;
    CTaskResourcesAdapter adapter;
    QWidgetAction* mapRadio = nullptr;
    QWidgetAction* secondRadio = nullptr;
    QWidgetAction* list = nullptr;
    // These pointers are owned by the menu or the adapter and are valid only while those members
    // live.
    CTaskResourcesWidget* widget = nullptr;
};

TEST(TaskResourcesPicker, ListsTheHostsNamesInItsOrderWithTheirChecks)
{
    Picker picker;
    picker.host.checkedNames = {"Ben"};
    picker.fill({"Anna", "Ben", "Chloé"});
    EXPECT_EQ(picker.rowNames(), (QStringList{"Anna", "Ben", "Chloé"}));
    EXPECT_FALSE(picker.isChecked(0));
    EXPECT_TRUE(picker.isChecked(1));
    EXPECT_FALSE(picker.widget->currentTableView()->isColumnHidden(0));
    // The check column is 30 px wide and each row is 20 px high. The ribbon test expects the same
    // for both views.
    EXPECT_EQ(picker.widget->currentTableView()->columnWidth(0), 30);
    EXPECT_EQ(picker.widget->currentTableView()->verticalHeader()->defaultSectionSize(), 20);

    // A refill replaces the rows rather than adding to them.
    picker.fill({"Dora"});
    EXPECT_EQ(picker.rowNames(), (QStringList{"Dora"}));
}

// A click checks row 2, reports row 2 and clears the selection. A click on the check column
// unchecks the row and reports it again. Only when the host answers true does the menu close.
TEST(TaskResourcesPicker, ClickingARowTogglesItsCheckAndTellsTheHostItsPosition)
{
    Picker picker;
    picker.host.closeMenu = false;
    picker.fill({"Anna", "Ben", "Chloé"});
    picker.showMenu();

    picker.clickRow(2);
    EXPECT_TRUE(picker.isChecked(2));
    EXPECT_EQ(picker.host.clickedRows, (QList<int>{2}));
    EXPECT_TRUE(picker.widget->currentTableView()->selectionModel()->selection().isEmpty())
        << "the row is deselected so that it can be clicked again";
    EXPECT_TRUE(picker.menu.isVisible()) << "the host answered false: the menu stays open";

    picker.clickRow(2, 0);
    EXPECT_FALSE(picker.isChecked(2));
    EXPECT_EQ(picker.host.clickedRows, (QList<int>{2, 2}));
    EXPECT_TRUE(picker.menu.isVisible());

    picker.host.closeMenu = true;
    picker.clickRow(0);
    EXPECT_EQ(picker.host.clickedRows, (QList<int>{2, 2, 0}));
    EXPECT_FALSE(picker.menu.isVisible()) << "the host answered true: the menu closes";
}

// With no names, the title becomes the only row and the check column is hidden. Neither a click
// nor a selection reports, checks or closes anything.
TEST(TaskResourcesPicker, TheTitleRowOfAnEmptyListIsNoResource)
{
    Picker picker;
    picker.fill({}, "No resources yet");
    EXPECT_EQ(picker.rowNames(), (QStringList{"No resources yet"}));
    EXPECT_TRUE(picker.widget->currentTableView()->isColumnHidden(0));
    picker.showMenu();

    picker.clickRow(0);
    picker.widget->currentTableView()->selectRow(0);
    EXPECT_TRUE(picker.host.clickedRows.isEmpty());
    EXPECT_FALSE(picker.isChecked(0));
    EXPECT_TRUE(picker.menu.isVisible());

    // Names arriving later bring the check column back.
    picker.fill({"Anna"});
    EXPECT_FALSE(picker.widget->currentTableView()->isColumnHidden(0));
    picker.clickRow(0);
    EXPECT_EQ(picker.host.clickedRows, (QList<int>{0}));
}

// Rows are still listed, but with a count of 0 their flags are NoItemFlags, so a click neither
// checks nor reports.
TEST(TaskResourcesPicker, RowsAreInertWhileTheHostReportsNoResource)
{
    Picker picker;
    picker.fill({"Anna", "Ben"});
    picker.host.count = 0;
    picker.showMenu();
    picker.clickRow(1);
    EXPECT_TRUE(picker.host.clickedRows.isEmpty());
    EXPECT_FALSE(picker.isChecked(1));
    EXPECT_EQ(picker.widget->currentResourceModel()->flags(picker.widget->currentResourceModel()->index(1, 1)),
              Qt::NoItemFlags);
}

// Without a second source, both radio actions exist, but the second stays hidden. It stays hidden
// after setVisible(true) and after the menu is shown. The source stays MapResources.
TEST(TaskResourcesPicker, WithoutASecondSourceOnlyTheMapsResourcesAreListed)
{
    Picker picker(false);
    ASSERT_TRUE(picker.mapRadio);
    ASSERT_TRUE(picker.secondRadio);
    EXPECT_EQ(qobject_cast<QRadioButton*>(picker.mapRadio->defaultWidget())->text(), "This Map");
    EXPECT_FALSE(picker.secondRadio->isVisible());
    // The host's menu validation shows every entry it does not hide.
    picker.secondRadio->setVisible(true);
    EXPECT_FALSE(picker.secondRadio->isVisible());
    picker.showMenu();
    EXPECT_FALSE(picker.secondRadio->defaultWidget()->isVisible());
    EXPECT_EQ(picker.adapter.getTaskResourcesType(), MapResources);

    // An unknown identifier must add nothing to the menu.
    const int before = int(picker.menu.actions().size());
    EXPECT_EQ(picker.adapter.getRadioButtonAction("ID_SOMETHING", "x", &picker.menu), nullptr);
    EXPECT_EQ(picker.menu.actions().size(), before);
}

TEST(TaskResourcesPicker, TheSecondSourceSwitchesTheListAndAsksForItsNames)
{
    Picker picker(true);
    picker.fill({"Anna"});
    // Counts updateData signals, emitted when a switch of source needs the host's names.
    QSignalSpy refills(&picker.adapter, &CTaskResourcesAdapter::updateData);
    picker.showMenu();

    // Switching to the source already shown emits nothing.
    picker.adapter.setMapResourcesList();
    EXPECT_EQ(refills.count(), 0) << "switching to the current source refills nothing";

    auto* second = qobject_cast<QRadioButton*>(picker.secondRadio->defaultWidget());
    ASSERT_TRUE(second->isVisible());
    // Clicking the second radio switches to the second source and emits once. The widget then
    // shows its second, still empty, list, and fill goes to that list.
    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    EXPECT_EQ(picker.adapter.getTaskResourcesType(), PelloryResources);
    EXPECT_EQ(refills.count(), 1);
    EXPECT_EQ(picker.widget->currentSource(), 1);
    EXPECT_TRUE(picker.rowNames().isEmpty()) << "the second list has its own rows";
    picker.fill({"Pool A", "Pool B"});
    EXPECT_EQ(picker.rowNames(), (QStringList{"Pool A", "Pool B"}));

    // Switching back emits again and shows the first list, whose earlier rows were kept.
    picker.adapter.setMapResourcesList();
    EXPECT_EQ(refills.count(), 2);
    EXPECT_EQ(picker.rowNames(), (QStringList{"Anna"}));
}

// The picker as the description parser places it into a ribbon button's
// menu, against the fake host of the fixture ribbon.
void describeResourcesButton(ribbontest::FixtureBundle& bundle)
{
    // The two source entries share the action setResourceSource: and differ by their tag. The list
    // entry's action is assignResource:. The leading separator carries a title.
    const QVariantList menu{
        QVariantMap{{"type", "SEPARATOR"}, {"title", "Resources From"}},
        QVariantMap{{"identifier", "ID_RESOURCE_GALLERY_MAP"}, {"title", "This Map"}, {"action", "setResourceSource:"}},
        QVariantMap{{"identifier", "ID_RESOURCE_GALLERY_PELLORY"}, {"title", "Pool"}, {"action", "setResourceSource:"},
                    {"tag", 1}},
        QVariantMap{{"type", "SEPARATOR"}},
        QVariantMap{{"identifier", "ID_RESOURCES_LIST"}, {"title", "Resources"}, {"action", "assignResource:"}},
    };
    // Wraps the menu in a button, the button in a group, and the group in the single page named by
    // the toolbar config.
    const QVariantMap button{{"identifier", "ID_RIBBON_BUTTON_RESOURCE"}, {"title", "Resources"}, {"menu", menu}};
    const QVariantMap group{{"identifier", "ID_GROUP_TASK"}, {"title", "Task"}, {"GroupItems", QVariantList{button}}};
    bundle.addPlist("QtitanRibbonToolbarConfig", QVariantMap{{"Pages", QVariantList{"TaskPage"}}});
    bundle.addPlist("TaskPage", QVariantMap{{"identifier", "ID_PAGE_TASK"}, {"title", "Task"},
                                            {"Groups", QVariantList{group}}});
}

// In a real ribbon menu, opening asks the host for resources once, with arguments "0" and "0".
// Three rows come back, and row 1 is expected to be checked from the host's answer. Only the "This
// Map" radio is visible, and a click on row 2 is reported as "2" and closes the menu.
TEST(TaskResourcesPicker, InARibbonMenuTheHostsAnswerClosesTheMenu)
{
    ribbontest::FixtureWindow fixture(describeResourcesButton);
    fixture.host->resources = {{QtitanRibbonMenuItemsKey, QVariantList{"Anna", "xBen", "Chloé"}},
                               {QtitanRibbonMenuItemTitleKey, "Resources of This Map"}};
    fixture.host->menuReplies["assignResource:"] = QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
    fixture.host->menuReplies["setResourceSource:"] = QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
    QAction* button = ribbontest::actionById(fixture.controller.get(), "ID_RIBBON_BUTTON_RESOURCE");
    ASSERT_TRUE(button);
    QMenu* menu = button->menu();
    ASSERT_TRUE(menu);
    CTaskResourcesWidget* list = nullptr;
    // The list is found as the default widget of one of the menu's widget actions.
    for (QAction* action : menu->actions())
        if (auto* widgetAction = qobject_cast<QWidgetAction*>(action))
            if (auto* found = qobject_cast<CTaskResourcesWidget*>(widgetAction->defaultWidget()))
                list = found;
    ASSERT_TRUE(list);
    // Ribbon menus ignore close requests until a release reaches the menu
    // itself; a release on the list never does.
    if (!menu->findChild<Quillmap::CPopupMenuFilter*>())
        menu->installEventFilter(new Quillmap::CPopupMenuFilter(menu));

    menu->popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    EXPECT_EQ(fixture.host->callsOf("resourcesData").value(0).args, (QStringList{"0", "0"}));
    CResourceTableModel* model = list->currentResourceModel();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->index(1, 1).data().toString(), "xBen");
    EXPECT_EQ(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    ASSERT_TRUE(list->isVisible());
    for (QRadioButton* radio : menu->findChildren<QRadioButton*>())
        EXPECT_EQ(radio->isVisible(), radio->text() == "This Map") << radio->text().toStdString();

    QTableView* view = list->currentTableView();
    const QPoint cell = view->visualRect(model->index(2, 1)).center();
    // Press and release are sent as separate events at the same point of the row's name cell.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_EQ(fixture.host->callsOf("onResourceClicked").value(0).args, (QStringList{"2"}));
    EXPECT_EQ(model->index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_FALSE(menu->isVisible()) << "the host answered true";
}

using ribbontest::greyDistance;
using ribbontest::strongestContrast;

// The lowest line of area holding a pixel that stands out of colour.
int lowestInk(const QImage& image, const QRect& area, const QColor& colour)
{
    // Clipping keeps image.pixel inside the image. Rows are scanned from the bottom up, so the
    // first hit is the lowest one. For example, in rows 10 to 20 with ink only at rows 12 and 15,
    // the result is 15. With no ink, the result is top-1, which is above every row, so an "at
    // most" check passes.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.bottom(); y >= clipped.top(); --y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (greyDistance(image.pixel(x, y), colour) > 40)
                return y;
    return clipped.top() - 1;
}

// A click on a row leaves no focus frame beside it: the picker lives in a
// menu, which keeps the keyboard, as its radio buttons do.
TEST(TaskResourcesPicker, AClickedRowShowsNoFocusFrame)
{
    ribbontest::FixtureWindow fixture(describeResourcesButton);
    fixture.host->resources = {{QtitanRibbonMenuItemsKey, QVariantList{"Anna", "xBen", "Chloé"}},
                               {QtitanRibbonMenuItemTitleKey, "Resources of This Map"}};
    for (const char* action : {"assignResource:", "setResourceSource:"})
        fixture.host->menuReplies[action] = QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
    // Because the host's answer is false, the menu stays open and the clicked row can be grabbed.
    fixture.controller->onResourceClicked = [](int) { return false; }; // the menu stays open
    QMenu* menu = ribbontest::actionById(fixture.controller.get(), "ID_RIBBON_BUTTON_RESOURCE")->menu();
    ASSERT_TRUE(menu);
    auto* list = menu->findChild<CTaskResourcesWidget*>();
    ASSERT_TRUE(list);
    if (!menu->findChild<Quillmap::CPopupMenuFilter*>())
        menu->installEventFilter(new Quillmap::CPopupMenuFilter(menu));
    menu->popup(QPoint(40, 40));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTableView* view = list->currentTableView();
    CResourceTableModel* model = list->currentResourceModel();
    ASSERT_EQ(model->rowCount(), 3);
    const QRect cell = view->visualRect(model->index(1, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(menu->isVisible());
    // The view must not take the keyboard focus from the menu.
    EXPECT_FALSE(view->hasFocus());
    const QImage image = view->viewport()->grab().toImage();
    // The cell's edge, all round, is the row's own fill: no frame drawn on it.
    const QColor fill = image.pixelColor(cell.right() - 4, cell.center().y());
    // Counts edge pixels on all four sides that differ from the fill by more than 24 grey levels.
    // A drawn frame of any colour would make this non-zero.
    int framed = 0;
    for (int x = cell.left(); x <= cell.right(); ++x)
        for (int y : {cell.top(), cell.bottom()})
            framed += greyDistance(image.pixel(x, y), fill) > 24;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x : {cell.left(), cell.right()})
            framed += greyDistance(image.pixel(x, y), fill) > 24;
    EXPECT_EQ(framed, 0) << "a frame around the clicked row's cell";
    menu->hide();
}

// The menu's radio and list follow the appearance as the ribbon's other menus
// do, whether the ribbon was built in it or switched to it, and the radio row
// keeps its whole height above the list.
TEST(TaskResourcesPicker, ItsTextAndChecksShowInBothAppearancesAndTheRadioRowIsWhole)
{
    // Each case builds the ribbon in one appearance and opens the menu in another, including both
    // switches.
    const struct {
        int builtIn;
        int shownIn;
    } cases[] = {
        {cocoa::AppearanceLight, cocoa::AppearanceLight},
        {cocoa::AppearanceDark, cocoa::AppearanceDark},
        {cocoa::AppearanceLight, cocoa::AppearanceDark},
        {cocoa::AppearanceDark, cocoa::AppearanceLight},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "built " << c.builtIn << ", shown " << c.shownIn);
        // The build appearance must be set before the fixture is constructed, since the ribbon is
        // built in that constructor.
        cocoa::setEffectiveAppearance(c.builtIn);
        {
            ribbontest::FixtureWindow fixture(describeResourcesButton);
            fixture.controller->viewWillLayout();
            fixture.host->resources = {{QtitanRibbonMenuItemsKey, QVariantList{"xAnna", "Ben", "Chloé"}},
                                       {QtitanRibbonMenuItemTitleKey, "Resources of This Map"}};
            for (const char* action : {"assignResource:", "setResourceSource:"})
                fixture.host->menuReplies[action] = QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
            // The appearance is switched after building and before the menu first opens.
            cocoa::setEffectiveAppearance(c.shownIn);
            QMenu* menu = ribbontest::actionById(fixture.controller.get(), "ID_RIBBON_BUTTON_RESOURCE")->menu();
            ASSERT_TRUE(menu);
            auto* list = menu->findChild<CTaskResourcesWidget*>();
            QRadioButton* radio = nullptr;
            for (QRadioButton* candidate : menu->findChildren<QRadioButton*>())
                if (candidate->text() == "This Map")
                    radio = candidate;
            ASSERT_TRUE(list && radio);
            menu->popup(QPoint(40, 40));
            ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
            QCoreApplication::processEvents();
            const QImage image = menu->grab().toImage();

            // The radio row: all of it shown, none of it under the list.
            const QRect row(radio->mapTo(menu, QPoint()), radio->size());
            const QRect listArea(list->mapTo(menu, QPoint()), list->size());
            EXPECT_GE(radio->height(), radio->sizeHint().height());
            EXPECT_LE(row.bottom(), listArea.top() - 1) << "the list covers the radio row";
            const QColor rowBackground = image.pixelColor(row.right() - 2, row.center().y());
            // Skipping the left quarter leaves the label area. A strong contrast of at least 128
            // is required there.
            EXPECT_GE(strongestContrast(image, row.adjusted(row.width() / 4, 0, 0, 0), rowBackground), 128)
                << "the label does not stand out";
            QStyleOptionButton option;
            option.initFrom(radio);
            const QRect indicator = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
            // The ring is probed with a 3×3 square on the indicator's left edge, at mid-height.
            const QPoint ringLeft = radio->mapTo(menu, QPoint(indicator.left(), indicator.center().y()));
            EXPECT_GE(strongestContrast(image, QRect(ringLeft - QPoint(0, 1), QSize(3, 3)), rowBackground), 30)
                << "the radio's ring does not stand out";
            // 2 px on the left and 4 px on the right are left out. The lowest ink must stay at
            // least 2 px above the row's bottom.
            EXPECT_LE(lowestInk(image, row.adjusted(2, 0, -4, 0), rowBackground), row.bottom() - 2)
                << "the label and indicator run into the edge of the list";

            // Every row's check box, checked or not, stands out of the list.
            QTableView* view = list->currentTableView();
            CResourceTableModel* model = list->currentResourceModel();
            ASSERT_EQ(model->rowCount(), 3);
            for (int r = 0; r < 3; ++r) {
                const QRect cell = view->visualRect(model->index(r, 0));
                const QRect box(view->viewport()->mapTo(menu, cell.topLeft()), cell.size());
                // The sample 1 px inside the box's top-left corner stands for the cell's
                // background.
                const QColor cellBackground = image.pixelColor(box.left() + 1, box.top() + 1);
                EXPECT_GE(strongestContrast(image, box, cellBackground), 40)
                    << "row " << r << " checked " << model->index(r, 0).data(Qt::CheckStateRole).toInt();
            }
            menu->hide();
        }
        // Resets the appearance after every case, before the next case sets its own.
        cocoa::setEffectiveAppearance(0);
    }
}

// The picker's two views exist, and its two models are already its children, but no view has a
// model. Before the first opening, the host has not been asked for any data. Each opening asks for
// the data once and checks two names, as many names as the host holds here.
TEST(TaskResourcesPicker, ViewsGetTheirModelsWhenTheMenuFirstShowsAndTheHostIsAskedAsBefore)
{
    ribbontest::FixtureWindow fixture(describeResourcesButton);
    fixture.host->resources = {{QtitanRibbonMenuItemsKey, QVariantList{"Anna", "Ben"}},
                               {QtitanRibbonMenuItemTitleKey, "Resources of This Map"}};
    QAction* button = ribbontest::actionById(fixture.controller.get(), "ID_RIBBON_BUTTON_RESOURCE");
    ASSERT_TRUE(button && button->menu());
    QMenu* menu = button->menu();
    auto* list = menu->findChild<CTaskResourcesWidget*>();
    ASSERT_TRUE(list);
    // Built, measured for the menu's width, but not attached.
    const QList<QTableView*> views = list->findChildren<QTableView*>();
    // One view per source: index 0 is the map's list and index 1 is the second source's, as the
    // loop below uses them.
    ASSERT_EQ(views.size(), 2);
    EXPECT_EQ(list->findChildren<CResourceTableModel*>().size(), 2) << "the models are the widget's from the start";
    for (QTableView* view : views)
        EXPECT_EQ(view->model(), nullptr);
    EXPECT_FALSE(list->hasAttachedModels());
    EXPECT_TRUE(fixture.host->callsOf("resourcesData").isEmpty());

    for (int opening = 1; opening <= 2; ++opening) {
        menu->popup(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        EXPECT_EQ(fixture.host->callsOf("resourcesData").size(), opening) << "once per opening";
        EXPECT_EQ(fixture.host->callsOf("hasResource").size(), 2 * opening);
        menu->hide();
    }
    EXPECT_TRUE(list->hasAttachedModels());
    // The same menu as one whose views got their models while it was built.
    {
        ribbontest::FixtureWindow eager(describeResourcesButton);
        eager.host->resources = fixture.host->resources;
        QMenu* eagerMenu = ribbontest::actionById(eager.controller.get(), "ID_RIBBON_BUTTON_RESOURCE")->menu();
        eagerMenu->findChild<CTaskResourcesWidget*>()->currentTableView();
        eagerMenu->popup(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(eagerMenu));
        menu->popup(QPoint(40, 40));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        EXPECT_EQ(menu->size(), eagerMenu->size());
        EXPECT_EQ(menu->grab().toImage(), eagerMenu->grab().toImage());
        menu->hide();
    }
    // Both views, including the one never shown, must be set up alike once models are attached.
    for (int source = 0; source < 2; ++source) {
        QTableView* view = views[source];
        ASSERT_TRUE(qobject_cast<CResourceTableModel*>(view->model()));
        EXPECT_EQ(view->columnWidth(0), 30);
        EXPECT_EQ(view->verticalHeader()->defaultSectionSize(), 20);
        EXPECT_FALSE(view->showGrid());
        EXPECT_TRUE(view->isSortingEnabled());
        EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
        EXPECT_TRUE(view->horizontalHeader()->isHidden());
    }
    EXPECT_EQ(list->currentResourceModel()->rowCount(), 2);
}

TEST(ResourceTableModel, InsertionAndRemovalCheckTheirBounds)
{
    // The model starts with 2 rows. Each case runs on the row count left by the previous one.
    CResourceTableModel model({{true, "a"}, {false, "b"}}, nullptr);
    struct Case {
        bool insert;
        int row;
        int count;
        bool accepted;
    };
    // Worked through: inserts at -1 and 3 (past the end of 2 rows) and an insert of 0 rows are
    // refused, while appending 1 at row 2 gives 3 rows. Removes at -1, of 0 rows, of 2 rows from
    // row 2 (only row 2 exists), and at row 3 are refused. Row 1 plus 2147483647 does not fit in
    // an int and must still be refused. Removing 1 at row 2 returns to 2 rows.
    const Case cases[] = {
        {true, -1, 1, false}, {true, 3, 1, false}, {true, 0, 0, false}, {true, 2, 1, true},
        {false, -1, 1, false}, {false, 0, 0, false}, {false, 2, 2, false}, {false, 3, 1, false},
        {false, 1, 2147483647, false}, {false, 2, 1, true},
    };
    for (const Case& c : cases) {
        const int rows = model.rowCount();
        const bool accepted = c.insert ? model.insertRows(c.row, c.count) : model.removeRows(c.row, c.count);
        EXPECT_EQ(accepted, c.accepted) << (c.insert ? "insert " : "remove ") << c.row << "," << c.count;
        // An accepted call changes the row count by exactly count. A refused call leaves it
        // unchanged.
        EXPECT_EQ(model.rowCount(), accepted ? rows + (c.insert ? c.count : -c.count) : rows);
    }
    EXPECT_EQ(model.getResources().size(), 2);
    // The second clear runs on an empty model and must do nothing harmful.
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    model.clear();
}

TEST(ResourceTableModel, AnswersOnlyTheRolesOfItsTwoColumns)
{
    CResourceTableModel model({{true, "a"}}, nullptr);
    int count = 1;
    model.setResourceCount([&count] { return count; });
    // 2 is Qt::Checked and 0 is Qt::Unchecked. Column 0 answers only the check state, and column 1
    // only the text.
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole), QVariant(2));
    EXPECT_FALSE(model.index(0, 0).data(Qt::DisplayRole).isValid());
    EXPECT_EQ(model.index(0, 1).data(), QVariant("a"));
    EXPECT_FALSE(model.index(0, 1).data(Qt::CheckStateRole).isValid());

    // setData is accepted only for the check state of column 0 at a valid index.
    EXPECT_FALSE(model.setData(model.index(0, 1), true, Qt::CheckStateRole));
    EXPECT_FALSE(model.setData(model.index(0, 0), "x", Qt::EditRole));
    EXPECT_FALSE(model.setData(QModelIndex(), true, Qt::CheckStateRole));
    EXPECT_TRUE(model.setData(model.index(0, 0), false, Qt::CheckStateRole));
    EXPECT_EQ(model.index(0, 0).data(Qt::CheckStateRole), QVariant(0));

    EXPECT_TRUE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsSelectable));
    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsEnabled);
    // With the count at 0, even a name cell loses every flag. An invalid index keeps only
    // ItemIsEnabled.
    count = 0;
    EXPECT_EQ(model.flags(model.index(0, 1)), Qt::NoItemFlags);
}

} // namespace

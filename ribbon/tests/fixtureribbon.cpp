/*
 * Builds the ribbon test fixture. writeFixtureDescriptions fills a FixtureBundle with images,
 * English strings and property lists for a toolbar configuration and three pages. FixtureWindow
 * turns those descriptions into a shown host window whose titlebar carries the controller's ribbon
 * view, above a line edit that serves as the map view. The public constructors differ only in
 * which describe function runs and whether stored ribbon settings are cleared, and all of them go
 * through the private constructor. actionById and buttonOf then find built actions by their
 * identifier property, and the tool button that shows an action.
 */
#include "fixtureribbon.h"

#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QToolButton>

namespace ribbontest {

void writeFixtureDescriptions(FixtureBundle& bundle)
{
    bundle.addPng("img/paste16.png", QSize(16, 16), Qt::blue);
    bundle.addPng("img/paste32.png", QSize(32, 32), Qt::blue);
    bundle.addPng("img/paste_light32.png", QSize(32, 32), Qt::yellow);
    // The keys here match the IDS_ titles and tool tips used in the HomePage description below.
    bundle.addStrings("en", {{"IDS_HOME", "Home"}, {"IDS_PASTE", "Paste"}, {"IDS_CLIPBOARD", "Clipboard"},
                             {"IDS_PASTE_TIP", "Paste from the clipboard"}});
    // Lists the three page descriptions by name, in order, together with the menu item height the
    // ribbon is built with.
    bundle.addPlist("QtitanRibbonToolbarConfig",
                    QVariantMap{{"Pages", QVariantList{"HomePage", "ViewPage", "TimePage"}}, {"menuItemHeight", 22}});
    // Gathers the menu item forms into one list: a "-" separator, a nested submenu with its own
    // separator, items with identifiers, a titled SEPARATOR entry, and an item with a
    // stateMenuItem.
    const QVariantList splitMenu{
        QVariantMap{{"title", "One"}, {"action", "one:"}, {"tag", 11}, {"representedObject", QString("first")}},
        QVariantMap{{"title", "-"}},
        QVariantMap{{"title", "Sub"}, {"tag", 12},
                    {"menu", QVariantList{QVariantMap{{"title", "Inner"}, {"action", "inner:"}, {"tag", 13}},
                                          QVariantMap{{"title", "-"}}}}},
        QVariantMap{{"identifier", "ID_VIEW_MAP_OVERVIEW"}, {"title", "Overview"}, {"action", "ov:"}},
        QVariantMap{{"identifier", "ID_RIBBON_BUTTON_DATE_TIME"}, {"title", "Date"}, {"action", "date:"}},
        QVariantMap{{"type", "SEPARATOR"}, {"title", "Heading"}},
        QVariantMap{{"title", "Checked"}, {"action", "chk:"}, {"stateMenuItem", 1}},
    };
    // One group exercises the item forms: a light-appearance icon override, a padded separator,
    // split and popup menus, a checkable item with a longer unchecked title, a disabled item, and
    // a DYNAMIC_MENU with start and end markers.
    const QVariantList clipboard{
        QVariantMap{{"identifier", "ID_RIBBON_BUTTON_PASTE"}, {"title", "IDS_PASTE"}, {"toolTip", "IDS_PASTE_TIP"},
                    {"action", "paste:"}, {"tag", 1}, {"icon16", "paste16"}, {"icon32", "paste32"},
                    {"appearenceModeLight", QVariantMap{{"icon32", "paste_light32"}}}},
        QVariantMap{{"identifier", "ID_RIBBON_BUTTON_CUT"}, {"title", "Cut"}, {"action", "cut:"}, {"tag", 2}},
        QVariantMap{{"type", "SEPARATOR"}, {"padding", true}},
        QVariantMap{{"identifier", "ID_RIBBON_BUTTON_SELECT"}, {"title", "Select"}, {"action", "select:"}},
        QVariantMap{{"identifier", "ID_SPLIT"}, {"title", "Split"}, {"action", "split:"}, {"menu", splitMenu},
                    {"menuWidth", 150}},
        QVariantMap{{"identifier", "ID_POPUP"}, {"title", "Popup"},
                    {"menu", QVariantList{QVariantMap{{"title", "P1"}, {"action", "p1:"}}}}},
        QVariantMap{{"identifier", "ID_TOGGLE"}, {"title", "Shown"}, {"titleUnchecked", "Hidden with a much longer title"},
                    {"action", "toggle:"}, {"checkable", true}},
        QVariantMap{{"identifier", "ID_RIBBON_SHOW_TALMORE"}, {"title", "More"}, {"action", "more:"},
                    {"menu", QVariantList{QVariantMap{{"title", "x"}, {"action", "x:"}}}}},
        QVariantMap{{"identifier", "ID_I"}, {"title", "I"}, {"action", "i:"}},
        QVariantMap{{"identifier", "ID_DISABLED"}, {"title", "Off"}, {"action", "off:"}, {"enabled", false}},
        QVariantMap{{"identifier", "ID_RIBBON_SHARE_MENU"}, {"title", "Share"}, {"type", "DYNAMIC_MENU"}, {"menuAction", "share:"},
                    {"menu", QVariantList{QVariantMap{{"title", "Start"}, {"type", "DYNAMIC_MENU_ITEM_START"}},
                                          QVariantMap{{"title", "End"}, {"type", "DYNAMIC_MENU_ITEM_END"}},
                                          QVariantMap{{"title", "Settings"}, {"action", "settings:"}}}}},
    };
    // The first group of the Home page has no GroupItems, so only the clipboard group carries
    // items.
    bundle.addPlist("HomePage",
                    QVariantMap{{"identifier", "ID_PAGE_HOME"}, {"title", "IDS_HOME"},
                                {"Groups", QVariantList{QVariantMap{{"identifier", "ID_RIBBON_GROUP_LAYOUT"}, {"title", "Skipped"}},
                                                        QVariantMap{{"identifier", "ID_GROUP_CLIPBOARD"},
                                                                    {"title", "IDS_CLIPBOARD"},
                                                                    {"GroupItems", clipboard}}}}});
    const QVariantMap viewItem{{"identifier", "ID_A"}, {"title", "A"}, {"action", "a:"}};
    const QVariantMap layoutGroup{{"identifier", "ID_RIBBON_GROUP_MAP_LAYOUT"}, {"title", "Layout"},
                                  {"GroupItems", QVariantList{viewItem}}};
    bundle.addPlist("ViewPage", QVariantMap{{"identifier", "ID_PAGE_VIEW"}, {"title", "View"},
                                            {"Groups", QVariantList{layoutGroup}}});
    // These SMALL_BUTTON controls sit under the "controls" key of a captioned item rather than
    // directly in GroupItems.
    const QVariantList timeControls{
        QVariantMap{{"type", "SMALL_BUTTON"}, {"identifier", "ID_RIBBON_TIME_VIEW_TOPICS_ON_START"}, {"title", "Start"},
                    {"action", "start:"}, {"checkable", true}, {"tag", 3}},
        QVariantMap{{"type", "SMALL_BUTTON"}, {"identifier", "ID_RIBBON_TIME_VIEW_TOPICS_ON_DUE"}, {"title", "Due"},
                    {"action", "due:"}, {"checkable", true}},
    };
    const QVariantMap timeItem{{"caption", "Show"}, {"controls", timeControls}};
    const QVariantMap timeGroup{{"identifier", "ID_RIBBON_TIME_VIEW_GROUP"}, {"title", "Dates"},
                                {"GroupItems", QVariantList{timeItem}}};
    // Marked hidden and given a contextualTitle, so the time page is described but flagged as not
    // shown.
    bundle.addPlist("TimePage", QVariantMap{{"identifier", "ID_RIBBON_TIME_VIEW"}, {"title", "Time"},
                                            {"contextualTitle", "Time view"}, {"hidden", true},
                                            {"Groups", QVariantList{timeGroup}}});
}

FixtureWindow::FixtureWindow(const std::function<void(FixtureBundle&)>& describe)
    : FixtureWindow(describe, true)
{
}

FixtureWindow::FixtureWindow(Restart)
    : FixtureWindow(writeFixtureDescriptions, false)
{
}

FixtureWindow::FixtureWindow(const std::function<void(FixtureBundle&)>& describe, KeepStoredState)
    : FixtureWindow(describe, false)
{
}

// The bundle member is built before this body runs, and its constructor already isolates settings.
// Clearing happens before describe and before the controller exists, so no stored customisation
// from an earlier test is found. describe must finish before setupRibbonControls so that every
// description file is already on disk.
FixtureWindow::FixtureWindow(const std::function<void(FixtureBundle&)>& describe, bool clearStoredCustomisation)
{
    if (clearStoredCustomisation)
        clearRibbonSettings();
    describe(bundle);
    window = std::make_unique<cocoa::HostWindow>();
    mapView = new QLineEdit;
    window->setContentView(mapView);
    controller = std::make_unique<QtitanRibbonViewController>();
    // The fake host installs its blocks on the controller here, before setupRibbonControls runs.
    host = std::make_unique<FakeHost>(controller.get());
    host->mapView = mapView;
    window->addTitlebarAccessoryView(controller->view());
    window->resize(1000, 600);
    controller->setupRibbonControls();
    window->show();
    // Focus is moved to the map view after show, so each test starts with the focus outside the
    // ribbon.
    mapView->setFocus();
}

FixtureWindow::~FixtureWindow()
{
    // The controller goes first, then the window. After that, host and bundle are destroyed in
    // reverse declaration order, so the bundle's files outlive every object built from them.
    controller.reset();
    window.reset();
}

// Compares each action's CRibbonControlHelper::propertyKeyIdentifier property. The first match
// wins, and the result is null if no action of the group carries identifier.
QAction* actionById(Qtitan::RibbonGroup* group, const QString& identifier)
{
    for (QAction* action : group->actions())
        if (action->property(CRibbonControlHelper::propertyKeyIdentifier).toString() == identifier)
            return action;
    return nullptr;
}

// Walks pages, then their groups, in the bar's order and returns the first match. An identifier
// repeated on a later page is never reached.
QAction* actionById(QtitanRibbonViewController* controller, const QString& identifier)
{
    Quillmap::CvqRibbonBar* bar = controller->ribbonBar();
    for (Qtitan::RibbonPage* page : bar->pages())
        for (Qtitan::RibbonGroup* group : page->groups())
            if (QAction* action = actionById(group, identifier))
                return action;
    return nullptr;
}

// Returns the first QToolButton among the widgets associated with the action, or null when no tool
// button shows it.
QToolButton* buttonOf(QAction* action)
{
    for (QObject* object : action->associatedObjects())
        if (auto* button = qobject_cast<QToolButton*>(object))
            return button;
    return nullptr;
}

} // namespace ribbontest

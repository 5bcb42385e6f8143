/*
 * Builds one window's ribbon customisation and carries a confirmed layout to every open window.
 * The constructor enters the manager in a shared static list, then init resets the kit's customise
 * manager, records page and group ids, takes the category names from "ChooseCommandsFrom" entries,
 * and fills the dialog's categories from the pages as built. The adapter fits the dialog once,
 * when the bar first creates it. resetCurrentPageId must run before the dialog commits, so each
 * manager's remembered tab and control snapshot describe the ribbon before the change.
 * updateAllRibbonsAfterCustomize then stores this layout and, for every listed manager, reads it
 * back, repositions contextual pages, restores the tab and reports returned controls.
 */
#include "CRibbonConfigurationManager.h"

#include "CCustomizeRibbonAdapter.h"
#include "ContextualPages/CContextualPageHelper.h"
#include "CRibbonFontControl.h"
#include "CvqRibbonControlUtilities.h"
#include "CvqRibbonCustomizeManager.h"
#include "CvqRibbonSettings.h"
#include "OvqRibbonControlUtilities.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/QtitanRibbonViewController.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/RibbonCustomizeDialog.h>
#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QAction>
#include <QMenu>

#include <utility>

namespace Quillmap {

// Empty until an init finds the matching "ChooseCommandsFrom" entry; whichever init sets one last
// decides that name for every window.
QString categoryAllCommands;
QString categoryCommandsNotInRibbon;
QString categoryMainTabs;
// Unlike the three above, set at static initialisation and never changed by init.
QString categoryAllTabs = QObject::tr("All Tabs");

// Appended in the constructor and removed in the destructor; shared by all windows without a lock.
QList<CRibbonConfigurationManager*> CRibbonConfigurationManager::m_configMgrList;

namespace {


// Null when the bar is gone or its customise manager is not the framework's subclass, which makes
// every caller skip its work.
CvqRibbonCustomizeManager* customizeManagerOf(CvqRibbonBar* bar)
{
    return bar ? qobject_cast<CvqRibbonCustomizeManager*>(bar->customizeManager()) : nullptr;
}

// A page counts as contextual when its identifier is one of the three view ids or it has a context
// colour; such pages stay out of Main Tabs and the command categories.
bool isContextualPage(Qtitan::RibbonPage* page)
{
    const QString id = page->property(CRibbonControlHelper::propertyKeyIdentifier).toString();
    return id == ID_RIBBON_TAG_VIEW_VALUE || id == ID_RIBBON_ICON_VIEW_VALUE || id == ID_RIBBON_TIME_VIEW_VALUE
        || page->contextColor() != Qtitan::ContextColorNone;
}

} // namespace

// Entered in the list before init, so resetCurrentPageId and updateAllRibbonsAfterCustomize reach
// this window as well.
CRibbonConfigurationManager::CRibbonConfigurationManager(CvqRibbonBar* bar, const QVariantList& customizeItems)
    : m_ribbonBar(bar)
{
    m_configMgrList.append(this);
    init(customizeItems);
}

CRibbonConfigurationManager::~CRibbonConfigurationManager()
{
    // Leaving the list first means an OK in another window no longer visits this manager.
    m_configMgrList.removeAll(this);
    delete m_adapter;
}

QList<CRibbonConfigurationManager*> CRibbonConfigurationManager::managers()
{
    return m_configMgrList;
}

CCustomizeRibbonAdapter* CRibbonConfigurationManager::adapter() const
{
    return m_adapter;
}

// The adapter is rebuilt even when the bar or its customise manager is missing, so adapter() is
// non-null after construction; everything else then depends on both.
void CRibbonConfigurationManager::init(const QVariantList& customizeItems)
{
    delete m_adapter;
    m_adapter = new CCustomizeRibbonAdapter(m_ribbonBar, this);
    CvqRibbonCustomizeManager* manager = customizeManagerOf(m_ribbonBar);
    if (!m_ribbonBar || !manager)
        return;

    // The default state is taken from the ribbon as built, and ids are recorded from it, before
    // any categories are filled.
    manager->setDefaultState();
    manager->setPagesGroupsId();
    const QList<Qtitan::RibbonPage*> pages = m_ribbonBar->pages();

    for (const QVariant& entry : customizeItems) {
        const QVariantMap item = entry.toMap();
        if (item.value(identifierKey).toString() == ID_CUSTOMIZE_RIBBON_VALUE)
            m_adapter->setTitle(item.value(titleKey).toString());
        // Each source's identifier decides which category name its localised title sets. For
        // example, a source with the not-in-ribbon identifier and commands ["a","b"] sets that
        // name and adds "a" and "b" to the ids matched later against the title map.
        for (const QVariant& choice : item.value(QStringLiteral("ChooseCommandsFrom")).toList()) {
            const QVariantMap from = choice.toMap();
            const QString identifier = from.value(identifierKey).toString();
            const QString title = OvqRibbonControlUtilities::localizedStringWithId(from.value(titleKey).toString());
            if (identifier == ID_CUSTOMIZE_RIBBON_COMMANDS_NOT_IN_RIBBON_VALUE) {
                categoryCommandsNotInRibbon = title;
                for (const QVariant& command : from.value(QStringLiteral("commands")).toList())
                    m_notInRibbonIds.insert(command.toString());
            } else if (identifier == ID_CUSTOMIZE_RIBBON_ALL_COMMANDS_VALUE) {
                categoryAllCommands = title;
            } else if (identifier == ID_CUSTOMIZE_RIBBON_MAIN_TABS_VALUE) {
                categoryMainTabs = title;
                // Main Tabs lists the non-contextual pages in bar order.
                for (Qtitan::RibbonPage* page : pages)
                    if (!isContextualPage(page))
                        manager->addToCategory(categoryMainTabs, page);
            }
        }
    }

    // Kept as a callable so that enumerateMenu can register each entry of a nested menu through
    // the same path.
    m_registration = [this](QObject* object) { registerAction(object); };

    // The command lists and identifiers hold the ribbon as the description
    // built it, before a stored layout is read: what the user opens later
    // (menus filled by the host, contextual pages) never joins them.
    fillCommandCategories(pages);

    // The dialog is fitted when it is first made, by whoever asks for it.
    m_dialogPrepared = false;
    // Dropping the old connection keeps repeated inits from stacking handlers on the same signal.
    disconnect(m_dialogConnection);
    m_dialogConnection = connect(m_ribbonBar, &Qtitan::RibbonBar::customizeDialogCreated, this,
        [this]() { prepareDialog(); });
    // A bar that already had its dialog (the manager was made again) gets
    // it fitted by the new adapter now.
    if (m_ribbonBar->findChild<Qtitan::RibbonCustomizeDialog*>(QString(), Qt::FindDirectChildrenOnly))
        prepareDialog();
}

// Each non-contextual page becomes a category named by its title and holding its groups. Every
// action is registered, and menus are walked for their entries. The not-in-ribbon and all-commands
// lists are then built from what registration collected.
void CRibbonConfigurationManager::fillCommandCategories(const QList<Qtitan::RibbonPage*>& pages)
{
    CvqRibbonCustomizeManager* manager = customizeManagerOf(m_ribbonBar);
    if (!manager)
        return;
    // Cleared so that groupsOffRibbon after a later init sees only groups from that init's pages.
    m_builtGroups.clear();
    const QString fontGroupTitle = OvqRibbonControlUtilities::localizedStringWithId(QStringLiteral("IDS_RIBBON_FONT_GROUP"));
    for (Qtitan::RibbonPage* page : pages) {
        if (isContextualPage(page))
            continue;
        const QString title = page->title();
        for (Qtitan::RibbonGroup* group : page->groups()) {
            manager->addToCategory(title, group);
            m_builtGroups.append(group);
            for (QAction* action : group->actions()) {
                m_registration(action);
                // The font group is recognised by its localised title. Its commands come from the
                // control in a menu named after the font item and go into a category named after
                // the action's text.
                if (action->text() == fontGroupTitle) {
                    // The font control lists its own commands.
                    QMenu* menu = action->menu();
                    auto* control = menu && menu->objectName() == ID_RIBBON_FONT_ITEM_VALUE
                        ? menu->findChild<CRibbonFontControl*>(ID_RIBBON_FONT_ITEM_VALUE)
                        : nullptr;
                    if (control) {
                        for (QAction* fontAction : control->actionsToCustomize()) {
                            m_registration(fontAction);
                            manager->addToCategory(action->text(), fontAction);
                            manager->setActionId(manager->actionId(fontAction), fontAction);
                        }
                    }
                } else if (QMenu* menu = action->menu()) {
                    CvqRibbonControlUtilities::enumerateMenu(menu, m_registration);
                }
            }
        }
    }

    // Only actions that reached the title map can join not-in-ribbon, so an action with neither a
    // title property nor a tooltip never does.
    for (auto it = m_titleMap.cbegin(); it != m_titleMap.cend(); ++it) {
        QAction* action = it.value();
        if (m_notInRibbonIds.contains(action->property(CRibbonControlHelper::propertyKeyIdentifier).toString())) {
            manager->addToCategory(categoryCommandsNotInRibbon, action);
            manager->setActionId(manager->actionId(action), action);
        }
    }

    // One entry per command, in the ribbon's order, so the list reads the
    // same in every window and every run.
    const QList<QAction*> actions = manager->actionsAll();
    QSet<QAction*> seenActions;
    seenActions.reserve(actions.size());
    QSet<QString> seenCommands;
    seenCommands.reserve(actions.size());
    for (QAction* action : actions) {
        // The size comparison detects a repeat with a single hash insert: for actions A, B, A the
        // third insert leaves the size at 2, so that A is skipped.
        const qsizetype seen = seenActions.size();
        seenActions.insert(action);
        if (seenActions.size() == seen)
            continue;
        // Two actions carrying the same command yield one entry, the first in actionsAll order.
        const QString command = action->property(CRibbonControlHelper::propertyKeyAction).toString();
        // An entry without a command would do nothing in a group of the
        // user's; one without a name would be a blank line.
        if (command.isEmpty() || seenCommands.contains(command)
            || (action->text().isEmpty() && action->toolTip().isEmpty()))
            continue;
        seenCommands.insert(command);
        manager->addToCategory(categoryAllCommands, action);
        manager->setActionId(manager->actionId(action), action);
    }
}

// Runs from the creation signal or directly from init. The flag, set before setData, limits
// fitting to once per init.
void CRibbonConfigurationManager::prepareDialog()
{
    if (m_dialogPrepared || !m_ribbonBar || !customizeManagerOf(m_ribbonBar))
        return;
    m_dialogPrepared = true;
    // Widened once: a second init must not widen the dialog again.
    CvqRibbonControlUtilities::widenOnce(m_ribbonBar->customizeDialog(), 390);
    m_adapter->setData();
}

bool CRibbonConfigurationManager::isDialogPrepared() const
{
    return m_dialogPrepared;
}

// Groups already deleted are skipped through their guarded pointers. A group with no page, or
// whose page is no longer on the bar, counts as off the ribbon.
QList<Qtitan::RibbonGroup*> CRibbonConfigurationManager::groupsOffRibbon() const
{
    QList<Qtitan::RibbonGroup*> off;
    if (!m_ribbonBar)
        return off;
    for (const QPointer<Qtitan::RibbonGroup>& group : m_builtGroups) {
        Qtitan::RibbonPage* page = group ? group->ribbonPage() : nullptr;
        if (group && (!page || m_ribbonBar->pageIndex(page) < 0))
            off.append(group);
    }
    return off;
}

// Gathers every group of every page in pages() and each group's actions into one set, used as the
// before-and-after comparison.
QSet<QObject*> CRibbonConfigurationManager::controlsOnRibbon() const
{
    QSet<QObject*> controls;
    if (!m_ribbonBar)
        return controls;
    for (Qtitan::RibbonPage* page : m_ribbonBar->pages()) {
        for (Qtitan::RibbonGroup* group : page->groups()) {
            controls.insert(group);
            for (QAction* action : group->actions())
                controls.insert(action);
        }
    }
    return controls;
}

// Anything on the bar now but absent from the snapshot is passed to the view controller. An action
// shown in several groups is listed once, and the controller is not called when nothing came back.
void CRibbonConfigurationManager::updateReturnedControls(const QSet<QObject*>& before) const
{
    CRibbonControlHelper* bridge = m_ribbonBar ? m_ribbonBar->getRibbonControlHelper() : nullptr;
    QtitanRibbonViewController* controller = bridge ? bridge->viewController() : nullptr;
    if (!controller)
        return;
    QList<Qtitan::RibbonGroup*> groups;
    QList<QAction*> actions;
    QSet<QAction*> seen;
    for (Qtitan::RibbonPage* page : m_ribbonBar->pages()) {
        for (Qtitan::RibbonGroup* group : page->groups()) {
            if (!before.contains(group))
                groups.append(group);
            for (QAction* action : group->actions())
                if (!before.contains(action) && !seen.contains(action)) {
                    seen.insert(action);
                    actions.append(action);
                }
        }
    }
    if (!groups.isEmpty() || !actions.isEmpty())
        controller->updateReturnedControls(groups, actions);
}

// Non-actions and separators are ignored. The identifier is registered first-wins, and the title
// key comes from the title property, falling back to the tooltip.
void CRibbonConfigurationManager::registerAction(QObject* object)
{
    auto* action = qobject_cast<QAction*>(object);
    if (!action || action->isSeparator())
        return;
    CvqRibbonCustomizeManager* manager = customizeManagerOf(m_ribbonBar);
    if (!manager)
        return;
    manager->setActionId(manager->actionId(action), action);
    QString key = action->property(CRibbonControlHelper::propertyKeyActionTitle).toString();
    if (key.isEmpty())
        key = action->toolTip();
    if (key.isEmpty())
        return;
    const auto first = m_titleMap.find(key);
    if (first == m_titleMap.end()) {
        m_titleMap.insert(key, action);
        return;
    }
    // Only the entry under the same title may give way, to the same command
    // with an icon.
    if (action->icon().isNull())
        return;
    const QVariant command = action->property(CRibbonControlHelper::propertyKeyAction);
    const QVariant identifier = action->property(CRibbonControlHelper::propertyKeyIdentifier);
    for (auto it = first; it != m_titleMap.end() && it.key() == key; ++it) {
        QAction* other = it.value();
        if (other->property(CRibbonControlHelper::propertyKeyAction) == command
            && other->property(CRibbonControlHelper::propertyKeyIdentifier) == identifier && other->icon().isNull()) {
            m_titleMap.erase(it);
            m_titleMap.insert(key, action);
            return;
        }
    }
}

// A fresh settings object for this bar on each call; the file is reached only through it.
void CRibbonConfigurationManager::readSettings()
{
    CvqRibbonSettings(m_ribbonBar).readSettings();
}

void CRibbonConfigurationManager::writeSettings()
{
    CvqRibbonSettings(m_ribbonBar).writeSettings();
}

// Records state for every listed window, not just this one, because the OK in one window changes
// them all.
void CRibbonConfigurationManager::resetCurrentPageId()
{
    for (CRibbonConfigurationManager* manager : m_configMgrList) {
        CvqRibbonBar* bar = manager->m_ribbonBar;
        Qtitan::RibbonCustomizeManager* customize = bar ? bar->customizeManager() : nullptr;
        if (!customize)
            continue;
        // The snapshot taken here is the set of controls the host has already answered for, so
        // updateReturnedControls reports only additions made after it.
        manager->m_currentPageId = customize->pageId(bar->page(bar->currentPageIndex()));
        manager->m_controlsOnRibbon = manager->controlsOnRibbon();
    }
}

void CRibbonConfigurationManager::updateAllRibbonsAfterCustomize()
{
    // Stored first, so that each other window's readSettings picks up this layout.
    writeSettings();
    // A copy: reading settings must not be disturbed by windows coming or going.
    const QList<CRibbonConfigurationManager*> managers = m_configMgrList;
    for (CRibbonConfigurationManager* manager : managers) {
        // Skips any manager destroyed while the loop runs.
        if (!m_configMgrList.contains(manager))
            continue;
        // This window's ribbon took its new layout when the dialog committed
        // it; what it showed before is what it showed when the dialog opened.
        const QSet<QObject*> before =
            manager == this ? std::exchange(m_controlsOnRibbon, {}) : manager->controlsOnRibbon();
        if (manager != this)
            manager->readSettings();
        manager->moveContextualPages();
        manager->setCurrentPage();
        // A command back on the ribbon (a reset, a group of the user's) was
        // not asked at the host's last update: it is asked now.
        manager->updateReturnedControls(before);
    }
}

// Each contextual page currently on the bar is hidden and shown again, which places it anew; pages
// not on the bar are left alone.
void CRibbonConfigurationManager::moveContextualPages()
{
    if (!m_ribbonBar)
        return;
    for (CContextualPageHelperBase* helper : m_ribbonBar->getContextualPages()) {
        Qtitan::RibbonPage* page = helper ? helper->contextPage() : nullptr;
        if (!page || m_ribbonBar->pageIndex(page) < 0)
            continue;
        helper->hidePage();
        helper->showPage();
    }
}

// Selects the first visible page whose id matches the remembered one, otherwise the first visible
// page, otherwise index 0. Example: page 0 hidden, page 1 visible, page 2 visible with the
// remembered id gives 2; if that id is gone, 1; if every page is hidden, 0.
void CRibbonConfigurationManager::setCurrentPage()
{
    if (!m_ribbonBar)
        return;
    Qtitan::RibbonCustomizeManager* customize = m_ribbonBar->customizeManager();
    int fallback = -1;
    int target = -1;
    for (int i = 0; i < m_ribbonBar->pageCount(); ++i) {
        Qtitan::RibbonPage* page = m_ribbonBar->page(i);
        if (page->isHidden())
            continue;
        if (fallback < 0)
            fallback = i;
        if (customize && customize->pageId(page) == m_currentPageId) {
            target = i;
            break;
        }
    }
    m_ribbonBar->setCurrentPageIndex(target >= 0 ? target : qMax(fallback, 0));
}

} // namespace Quillmap

/*
 * Manages the user-customisable layout of the ribbon. It gives pages, groups and actions string
 * ids, and snapshots the bar into a RibbonLayout of page and group entries. Private::apply is the
 * only path from a layout back to the bar. In edit mode, changes gather in a separate layout that
 * commit applies; reset returns to the snapshot taken by setDefaultState. Built-in pages and
 * groups that a layout drops are parked under a hidden storage widget, so they can return. Saving
 * writes the layout as stored pages, and loading resolves every stored id before touching the bar.
 */
#include "qtitan/RibbonCustomizeManager.h"

#include "RibbonCustomizeManager_p.h"
#include "qtitan/RibbonBar.h"
#include "qtitan/RibbonGroup.h"
#include "qtitan/RibbonPage.h"
#include "ribbonpainter.h"
#include "ribbonstatexml.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace Qtitan {

// ---- ids -------------------------------------------------------------------

QString RibbonCustomizeManager::Private::assign(const QObject* object, const QString& base) const
{
    if (!object)
        return QString();
    // An object keeps the first id it was given, even if its name or title changes later.
    if (auto it = ids.constFind(object); it != ids.constEnd())
        return it.value();
    QString id = base;
    // Clashing names get a numeric suffix: the first "Home" keeps "Home", the second becomes
    // "Home#2", the third "Home#3". An id whose object was destroyed, so its weak pointer is null,
    // can be handed out again.
    for (int n = 2; byId.contains(id) && byId.value(id) && byId.value(id) != object; ++n)
        id = base + QLatin1Char('#') + QString::number(n);
    ids.insert(object, id);
    byId.insert(id, const_cast<QObject*>(object));
    // A later object at the same address must not inherit the id.
    QObject::connect(object, &QObject::destroyed, q, [this, object, id]() {
        ids.remove(object);
        // The id is dropped only while no live object holds it.
        if (byId.value(id).isNull())
            byId.remove(id);
    });
    return id;
}

QString RibbonCustomizeManager::Private::pageIdOf(const RibbonPage* page) const
{
    if (!page)
        return QString();
    if (auto it = ids.constFind(page); it != ids.constEnd())
        return it.value();
    // An object name is used as it stands. Otherwise the id is "Page:" plus the title passed
    // through detail::stripMnemonic.
    const QString name = page->objectName().isEmpty() ? QStringLiteral("Page:") + detail::stripMnemonic(page->title())
                                                       : page->objectName();
    return assign(page, name);
}

QString RibbonCustomizeManager::Private::groupIdOf(const RibbonGroup* group) const
{
    if (!group)
        return QString();
    if (auto it = ids.constFind(group); it != ids.constEnd())
        return it.value();
    // Group ids carry their page's id as a prefix. A group titled "Clipboard" with no object name,
    // on a page with id "Page:Home", gets "Page:Home/Clipboard"; a group with no page gets
    // "Group/Clipboard".
    const QString context = group->ribbonPage() ? pageIdOf(group->ribbonPage()) : QStringLiteral("Group");
    const QString name = group->objectName().isEmpty() ? group->title() : group->objectName();
    return assign(group, context + QLatin1Char('/') + name);
}

QString RibbonCustomizeManager::Private::actionIdOf(const QAction* action) const
{
    if (!action)
        return QString();
    if (auto it = ids.constFind(action); it != ids.constEnd())
        return it.value();
    // A non-empty object name is the whole id. Otherwise the context comes from the first
    // associated group or menu in the order Qt lists them, followed by the action text.
    if (!action->objectName().isEmpty())
        return assign(action, action->objectName());
    QString context = QStringLiteral("Action");
    const auto owners = action->associatedObjects();
    for (QObject* owner : owners) {
        if (auto* group = qobject_cast<RibbonGroup*>(owner)) {
            context = groupIdOf(group);
            break;
        }
        if (auto* menu = qobject_cast<QMenu*>(owner)) {
            context = QStringLiteral("Menu:") + (menu->objectName().isEmpty() ? menu->title() : menu->objectName());
            break;
        }
    }
    return assign(action, context + QLatin1Char('/') + detail::stripMnemonic(action->text()));
}

void RibbonCustomizeManager::Private::assignMenu(const QMenu* menu, const QString& context) const
{
    const auto actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const QString id = assign(action, context + QLatin1Char('/') + detail::stripMnemonic(action->text()));
        // Submenu actions use their parent action's id as context, giving paths such as
        // "Page:Home/Clipboard/Paste/Paste Special". Recursion stops only for a menu that lists
        // itself directly.
        if (action->menu() && action->menu() != menu)
            assignMenu(action->menu(), id);
    }
}

// Ids in one fixed order (pages, their groups, their actions and menus), so
// that two windows built from the same descriptions agree.
void RibbonCustomizeManager::Private::assignAll() const
{
    if (!bar)
        return;
    QList<RibbonPage*> pages = bar->pages();
    // Parked pages are walked too, so their groups and actions keep the same ids as when they were
    // on the bar.
    if (storage)
        pages += storage->findChildren<RibbonPage*>(Qt::FindDirectChildrenOnly);
    for (RibbonPage* page : pages) {
        pageIdOf(page);
        for (RibbonGroup* group : page->groups()) {
            groupIdOf(group);
            const auto actions = group->actions();
            for (QAction* action : actions) {
                if (action->isSeparator())
                    continue;
                const QString id = actionIdOf(action);
                if (action->menu())
                    assignMenu(action->menu(), id);
            }
        }
    }
}

QString RibbonCustomizeManager::Private::newCustomId(const QString& prefix)
{
    // The counter only grows and skips ids still held by live objects. With the counter at 0 and
    // CustomPage1 live, the call returns CustomPage2.
    QString id;
    do
        id = prefix + QString::number(++customCounter);
    while (byId.value(id));
    return id;
}

// ---- layouts ---------------------------------------------------------------

GroupEntry::Kind RibbonCustomizeManager::Private::kindOf(const RibbonGroup* group) const
{
    // Any group not created through makeGroup counts as built-in.
    return groupKinds.value(group, GroupEntry::BuiltIn);
}

RibbonLayout RibbonCustomizeManager::Private::layoutFromBar() const
{
    RibbonLayout layout;
    if (!bar)
        return layout;
    // All ids are assigned in their fixed order first, so a single lookup below cannot claim a
    // name out of order.
    assignAll();
    for (RibbonPage* page : bar->pages()) {
        PageEntry entry;
        entry.page = page;
        entry.custom = customPages.contains(page);
        // Contextual pages are recorded here, but apply and saving skip them.
        entry.contextual = page->contextColor() != ContextColorNone;
        entry.visible = !page->isHidden();
        entry.id = pageIdOf(page);
        entry.title = page->title();
        for (RibbonGroup* group : page->groups()) {
            GroupEntry g;
            g.kind = kindOf(group);
            g.group = group;
            g.id = groupIdOf(group);
            g.title = group->title();
            const auto actions = group->actions();
            for (QAction* action : actions)
                if (!action->isSeparator())
                    g.actions.append(action);
            entry.groups.append(g);
        }
        layout.append(entry);
    }
    return layout;
}

QWidget* RibbonCustomizeManager::Private::storageWidget()
{
    if (!storage) {
        // Created on first use as a hidden child of the bar. Parked pages and groups stay alive
        // there and are destroyed with the bar.
        storage = new QWidget(bar);
        storage->setObjectName(QStringLiteral("qtitan_customize_storage"));
        storage->hide();
    }
    return storage;
}

void RibbonCustomizeManager::Private::park(RibbonGroup* group)
{
    // Detached from its page before reparenting. The group keeps its id and its kind while parked.
    if (RibbonPage* page = group->ribbonPage())
        page->detachGroup(group);
    group->setParent(storageWidget());
}

void RibbonCustomizeManager::Private::park(RibbonPage* page)
{
    bar->detachPage(page);
    page->setParent(storageWidget());
}

RibbonPage* RibbonCustomizeManager::Private::makePage(const QString& id)
{
    RibbonPage* page = q->createPageInstance();
    customPages.insert(page);
    QObject::connect(page, &QObject::destroyed, q, [this, page]() { customPages.remove(page); });
    // An empty id means the page is new in this session. A stored id is reused so that later saves
    // still match.
    assign(page, id.isEmpty() ? newCustomId(QStringLiteral("CustomPage")) : id);
    return page;
}

RibbonGroup* RibbonCustomizeManager::Private::makeGroup(GroupEntry::Kind kind, const QString& id)
{
    RibbonGroup* group = q->createGroupInstance();
    groupKinds.insert(group, kind);
    QObject::connect(group, &QObject::destroyed, q, [this, group]() { groupKinds.remove(group); });
    // Copy and custom groups draw from separate counters' prefixes, e.g. CopyGroup3 and
    // CustomGroup3 can both exist.
    const QString prefix = kind == GroupEntry::Copy ? QStringLiteral("CopyGroup") : QStringLiteral("CustomGroup");
    assign(group, id.isEmpty() ? newCustomId(prefix) : id);
    return group;
}

void RibbonCustomizeManager::Private::setGroupActions(RibbonGroup* group, const QList<QPointer<QAction>>& actions)
{
    QList<QAction*> wanted;
    for (const auto& action : actions)
        if (action)
            wanted.append(action);
    // Null pointers, from actions deleted since, are dropped first. An unchanged list leaves the
    // group untouched and avoids removing and re-adding every action.
    if (group->actions() == wanted)
        return;
    const auto old = group->actions();
    for (QAction* action : old)
        group->removeAction(action);
    for (QAction* action : wanted)
        group->addAction(action);
}

// The one way a layout reaches the bar: commit, reset and loading all end here.
void RibbonCustomizeManager::Private::apply(const RibbonLayout& layout)
{
    if (!bar)
        return;
    // Remembered before anything moves, so the user stays on the same page when it survives.
    RibbonPage* current = bar->currentPage();
    bar->beginUpdate();
    QSet<RibbonGroup*> used;
    QList<RibbonPage*> order;
    QList<bool> visible;
    for (const PageEntry& entry : layout) {
        if (entry.contextual)
            continue;
        RibbonPage* page = entry.page;
        // A custom entry whose page is gone, or whose page was already placed earlier in this
        // layout, gets a new page. A missing built-in page is skipped.
        if (!page || (entry.custom && order.contains(page))) {
            if (!entry.custom)
                continue; // a page of the ribbon's own that is gone
            page = makePage(entry.id);
        }
        page->setTitle(entry.title);
        QList<RibbonGroup*> groups;
        for (const GroupEntry& g : entry.groups) {
            RibbonGroup* group = g.group;
            // A built-in group can be placed once only; later mentions and missing groups are
            // dropped.
            if (g.kind == GroupEntry::BuiltIn) {
                if (!group || used.contains(group))
                    continue;
            } else {
                // A custom or copy group mentioned again gets a new instance with a fresh id. A
                // missing one is recreated under its stored id.
                if (!group || used.contains(group))
                    group = makeGroup(g.kind, g.group ? QString() : g.id);
                setGroupActions(group, g.actions);
            }
            group->setTitle(g.title);
            used.insert(group);
            groups.append(group);
        }
        // Inserting at positions 0..n-1 puts the groups in layout order ahead of any the page
        // still holds. Those leftovers are parked or deleted below.
        for (int i = 0; i < groups.size(); ++i)
            page->insertGroup(i, groups[i]);
        order.append(page);
        visible.append(entry.visible);
    }

    // Whatever the layout no longer names leaves the ribbon: groups and pages
    // of the ribbon's own are kept aside for a reset, the user's are deleted.
    QList<RibbonPage*> pages = bar->pages();
    // Contextual pages belong to the application and are left exactly as they are.
    for (RibbonPage* page : pages) {
        if (page->contextColor() != ContextColorNone)
            continue;
        for (RibbonGroup* group : page->groups()) {
            if (used.contains(group))
                continue;
            // Built-in groups are parked so that a reset can bring them back, while user-made
            // groups are deleted.
            if (kindOf(group) == GroupEntry::BuiltIn)
                park(group);
            else
                delete group;
        }
        if (!order.contains(page)) {
            // User pages leave through the bar; built-in pages are parked.
            if (customPages.contains(page))
                bar->removePage(page);
            else
                park(page);
        }
    }
    for (int i = 0; i < order.size(); ++i) {
        // Earlier positions are already settled, so each page moves straight to its place. With
        // the bar at [A, B] and order [B, A], B is found at 1 and moved to 0, after which A is
        // already at 1.
        const int at = bar->pageIndex(order[i]);
        if (at < 0)
            bar->insertPage(i, order[i]);
        else if (at != i)
            bar->movePage(at, i);
    }
    // Visibility is set only after the order is final. Hidden entries still keep their place.
    for (int i = 0; i < order.size(); ++i)
        order[i]->setVisible(visible[i]);

    // The remembered page stays current if it is still on the bar and visible. Otherwise the first
    // visible page is chosen, and with none visible the index is left as it was.
    const int keep = bar->pageIndex(current);
    if (keep >= 0 && !current->isHidden()) {
        bar->setCurrentPageIndex(keep);
    } else {
        for (int i = 0; i < bar->pageCount(); ++i) {
            if (!bar->page(i)->isHidden()) {
                bar->setCurrentPageIndex(i);
                break;
            }
        }
    }
    bar->endUpdate();
}

// ---- the manager -----------------------------------------------------------

RibbonCustomizeManager::RibbonCustomizeManager(RibbonBar* ribbonBar)
    : QObject(ribbonBar), d(std::make_unique<Private>())
{
    d->q = this;
    d->bar = ribbonBar;
}

RibbonCustomizeManager::~RibbonCustomizeManager()
{
    // The id bookkeeping listens to objects that may outlive the manager.
    for (auto it = d->ids.constBegin(); it != d->ids.constEnd(); ++it)
        disconnect(it.key(), nullptr, this, nullptr);
}

RibbonCustomizeManager::Private* RibbonCustomizeManager::d_func() const
{
    return d.get();
}

RibbonBar* RibbonCustomizeManager::ribbonBar() const
{
    return d->bar;
}

QString RibbonCustomizeManager::pageId(RibbonPage* page) const
{
    return d->pageIdOf(page);
}

QString RibbonCustomizeManager::groupId(RibbonGroup* group) const
{
    return d->groupIdOf(group);
}

QString RibbonCustomizeManager::actionId(QAction* action) const
{
    return d->actionIdOf(action);
}

namespace {

void collectMenu(const QMenu* menu, QList<QAction*>& out)
{
    const auto actions = menu->actions();
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        out.append(action);
        if (action->menu() && action->menu() != menu)
            collectMenu(action->menu(), out);
    }
}

} // namespace

// Collects the actions of the bar's pages, including nested menus. It then adds the actions
// registered in categories.
QList<QAction*> RibbonCustomizeManager::actionsAll() const
{
    QList<QAction*> result;
    if (d->bar) {
        for (RibbonPage* page : d->bar->pages()) {
            for (RibbonGroup* group : page->groups()) {
                const auto actions = group->actions();
                for (QAction* action : actions) {
                    if (action->isSeparator())
                        continue;
                    result.append(action);
                    if (action->menu())
                        collectMenu(action->menu(), result);
                }
            }
        }
    }
    for (const Private::Category& category : d->categories)
        for (const auto& item : category.items)
            if (auto* action = qobject_cast<QAction*>(item.data()))
                result.append(action);
    return result;
}

namespace {

// Categories keep the order in which they were first named. Within a category each object is
// listed once.
void addTo(QList<RibbonCustomizeManager::Private::Category>& categories, const QString& name, QObject* object)
{
    if (!object)
        return;
    for (auto& category : categories) {
        if (category.name == name) {
            if (!category.items.contains(object))
                category.items.append(object);
            return;
        }
    }
    categories.append({name, {object}});
}

// Items of other types and destroyed items are skipped, so pagesByCategory ignores actions in the
// same category.
template <typename T>
QList<T*> itemsOf(const QList<RibbonCustomizeManager::Private::Category>& categories, const QString& name)
{
    QList<T*> result;
    for (const auto& category : categories) {
        if (category.name != name)
            continue;
        for (const auto& item : category.items)
            if (auto* typed = qobject_cast<T*>(item.data()))
                result.append(typed);
    }
    return result;
}

} // namespace

void RibbonCustomizeManager::addToCategory(const QString& category, RibbonPage* page)
{
    addTo(d->categories, category, page);
}

void RibbonCustomizeManager::addToCategory(const QString& category, RibbonGroup* group)
{
    addTo(d->categories, category, group);
}

void RibbonCustomizeManager::addToCategory(const QString& category, QAction* action)
{
    addTo(d->categories, category, action);
}

QStringList RibbonCustomizeManager::categories() const
{
    QStringList names;
    for (const auto& category : d->categories)
        names.append(category.name);
    return names;
}

QList<RibbonPage*> RibbonCustomizeManager::pagesByCategory(const QString& category) const
{
    return itemsOf<RibbonPage>(d->categories, category);
}

QList<RibbonGroup*> RibbonCustomizeManager::groupsByCategory(const QString& category) const
{
    return itemsOf<RibbonGroup>(d->categories, category);
}

QList<QAction*> RibbonCustomizeManager::actionsByCategory(const QString& category) const
{
    return itemsOf<QAction>(d->categories, category);
}

void RibbonCustomizeManager::setDefaultState()
{
    d->defaults = d->layoutFromBar();
}

void RibbonCustomizeManager::reset(QToolBar* toolBar)
{
    if (toolBar)
        return; // this kit customises the ribbon only
    // While editing, reset only replaces the pending layout. The bar changes when commit runs.
    if (d->editing)
        d->edit = d->defaults;
    else
        d->apply(d->defaults);
}

void RibbonCustomizeManager::commit()
{
    if (!d->editing)
        return;
    // Re-read after applying, so the edit layout names the pages and groups that apply really
    // created.
    d->apply(d->edit);
    d->edit = d->layoutFromBar();
}

bool RibbonCustomizeManager::isEditMode() const
{
    return d->editing;
}

void RibbonCustomizeManager::setEditMode(bool edit)
{
    if (d->editing == edit)
        return;
    d->editing = edit;
    // Entering edit mode snapshots the bar. Leaving it drops pending edits without applying them.
    d->edit = edit ? d->layoutFromBar() : RibbonLayout();
}

bool RibbonCustomizeManager::saveStateToDevice(QIODevice* device, bool autoFormatting)
{
    QList<detail::StoredPage> pages;
    for (const PageEntry& entry : d->layoutFromBar()) {
        if (entry.contextual)
            continue;
        detail::StoredPage page;
        page.id = entry.id;
        // An empty type marks a built-in page when loading.
        page.type = entry.custom ? detail::customPageType : QString();
        page.title = entry.title;
        page.visible = entry.visible;
        for (const GroupEntry& g : entry.groups) {
            detail::StoredGroup group;
            group.id = g.id;
            group.title = g.title;
            // Only user groups store action ids. Built-in groups keep whatever actions the
            // application gives them.
            if (g.kind != GroupEntry::BuiltIn) {
                group.type = g.kind == GroupEntry::Copy ? detail::copyGroupType : detail::customGroupType;
                for (const auto& action : g.actions)
                    if (action)
                        group.actions.append(d->actionIdOf(action));
            }
            page.groups.append(group);
        }
        pages.append(page);
    }
    return detail::writeRibbonState(device, pages, autoFormatting);
}

bool RibbonCustomizeManager::loadStateFromDevice(QIODevice* device)
{
    const std::optional<QList<detail::StoredPage>> stored = detail::readRibbonState(device);
    if (!stored || !d->bar)
        return false;
    // Ids are assigned in the fixed order, so the stored ids match the ones this window gives out.
    d->assignAll();
    // Resolve everything first: an unknown id leaves the bar untouched.
    RibbonLayout layout;
    // Any unknown built-in id returns false before apply runs. Because of that, a failed load
    // never half-changes the bar.
    for (const detail::StoredPage& sp : *stored) {
        PageEntry entry;
        entry.id = sp.id;
        entry.title = sp.title;
        entry.visible = sp.visible;
        QObject* known = d->byId.value(sp.id);
        if (sp.type == detail::customPageType) {
            entry.custom = true;
            auto* page = qobject_cast<RibbonPage*>(known);
            // A stored custom id that no longer names a custom page leaves the page null, and
            // apply then builds a new one.
            entry.page = page && d->customPages.contains(page) ? page : nullptr;
        } else {
            auto* page = qobject_cast<RibbonPage*>(known);
            // A built-in entry must resolve to a page of the ribbon's own, or the whole load
            // fails.
            if (!page || d->customPages.contains(page))
                return false;
            if (page->contextColor() != ContextColorNone)
                continue; // shown by the application, not by the saved state
            entry.page = page;
        }
        for (const detail::StoredGroup& sg : sp.groups) {
            GroupEntry g;
            g.id = sg.id;
            g.title = sg.title;
            auto* group = qobject_cast<RibbonGroup*>(d->byId.value(sg.id).data());
            if (sg.type.isEmpty()) {
                if (!group || d->kindOf(group) != GroupEntry::BuiltIn)
                    return false;
                g.group = group;
            } else {
                g.kind = sg.type == detail::copyGroupType ? GroupEntry::Copy : GroupEntry::Custom;
                // An existing group of the same kind is reused. Otherwise apply makes one with the
                // stored id.
                if (group && d->kindOf(group) == g.kind)
                    g.group = group;
                for (const QString& actionId : sg.actions) {
                    if (actionId.isEmpty())
                        continue;
                    auto* action = qobject_cast<QAction*>(d->byId.value(actionId).data());
                    if (!action)
                        return false;
                    g.actions.append(action);
                }
            }
            entry.groups.append(g);
        }
        layout.append(entry);
    }
    d->apply(layout);
    // Keeps the pending edit layout in step with what was just loaded.
    if (d->editing)
        d->edit = d->layoutFromBar();
    return true;
}

RibbonPage* RibbonCustomizeManager::createPageInstance()
{
    // Created without a parent; apply inserts the page into the bar.
    return new RibbonPage(static_cast<QWidget*>(nullptr));
}

RibbonGroup* RibbonCustomizeManager::createGroupInstance()
{
    return new RibbonGroup(static_cast<QWidget*>(nullptr));
}

} // namespace Qtitan

/*
 * Edits the ribbon's layout in a customize dialog with two trees: the left lists commands, groups
 * and tabs of a chosen category from the customize manager, and the right shows the ribbon as
 * tabs, groups and commands. Each tree item is tied through hashes to the entry or action it
 * stands for, and from then on the item's text, order and children hold the truth. setupPage fills
 * both trees from the manager; button clicks change only the right tree, and applyChanges turns
 * that tree back into a layout in the manager's edit copy, only while edit mode is on.
 */
#include "qtitan/RibbonBarCustomizePage.h"

#include "RibbonCustomizeManager_p.h"
#include "qtitan/RibbonBar.h"
#include "qtitan/RibbonGroup.h"
#include "qtitan/RibbonPage.h"
#include "ribbonpainter.h"
#include "ribbonrenamedialog.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Qtitan {

namespace {

// A command without an icon keeps the icon's room, so every command's text
// starts at the same place in the lists.
QIcon commandIcon(const QAction* action)
{
    if (!action->icon().isNull())
        return action->icon();
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

} // namespace

// Tree widgets, buttons and the maps from tree items to what they stand for; the maps must lose an
// item's key before the item is deleted.
struct RibbonBarCustomizePage::Private {
    RibbonBarCustomizePage* q = nullptr;
    QPointer<RibbonBar> bar;

    QComboBox* tabs = nullptr;       // which tabs the ribbon tree shows
    QComboBox* categories = nullptr; // which commands the left tree shows
    QTreeWidget* commands = nullptr;
    QTreeWidget* ribbon = nullptr;
    QPushButton* add = nullptr;
    QPushButton* remove = nullptr;
    QPushButton* newTab = nullptr;
    QPushButton* newGroup = nullptr;
    QPushButton* rename = nullptr;
    QPushButton* reset = nullptr;
    QPushButton* up = nullptr;
    QPushButton* down = nullptr;
    // When not empty, these names replace the manager's categories in the drop-down.
    QStringList customCategories;

    // What the items of the two trees stand for.
    QHash<QTreeWidgetItem*, PageEntry> pages;
    QHash<QTreeWidgetItem*, GroupEntry> groups;
    QHash<QTreeWidgetItem*, QPointer<QAction>> actions;
    // Maps for the left tree, which holds only what can be added.
    QHash<QTreeWidgetItem*, QPointer<QAction>> sourceActions;
    QHash<QTreeWidgetItem*, QPointer<RibbonGroup>> sourceGroups;

    RibbonCustomizeManager* manager() const { return bar ? bar->customizeManager() : nullptr; }

    // Falls back to the tooltip when the text, without its mnemonic mark, is empty.
    static QString actionText(const QAction* action)
    {
        const QString text = detail::stripMnemonic(action->text());
        return text.isEmpty() ? action->toolTip() : text;
    }

    // Climbs to the top-level item, which in the right tree is always a tab.
    static QTreeWidgetItem* topOf(QTreeWidgetItem* item)
    {
        while (item && item->parent())
            item = item->parent();
        return item;
    }

    // A group item gives itself and a command item its group; a tab item or null gives null.
    QTreeWidgetItem* groupItemOf(QTreeWidgetItem* item) const
    {
        if (!item)
            return nullptr;
        if (groups.contains(item))
            return item;
        return actions.contains(item) ? item->parent() : nullptr;
    }

    // Copied groups count as custom as well; only built-in groups and null are refused.
    bool isCustomGroup(QTreeWidgetItem* groupItem) const
    {
        return groupItem && groups.value(groupItem).kind != GroupEntry::BuiltIn;
    }

    // Clears an item and all its descendants from the right tree's maps; must run before the item
    // is deleted.
    void forget(QTreeWidgetItem* item)
    {
        for (int i = 0; i < item->childCount(); ++i)
            forget(item->child(i));
        pages.remove(item);
        groups.remove(item);
        actions.remove(item);
    }

    QTreeWidgetItem* actionItem(QAction* action)
    {
        auto* item = new QTreeWidgetItem(QStringList{actionText(action)});
        item->setIcon(0, commandIcon(action));
        actions.insert(item, action);
        return item;
    }

    // Builds a group item with one child per command still alive.
    QTreeWidgetItem* groupItem(const GroupEntry& entry)
    {
        auto* item = new QTreeWidgetItem(QStringList{entry.title});
        for (const auto& action : entry.actions)
            if (action)
                item->addChild(actionItem(action));
        GroupEntry kept = entry;
        kept.actions.clear(); // the children are the truth from now on
        groups.insert(item, kept);
        return item;
    }

    QTreeWidgetItem* pageItem(const PageEntry& entry)
    {
        auto* item = new QTreeWidgetItem(QStringList{entry.title});
        // Contextual tabs are greyed out and cannot be selected; other tabs carry a checkbox for
        // whether they are shown.
        if (entry.contextual) {
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        } else {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, entry.visible ? Qt::Checked : Qt::Unchecked);
        }
        for (const GroupEntry& g : entry.groups)
            item->addChild(groupItem(g));
        PageEntry kept = entry;
        kept.groups.clear();
        pages.insert(item, kept);
        return item;
    }

    void showContextualItems()
    {
        // Contextual tabs appear only when "All Tabs", entry 1, is chosen.
        const bool all = tabs->currentIndex() == 1;
        for (int i = 0; i < ribbon->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = ribbon->topLevelItem(i);
            if (pages.value(item).contextual)
                item->setHidden(!all);
        }
    }

    void fillRibbon(const RibbonLayout& layout)
    {
        // The maps are cleared along with the tree, as its old items are deleted and their keys
        // would point at nothing.
        ribbon->clear();
        pages.clear();
        groups.clear();
        actions.clear();
        for (const PageEntry& entry : layout)
            ribbon->addTopLevelItem(pageItem(entry));
        showContextualItems();
        updateButtons();
    }

    void fillCategories()
    {
        // Blocked so refilling does not run fillCommands for each change; callers run it once
        // afterwards.
        const QSignalBlocker block(categories);
        const QString current = categories->currentText();
        categories->clear();
        const QStringList names = customCategories.isEmpty() && manager() ? manager()->categories() : customCategories;
        categories->addItems(names);
        const int at = int(names.indexOf(current));
        // Keeps the earlier choice when its name is still listed, otherwise the first entry.
        categories->setCurrentIndex(at >= 0 ? at : 0);
    }

    QTreeWidgetItem* sourceGroupItem(RibbonGroup* group)
    {
        auto* item = new QTreeWidgetItem(QStringList{group->title()});
        sourceGroups.insert(item, group);
        const auto list = group->actions();
        // Separators are not listed as commands.
        for (QAction* action : list) {
            if (action->isSeparator())
                continue;
            auto* child = new QTreeWidgetItem(item, QStringList{actionText(action)});
            child->setIcon(0, commandIcon(action));
            sourceActions.insert(child, action);
        }
        return item;
    }

    void fillCommands()
    {
        commands->clear();
        sourceActions.clear();
        sourceGroups.clear();
        RibbonCustomizeManager* m = manager();
        if (!m)
            return;
        const QString category = categories->currentText();
        // Lists the category's tabs first, each with its groups, then loose groups, then loose
        // commands.
        for (RibbonPage* page : m->pagesByCategory(category)) {
            auto* item = new QTreeWidgetItem(commands, QStringList{page->title()});
            item->setFlags(item->flags() & ~Qt::ItemIsSelectable); // whole tabs are not added
            // Groups filed under the tab's title take the place of the tab's own groups when there
            // are any.
            QList<RibbonGroup*> list = m->groupsByCategory(page->title());
            if (list.isEmpty())
                list = page->groups();
            for (RibbonGroup* group : list)
                item->addChild(sourceGroupItem(group));
        }
        for (RibbonGroup* group : m->groupsByCategory(category))
            commands->addTopLevelItem(sourceGroupItem(group));
        for (QAction* action : m->actionsByCategory(category)) {
            auto* item = new QTreeWidgetItem(commands, QStringList{actionText(action)});
            item->setIcon(0, commandIcon(action));
            sourceActions.insert(item, action);
        }
        // A flat list of commands needs no room for branches.
        bool nested = false;
        for (int i = 0; i < commands->topLevelItemCount() && !nested; ++i)
            nested = commands->topLevelItem(i)->childCount() > 0;
        commands->setRootIsDecorated(nested);
        updateButtons();
    }

    void updateButtons()
    {
        QTreeWidgetItem* item = ribbon->currentItem();
        QTreeWidgetItem* top = topOf(item);
        // Nothing under a contextual tab can be changed.
        const bool contextual = top && pages.value(top).contextual;
        add->setEnabled(commands->currentItem() != nullptr);
        bool removable = false;
        if (item && !contextual) {
            // A command can be removed only from a custom group, any group can be removed, and a
            // tab only when it is custom.
            if (actions.contains(item))
                removable = isCustomGroup(item->parent());
            else if (groups.contains(item))
                removable = true;
            else
                removable = pages.value(item).custom;
        }
        remove->setEnabled(removable);
        rename->setEnabled(item && !contextual && !actions.contains(item));
        newGroup->setEnabled(top && !contextual);
        // Position among siblings, which decides whether up and down can move the item.
        const int index = item ? (item->parent() ? item->parent()->indexOfChild(item) : ribbon->indexOfTopLevelItem(item))
                               : -1;
        const int count = item ? (item->parent() ? item->parent()->childCount() : ribbon->topLevelItemCount()) : 0;
        up->setEnabled(item && !contextual && index > 0);
        down->setEnabled(item && !contextual && index >= 0 && index + 1 < count);
    }

    // Refreshes the icons in both trees for commands whose icon changed since the item was made;
    // an action whose icon became null keeps the old one.
    void refreshIcons()
    {
        for (const auto* items : {&actions, &sourceActions})
            for (auto it = items->cbegin(); it != items->cend(); ++it)
                if (it.value() && !it.value()->icon().isNull()
                    && it.value()->icon().cacheKey() != it.key()->icon(0).cacheKey())
                    it.key()->setIcon(0, it.value()->icon());
    }

    void warn()
    {
        QMessageBox box(QMessageBox::Warning, tr("Customize the Ribbon"),
                        tr("Commands can only be added to custom groups. Select a custom group, or make one with "
                           "New Group, and try again."),
                        QMessageBox::Ok, q);
        box.exec();
    }

    static QString tr(const char* text) { return RibbonBarCustomizePage::tr(text); }

    void addClicked()
    {
        QTreeWidgetItem* source = commands->currentItem();
        QTreeWidgetItem* target = ribbon->currentItem();
        if (!source)
            return;
        if (QAction* action = sourceActions.value(source)) {
            QTreeWidgetItem* group = groupItemOf(target);
            // Commands go only into custom groups of tabs that are not contextual.
            if (!isCustomGroup(group) || pages.value(topOf(group)).contextual) {
                warn();
                return;
            }
            // After the selected command, or at the end of the group: with the second of three
            // commands selected, the new one goes at 2.
            const int at = actions.contains(target) ? group->indexOfChild(target) + 1 : group->childCount();
            QTreeWidgetItem* item = actionItem(action);
            group->insertChild(at, item);
            group->setExpanded(true);
            ribbon->setCurrentItem(item);
        } else if (RibbonGroup* group = sourceGroups.value(source)) {
            QTreeWidgetItem* page = topOf(target);
            if (!page || pages.value(page).contextual) {
                warn();
                return;
            }
            GroupEntry copy;
            copy.kind = GroupEntry::Copy;
            copy.title = group->title();
            const auto list = group->actions();
            for (QAction* action : list)
                if (!action->isSeparator())
                    copy.actions.append(action);
            QTreeWidgetItem* current = groupItemOf(target);
            const int at = current ? page->indexOfChild(current) + 1 : page->childCount();
            QTreeWidgetItem* item = groupItem(copy);
            page->insertChild(at, item);
            page->setExpanded(true);
            ribbon->setCurrentItem(item);
        } else {
            warn();
        }
        updateButtons();
    }

    void removeClicked()
    {
        QTreeWidgetItem* item = ribbon->currentItem();
        // The button's state doubles as the rule for what may be removed.
        if (!item || !remove->isEnabled())
            return;
        forget(item);
        delete item;
        updateButtons();
    }

    void newTabClicked()
    {
        QTreeWidgetItem* top = topOf(ribbon->currentItem());
        const int at = top ? ribbon->indexOfTopLevelItem(top) + 1 : ribbon->topLevelItemCount();
        PageEntry page;
        page.custom = true;
        page.title = tr("New Tab");
        QTreeWidgetItem* item = pageItem(page);
        GroupEntry group;
        group.kind = GroupEntry::Custom;
        group.title = tr("New Group");
        QTreeWidgetItem* child = groupItem(group);
        item->addChild(child);
        ribbon->insertTopLevelItem(at, item);
        item->setExpanded(true);
        ribbon->setCurrentItem(child);
        updateButtons();
    }

    void newGroupClicked()
    {
        QTreeWidgetItem* current = ribbon->currentItem();
        QTreeWidgetItem* top = topOf(current);
        if (!top || pages.value(top).contextual)
            return;
        QTreeWidgetItem* after = groupItemOf(current);
        const int at = after ? top->indexOfChild(after) + 1 : top->childCount();
        GroupEntry group;
        group.kind = GroupEntry::Custom;
        group.title = tr("New Group");
        QTreeWidgetItem* item = groupItem(group);
        top->insertChild(at, item);
        top->setExpanded(true);
        ribbon->setCurrentItem(item);
        updateButtons();
    }

    void renameClicked()
    {
        QTreeWidgetItem* item = ribbon->currentItem();
        if (!item || !rename->isEnabled())
            return;
        detail::RibbonRenameDialog dialog(item->text(0), q);
        // An empty name leaves the item as it was.
        if (dialog.exec() == QDialog::Accepted && !dialog.name().isEmpty())
            item->setText(0, dialog.name());
    }

    // Moves the selected item one place within its siblings; moves past either end are ignored.
    void move(int delta)
    {
        QTreeWidgetItem* item = ribbon->currentItem();
        if (!item)
            return;
        QTreeWidgetItem* parent = item->parent();
        const int index = parent ? parent->indexOfChild(item) : ribbon->indexOfTopLevelItem(item);
        const int count = parent ? parent->childCount() : ribbon->topLevelItemCount();
        const int to = index + delta;
        if (to < 0 || to >= count)
            return;
        // Taking an item out collapses it, so its expansion is read first and set back after.
        const bool expanded = item->isExpanded();
        if (parent) {
            parent->takeChild(index);
            parent->insertChild(to, item);
        } else {
            ribbon->takeTopLevelItem(index);
            ribbon->insertTopLevelItem(to, item);
        }
        item->setExpanded(expanded);
        ribbon->setCurrentItem(item);
        updateButtons();
    }

    void resetClicked()
    {
        RibbonCustomizeManager* m = manager();
        if (!m)
            return;
        m->reset();
        RibbonCustomizeManager::Private* md = m->d_func();
        // After the manager's reset, shows its edit copy while editing, otherwise the defaults.
        fillRibbon(md->editing ? md->edit : md->defaults);
    }

    // Rebuilds a layout from the right tree in its current order, with texts, checkboxes and
    // children read back from the items.
    RibbonLayout collect() const
    {
        RibbonLayout layout;
        for (int i = 0; i < ribbon->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = ribbon->topLevelItem(i);
            PageEntry page = pages.value(item);
            page.title = item->text(0);
            // Contextual tabs have no checkbox and keep the visibility they were given.
            if (!page.contextual)
                page.visible = item->checkState(0) == Qt::Checked;
            for (int k = 0; k < item->childCount(); ++k) {
                QTreeWidgetItem* child = item->child(k);
                GroupEntry group = groups.value(child);
                group.title = child->text(0);
                group.actions.clear();
                for (int a = 0; a < child->childCount(); ++a)
                    group.actions.append(actions.value(child->child(a)));
                page.groups.append(group);
            }
            layout.append(page);
        }
        return layout;
    }
};

RibbonBarCustomizePage::RibbonBarCustomizePage(RibbonBar* bar, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    d->q = this;
    d->bar = bar;

    // Widgets of each type are made in a fixed order; code fitting the page
    // to an application finds them by that order.
    auto* heading = new QLabel(tr("Customize the Ribbon."), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* description = new QLabel(tr("Add commands to groups of your own, make tabs and groups, and show or hide tabs."),
                                   this);
    description->setWordWrap(true);
    auto* chooseLabel = new QLabel(tr("Choose commands from:"), this);
    auto* customizeLabel = new QLabel(tr("Customize the Ribbon:"), this);
    auto* customizationsLabel = new QLabel(tr("Customizations:"), this);

    d->tabs = new QComboBox(this);
    d->tabs->addItems({tr("Main Tabs"), tr("All Tabs")});
    d->categories = new QComboBox(this);
    d->categories->view(); // makes the drop-down now, so it can be found and fitted

    d->commands = new QTreeWidget(this);
    d->commands->setHeaderHidden(true);
    d->commands->setRootIsDecorated(true);
    d->ribbon = new QTreeWidget(this);
    d->ribbon->setHeaderHidden(true);

    d->add = new QPushButton(tr("Add >>"), this);
    d->remove = new QPushButton(tr("<< Remove"), this);
    d->newTab = new QPushButton(tr("New Tab"), this);
    d->newGroup = new QPushButton(tr("New Group"), this);
    d->rename = new QPushButton(tr("Rename..."), this);
    d->reset = new QPushButton(tr("Reset"), this);
    d->up = new QPushButton(QString(QChar(0x25B2)), this);
    d->down = new QPushButton(QString(QChar(0x25BC)), this);
    d->up->setToolTip(tr("Move Up"));
    d->down->setToolTip(tr("Move Down"));

    // Names the layouts so they can be found by name as well.
    auto named = [](QLayout* layout, const char* name) {
        layout->setObjectName(QLatin1String(name));
        return layout;
    };
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setObjectName(QStringLiteral("pageLayout"));
    auto* left = static_cast<QVBoxLayout*>(named(new QVBoxLayout, "verticalLayout"));
    left->addWidget(chooseLabel);
    left->addWidget(d->categories);
    left->addWidget(d->commands, 1);
    auto* middle = static_cast<QVBoxLayout*>(named(new QVBoxLayout, "verticalLayout_3"));
    middle->addStretch(1);
    middle->addWidget(d->add);
    middle->addWidget(d->remove);
    middle->addStretch(1);
    auto* tabRow = static_cast<QHBoxLayout*>(named(new QHBoxLayout, "horizontalLayout_3"));
    tabRow->addWidget(d->newTab);
    tabRow->addWidget(d->newGroup);
    tabRow->addWidget(d->rename);
    tabRow->addStretch(1);
    auto* resetRow = static_cast<QHBoxLayout*>(named(new QHBoxLayout, "horizontalLayout_2"));
    resetRow->addWidget(customizationsLabel);
    resetRow->addWidget(d->reset);
    resetRow->addStretch(1);
    auto* right = static_cast<QVBoxLayout*>(named(new QVBoxLayout, "verticalLayout_2"));
    right->addWidget(customizeLabel);
    right->addWidget(d->tabs);
    right->addWidget(d->ribbon, 1);
    right->addLayout(tabRow);
    right->addLayout(resetRow);
    auto* order = static_cast<QVBoxLayout*>(named(new QVBoxLayout, "verticalLayout_4"));
    order->addStretch(1);
    order->addWidget(d->up);
    order->addWidget(d->down);
    order->addStretch(1);
    auto* columns = static_cast<QHBoxLayout*>(named(new QHBoxLayout, "horizontalLayout"));
    columns->addLayout(left, 1);
    columns->addLayout(middle);
    columns->addLayout(right, 1);
    columns->addLayout(order);
    pageLayout->addWidget(heading);
    pageLayout->addWidget(description);
    pageLayout->addLayout(columns, 1);

    connect(d->categories, &QComboBox::currentIndexChanged, this, [this]() { d->fillCommands(); });
    connect(d->tabs, &QComboBox::currentIndexChanged, this, [this]() { d->showContextualItems(); });
    connect(d->commands, &QTreeWidget::currentItemChanged, this, [this]() { d->updateButtons(); });
    connect(d->ribbon, &QTreeWidget::currentItemChanged, this, [this]() { d->updateButtons(); });
    connect(d->commands, &QTreeWidget::itemDoubleClicked, this, [this]() { d->addClicked(); });
    connect(d->add, &QPushButton::clicked, this, [this]() { d->addClicked(); });
    connect(d->remove, &QPushButton::clicked, this, [this]() { d->removeClicked(); });
    connect(d->newTab, &QPushButton::clicked, this, [this]() { d->newTabClicked(); });
    connect(d->newGroup, &QPushButton::clicked, this, [this]() { d->newGroupClicked(); });
    connect(d->rename, &QPushButton::clicked, this, [this]() { d->renameClicked(); });
    connect(d->reset, &QPushButton::clicked, this, [this]() { d->resetClicked(); });
    connect(d->up, &QPushButton::clicked, this, [this]() { d->move(-1); });
    connect(d->down, &QPushButton::clicked, this, [this]() { d->move(1); });
    d->updateButtons();
}

RibbonBarCustomizePage::~RibbonBarCustomizePage() = default;

RibbonBar* RibbonBarCustomizePage::ribbonBar() const
{
    return d->bar;
}

// A name already added is ignored; otherwise both the drop-down and the command tree are refilled.
void RibbonBarCustomizePage::addCustomCategory(const QString& category)
{
    if (d->customCategories.contains(category))
        return;
    d->customCategories.append(category);
    d->fillCategories();
    d->fillCommands();
}

// The right tree shows the edit copy while editing, otherwise the layout read from the bar as it
// stands.
void RibbonBarCustomizePage::setupPage()
{
    d->fillCategories();
    d->fillCommands();
    RibbonCustomizeManager* m = d->manager();
    if (!m)
        return;
    RibbonCustomizeManager::Private* md = m->d_func();
    d->fillRibbon(md->editing ? md->edit : md->layoutFromBar());
}

void RibbonBarCustomizePage::updateIcons()
{
    d->refreshIcons();
}

// Writes the tree into the manager's edit copy only in edit mode; the bar itself is not changed
// here.
void RibbonBarCustomizePage::applyChanges()
{
    RibbonCustomizeManager* m = d->manager();
    if (!m || !m->isEditMode())
        return;
    m->d_func()->edit = d->collect();
}

} // namespace Qtitan

// The customise manager's insides, shared with the customise page, which
// edits the manager's edit copy of the layout.
#pragma once

#include "qtitan/RibbonCustomizeManager.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>

class QMenu;
class QWidget;

namespace Qtitan {

// One group of a layout. Custom and copied groups list their actions; a
// group of the ribbon's own keeps the actions it has.
struct GroupEntry {
    enum Kind { BuiltIn, Custom, Copy };
    Kind kind = BuiltIn;
    QString id;        // empty for a custom or copied group not made yet
    QString title;
    QPointer<RibbonGroup> group; // null for a group not made yet
    QList<QPointer<QAction>> actions;
};

struct PageEntry {
    bool custom = false;
    bool contextual = false; // shown by the application, never customised
    bool visible = true;
    QString id;
    QString title;
    QPointer<RibbonPage> page; // null for a page not made yet
    QList<GroupEntry> groups;
};

using RibbonLayout = QList<PageEntry>;

struct RibbonCustomizeManager::Private {
    RibbonCustomizeManager* q = nullptr;
    QPointer<RibbonBar> bar;

    mutable QHash<const QObject*, QString> ids;      // object -> id
    mutable QHash<QString, QPointer<QObject>> byId;  // id -> object
    QHash<const RibbonGroup*, GroupEntry::Kind> groupKinds;
    QSet<const RibbonPage*> customPages;
    int customCounter = 0;

    struct Category {
        QString name;
        QList<QPointer<QObject>> items;
    };
    QList<Category> categories;

    RibbonLayout defaults;
    RibbonLayout edit;
    bool editing = false;
    QPointer<QWidget> storage; // pages and groups taken off the ribbon, kept for a reset

    QString assign(const QObject* object, const QString& base) const;
    QString pageIdOf(const RibbonPage* page) const;
    QString groupIdOf(const RibbonGroup* group) const;
    QString actionIdOf(const QAction* action) const;
    QString newCustomId(const QString& prefix);
    void assignAll() const;
    void assignMenu(const QMenu* menu, const QString& context) const;
    QWidget* storageWidget();

    RibbonLayout layoutFromBar() const;
    void apply(const RibbonLayout& layout);
    GroupEntry::Kind kindOf(const RibbonGroup* group) const;
    void park(RibbonGroup* group);
    void park(RibbonPage* page);
    RibbonPage* makePage(const QString& id);
    RibbonGroup* makeGroup(GroupEntry::Kind kind, const QString& id);
    static void setGroupActions(RibbonGroup* group, const QList<QPointer<QAction>>& actions);
};

} // namespace Qtitan

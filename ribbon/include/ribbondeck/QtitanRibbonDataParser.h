// Builds the widgets of one ribbon bar from the bundle's descriptions: pages,
// groups, buttons with their menus, menu entries and submenus, separators and
// column breaks. Every control carries its identity as dynamic properties
// (CRibbonControlHelper::propertyKey...) and is connected to the command
// bridge. The bridge also uses it to add entries when it refills a dynamic
// menu.
//
// One parser per ribbon bar, owned by its command bridge. No state besides
// the two references: descriptions are read, turned into widgets and dropped.
// Thread: main thread only.
#pragma once

#include "ribbondeck_export.h"

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QVariantMap>

class CRibbonControlHelper;
class QAction;
class QMenu;
class QWidget;
class QtitanRibbonViewController;

namespace Qtitan {
class OfficePopupMenu;
class RibbonGalleryGroup;
class RibbonGroup;
class RibbonPage;
}

namespace Quillmap {
class CContextualIndexViewPageHelper;
}

class RIBBONDECK_EXPORT QtitanRibbonDataParser {
public:
    QtitanRibbonDataParser(QtitanRibbonViewController* viewController, CRibbonControlHelper* controlHelper);
    ~QtitanRibbonDataParser();
    QtitanRibbonDataParser(const QtitanRibbonDataParser&) = delete;
    QtitanRibbonDataParser& operator=(const QtitanRibbonDataParser&) = delete;

    QtitanRibbonViewController* viewController() const;
    void setViewController(QtitanRibbonViewController* viewController);

    // Builds every page named by the root description, in order.
    void fillToolbarWithData();
    void fillPageWithData(const QVariantMap& page, bool customize);
    Qtitan::RibbonPage* createPageWithData(const QVariantMap& page);
    void fillGroupWithData(const QVariantMap& group, Qtitan::RibbonPage* page, bool customize);
    void fillGroup(Qtitan::RibbonGroup* group, const QVariantMap& item, Quillmap::CContextualIndexViewPageHelper* helper,
                   bool customize);

    // A ribbon button for a group item.
    void addActionsToGroup(Qtitan::RibbonGroup* group, const QVariantMap& item);
    // The menu of a group item; null when it has none (or it is skipped).
    QMenu* getMenuWithData(const QVariantMap& item);
    // One action entry into a ribbon group (menu as its drop-down) or into a
    // menu; null when nothing usable was added (skipped entries, submenus).
    QAction* addActionToWidget(QWidget* widget, const QVariantMap& entry, QMenu* menu);
    QAction* addActionToMenuItem(const QString& identifier, const QIcon& icon, const QString& title, QMenu* menu);
    void addControlWithData(const QVariantMap& item, Qtitan::RibbonGroup* group);
    void addControlsToGroup(Qtitan::RibbonGroup* group, const QVariantMap& item,
                            Quillmap::CContextualIndexViewPageHelper* helper);
    // A gallery inside a drop-down menu, from a "GALLERY_POPUP" entry.
    void addGalleryPopupToMenu(Qtitan::OfficePopupMenu* menu, const QVariantMap& entry);
    // A heading and the items of one gallery group description; a "count"
    // beyond the entries of "menu" reads only the entries there are.
    void addActionToGallery(Qtitan::RibbonGalleryGroup* group, const QVariantMap& groupEntry);
    // A gallery in the ribbon with a larger drop-down version.
    void fillGalleryWithData(const QVariantMap& item, Qtitan::RibbonGroup* group);

    // The fixed skip lists.
    bool ignoreGroup(const QString& identifier) const;
    bool ignoreGroupItem(const QString& identifier) const;
    bool ignoreGroupItemMenu(const QString& identifier) const;
    bool ignoreMenuItem(const QString& identifier) const;

private:
    CRibbonControlHelper* m_ribbonControlHelper = nullptr;
    QPointer<QtitanRibbonViewController> m_viewController;
};

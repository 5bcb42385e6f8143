// Turns the host's marker groups into the menu-item and gallery-group
// dictionaries of the description format, for the text-marker, priority,
// progress and icon-marker menus.
//
// A host group has exactly four keys: "groupName", "tag", "action" and
// "groupItems" (markers with "iconPath", "markerId", "markerName", "state").
// Thread: main thread. No state.
#pragma once

#include "ribbondeck_export.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace Quillmap {

class RIBBONDECK_EXPORT CQuillmapDataConverter {
public:
    // The items of a dynamic marker menu, by the menu's identifier.
    static QVariantList menuItems(const QString& identifier, const QVariantList& groups);
    static QVariantList menuItemsForTaskPrioritiesRibbonButton(const QVariantMap& group);
    static QVariantList menuItemsForTaskPercentagesRibbonButton(const QVariantMap& group);
    // One gallery group of 16 x 16 ICO images.
    static QVariantMap menuItemsForIconRibbonButton(const QVariantMap& group);
    // Empty when the host group does not have exactly four keys.
    static QVariantMap convertMarkersData(const QVariantMap& group);
};

} // namespace Quillmap

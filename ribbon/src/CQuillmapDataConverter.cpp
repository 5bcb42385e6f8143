/*
 * Turns the host's marker group dictionaries into the ribbon's menu and gallery descriptions.
 * convertMarkersData() maps each marker to an entry keyed by the description vocabulary and
 * numbered by position. The priority and progress converters keep only entries whose marker id
 * passes a range test, and menuItems() chooses a converter by button identifier.
 */
#include "CQuillmapDataConverter.h"

#include "ribbondeck/RibbonDataVocabulary.h"

#include <functional>

namespace Quillmap {

namespace {

const QString kGroupName = QStringLiteral("groupName");
const QString kTag = QStringLiteral("tag");
const QString kAction = QStringLiteral("action");
const QString kGroupItems = QStringLiteral("groupItems");
const QString kIconPath = QStringLiteral("iconPath");
const QString kMarkerId = QStringLiteral("markerId");
const QString kMarkerName = QStringLiteral("markerName");
const QString kState = QStringLiteral("state");

// A missing key stays missing instead of becoming a null value.
void copyIfPresent(const QVariantMap& from, const QString& fromKey, QVariantMap& to, const QString& toKey)
{
    const auto it = from.constFind(fromKey);
    if (it != from.constEnd())
        to.insert(toKey, *it);
}

// Converts the group, then keeps the menu entries whose marker id passes accept; an entry without
// an id is tested as 0.
QVariantList filtered(const QVariantMap& group, const std::function<bool(qlonglong)>& accept)
{
    QVariantList result;
    for (const QVariant& item : CQuillmapDataConverter::convertMarkersData(group).value(menuKey).toList()) {
        if (accept(item.toMap().value(markerIdKey).toLongLong()))
            result << item;
    }
    return result;
}

// The last usable group decides; nothing when none has a key.
QVariantList convertTaskGroups(const QVariantList& groups, QVariantList (*convert)(const QVariantMap&))
{
    QVariantList result;
    // Empty maps are skipped, but a non-empty group that converts to nothing still replaces an
    // earlier result.
    for (const QVariant& group : groups) {
        const QVariantMap map = group.toMap();
        if (!map.isEmpty())
            result = convert(map);
    }
    return result;
}

} // namespace

QVariantList CQuillmapDataConverter::menuItems(const QString& identifier, const QVariantList& groups)
{
    // Text marker groups go back unchanged; any unknown identifier gives an empty list.
    if (identifier == QLatin1String(ID_RIBBON_BUTTON_TEXT_MARKERS_CVALUE))
        return groups;
    if (identifier == QLatin1String(ID_RIBBON_GROUP_ITEM_PRIORITY_CVALUE))
        return convertTaskGroups(groups, &menuItemsForTaskPrioritiesRibbonButton);
    if (identifier == QLatin1String(ID_RIBBON_GROUP_ITEM_PROGRESS_CVALUE))
        return convertTaskGroups(groups, &menuItemsForTaskPercentagesRibbonButton);
    return {};
}

QVariantList CQuillmapDataConverter::menuItemsForTaskPrioritiesRibbonButton(const QVariantMap& group)
{
    // Ids 1 to 5 are kept; from ids 0 to 9 this leaves 1, 2, 3, 4 and 5.
    return filtered(group, [](qlonglong id) { return id >= 1 && id <= 5; });
}

QVariantList CQuillmapDataConverter::menuItemsForTaskPercentagesRibbonButton(const QVariantMap& group)
{
    // Only the even ids 0, 2, 4, 6 and 8 pass, which gives five entries at most.
    return filtered(group, [](qlonglong id) { return id >= 0 && id <= 8 && id % 2 == 0; });
}

QVariantMap CQuillmapDataConverter::menuItemsForIconRibbonButton(const QVariantMap& group)
{
    QVariantMap converted = convertMarkersData(group);
    // The type and any caption are added even when the conversion returned an empty map.
    copyIfPresent(group, kGroupName, converted, captionKey);
    converted.insert(typeKey, GALLERY_GROUP_VALUE);
    return converted;
}

QVariantMap CQuillmapDataConverter::convertMarkersData(const QVariantMap& group)
{
    QVariantMap converted;
    // Only a group with exactly four keys is converted; any other size yields an empty map and so
    // no entries.
    if (group.size() != 4)
        return converted;
    const QVariantList markers = group.value(kGroupItems).toList();
    copyIfPresent(group, kTag, converted, tagKey);
    // The count is the number of markers, stored as an unsigned 64-bit number.
    converted.insert(countKey, qulonglong(markers.size()));
    converted.insert(widthKey, 16);
    converted.insert(heightKey, 16);
    converted.insert(imageTypeKey, ICO_VALUE);
    QVariantList items;
    for (int i = 0; i < markers.size(); ++i) {
        const QVariantMap marker = markers.at(i).toMap();
        QVariantMap item;
        copyIfPresent(marker, kIconPath, item, imagePathKey);
        copyIfPresent(marker, kMarkerId, item, markerIdKey);
        copyIfPresent(marker, kMarkerName, item, titleKey);
        // Every entry carries the group's action.
        copyIfPresent(group, kAction, item, actionKey);
        // The tag is the marker's position, so the third marker gets tag 2.
        item.insert(tagKey, i);
        copyIfPresent(marker, kState, item, stateMenuItemKey);
        items << item;
    }
    converted.insert(menuKey, items);
    return converted;
}

} // namespace Quillmap

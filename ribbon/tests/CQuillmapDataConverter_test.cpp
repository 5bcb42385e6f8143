/*
 * Tests the static conversions that turn the host's marker groups into ribbon data. A group map
 * with a name, a tag, an action and a list of marker maps becomes either a filtered list of menu
 * items or a gallery group of 16-pixel ico images with those items as its menu. group() builds
 * such a group from marker ids, and field() reads one integer key from each converted item. The
 * last test checks the converter against the sample host data exactly, key by key.
 */
#include <gtest/gtest.h>

#include "CQuillmapDataConverter.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <cocoa/propertylist.h>

namespace {

using Quillmap::CQuillmapDataConverter;

// Marker n gets the icon "/m/n.ico" and the name "Mn"; only marker 3 has state 1.
QVariantMap group(const QList<int>& ids)
{
    QVariantList markers;
    for (int id : ids)
        markers << QVariantMap{{"iconPath", QString("/m/%1.ico").arg(id)}, {"markerId", id},
                               {"markerName", QString("M%1").arg(id)}, {"state", id == 3 ? 1 : 0}};
    return {{"groupName", "Priorities"}, {"tag", 9}, {"action", "setMarker:"}, {"groupItems", markers}};
}

QList<int> field(const QVariantList& items, const QString& key)
{
    QList<int> values;
    for (const QVariant& item : items)
        values << item.toMap().value(key).toInt();
    return values;
}

TEST(CQuillmapDataConverter, PrioritiesKeepIdsOneToFiveWithTheirPositionsAsTags)
{
    // Of ids 0, 1, 3, 5 and 6 only 1, 3 and 5 are kept, and they are tagged 1, 2 and 3 in that
    // order.
    const QVariantList items = CQuillmapDataConverter::menuItems(ID_RIBBON_GROUP_ITEM_PRIORITY_CVALUE, {group({0, 1, 3, 5, 6})});
    EXPECT_EQ(field(items, markerIdKey), (QList<int>{1, 3, 5}));
    EXPECT_EQ(field(items, tagKey), (QList<int>{1, 2, 3}));
    // Item 1 is marker 3: its title, image path and state come from the marker, and its action
    // comes from the group.
    const QVariantMap second = items.value(1).toMap();
    EXPECT_EQ(second.value(titleKey).toString(), "M3");
    EXPECT_EQ(second.value(actionKey).toString(), "setMarker:");
    EXPECT_EQ(second.value(imagePathKey).toString(), "/m/3.ico");
    EXPECT_EQ(second.value(stateMenuItemKey).toInt(), 1);
}

TEST(CQuillmapDataConverter, ProgressKeepsEvenIdsUpToEight)
{
    const QVariantList items =
        CQuillmapDataConverter::menuItems(ID_RIBBON_GROUP_ITEM_PROGRESS_CVALUE, {group({0, 1, 2, 3, 4, 5, 6, 7, 8, 9})});
    EXPECT_EQ(field(items, markerIdKey), (QList<int>{0, 2, 4, 6, 8}));
}

TEST(CQuillmapDataConverter, TextMarkersPassUnchangedAndBrokenGroupsGiveNothing)
{
    const QVariantList textMarkers{QVariantMap{{titleKey, "x"}}};
    EXPECT_EQ(CQuillmapDataConverter::menuItems(ID_RIBBON_BUTTON_TEXT_MARKERS_CVALUE, textMarkers), textMarkers);
    // Text markers come back as they were given; an unknown id gives nothing.
    EXPECT_TRUE(CQuillmapDataConverter::menuItems("ID_OTHER", textMarkers).isEmpty());
    QVariantMap fifth = group({1});
    // A fifth key in the group makes the whole conversion empty, and so does an empty group map.
    fifth.insert("extra", 1);
    EXPECT_TRUE(CQuillmapDataConverter::convertMarkersData(fifth).isEmpty());
    EXPECT_TRUE(CQuillmapDataConverter::menuItems(ID_RIBBON_GROUP_ITEM_PRIORITY_CVALUE, {fifth}).isEmpty());
    EXPECT_TRUE(CQuillmapDataConverter::menuItems(ID_RIBBON_GROUP_ITEM_PRIORITY_CVALUE, {QVariantMap()}).isEmpty());
}

TEST(CQuillmapDataConverter, IconGroupIsAGalleryGroupOfSixteenPixelIcoImages)
{
    const QVariantMap icon = CQuillmapDataConverter::menuItemsForIconRibbonButton(group({1, 2}));
    EXPECT_EQ(icon.value(typeKey).toString(), GALLERY_GROUP_VALUE);
    EXPECT_EQ(icon.value(captionKey).toString(), "Priorities");
    EXPECT_EQ(icon.value(countKey).toInt(), 2);
    EXPECT_EQ(icon.value(widthKey).toInt(), 16);
    EXPECT_EQ(icon.value(heightKey).toInt(), 16);
    EXPECT_EQ(icon.value(imageTypeKey).toString(), ICO_VALUE);
    EXPECT_EQ(icon.value(tagKey).toInt(), 9);
    EXPECT_EQ(icon.value(menuKey).toList().size(), 2);
}

} // namespace

namespace {

// The sample host's progress group, converted exactly.
TEST(CQuillmapDataConverter, SampleProgressGroupConvertsExactly)
{
    const QVariantMap data =
        cocoa::PropertyList::readFile(QStringLiteral(QUILLMAP_SOURCE_DIR "/resources/sample/host-data.plist")).toMap();
    const QVariantMap progress = data.value("menus").toMap().value("taskProgress").toList().value(0).toMap();
    // The sample group must have exactly the four keys that a group carries.
    ASSERT_EQ(progress.size(), 4);

    QVariantList items;
    const QStringList names{"0% Done", "25% Done", "50% Done", "75% Done", "100% Done"};
    const QStringList icons{"progress0", "progress25", "progress50", "progress75", "progress100"};
    // Item i has markerId 2*i and tag i, so "50% Done" has markerId 4 and tag 2; its image path
    // ends in .png although the group's image type is ico.
    for (int i = 0; i < 5; ++i)
        items << QVariantMap{{"imagePath", "markers/" + icons[i] + ".png"}, {"markerId", 2 * i}, {"title", names[i]},
                             {"action", "setProgress:"}, {"tag", i}, {"stateMenuItem", 0}};
    const QVariantMap expected{{"tag", 200}, {"count", qulonglong(5)}, {"width", 16}, {"height", 16},
                               {"imageType", "ico"}, {"menu", items}};
    const QVariantMap converted = CQuillmapDataConverter::convertMarkersData(progress);
    // Keys are compared first so that a missing or extra key fails plainly, then each value is
    // checked with its key in the failure message.
    EXPECT_EQ(converted.keys(), expected.keys());
    for (const QString& key : expected.keys())
        EXPECT_EQ(converted.value(key), expected.value(key)) << key.toStdString();

    // The gallery form is the converted map plus a caption and the GALLERY_GROUP type.
    QVariantMap gallery = expected;
    gallery.insert("caption", "Progress");
    gallery.insert("type", "GALLERY_GROUP");
    EXPECT_EQ(CQuillmapDataConverter::menuItemsForIconRibbonButton(progress), gallery);
    EXPECT_EQ(CQuillmapDataConverter::menuItems(ID_RIBBON_GROUP_ITEM_PROGRESS_CVALUE, {progress}), items);
}

} // namespace

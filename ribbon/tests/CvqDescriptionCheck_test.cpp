/*
 * Checks CvqDescriptionCheck, which walks a ribbon description read from a property list, removes
 * values or elements it cannot use, and logs one warning per removal naming the quoted source and
 * the key path. checkedDescription takes a whole page and a file name; checkedEntries takes a list
 * of entries and a name such as "menuBlock(share:)". Small helpers build pages, gallery groups and
 * nested submenus, and WarningCapture collects the log lines for matching. Further tests run the
 * check over every shipped plist, and build a whole ribbon through FixtureWindow from a
 * deliberately broken bundle to show that the rest is still built.
 */
#include <gtest/gtest.h>

#include "CvqDescriptionCheck.h"

#include "fixtureribbon.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/QtitanRibbonDataParser.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <cocoa/propertylist.h>

#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QDir>
#include <QMenu>

#include <climits>

namespace {

using Quillmap::CvqDescriptionCheck;
using ribbontest::WarningCapture;

// Builds a GALLERY_GROUP whose menu has one entry; callers break it by removing "menu" or by
// replacing "type".
QVariantMap galleryGroup(int count = 1)
{
    return QVariantMap{{"type", "GALLERY_GROUP"}, {"count", count},
                       {"menu", QVariantList{QVariantMap{{"action", "pick:"}, {"tag", 1}}}}};
}

// A page with one group holding item.
QVariantMap pageWith(const QVariantMap& item)
{
    // Because the item is the only group item of the only group, every key path in a warning
    // begins "Groups[0].GroupItems[0]".
    return QVariantMap{{"identifier", "ID_PAGE"},
                       {"Groups", QVariantList{QVariantMap{{"identifier", "ID_GROUP"}, {"GroupItems", QVariantList{item}}}}}};
}

QVariantMap nested(int levels)
{
    // The loop wraps the leaf `levels` times: nested(0) is the bare leaf, and nested(2) is sub →
    // sub → leaf, three maps deep.
    QVariantMap entry{{"title", "leaf"}};
    for (int i = 0; i < levels; ++i)
        entry = QVariantMap{{"title", "sub"}, {"menu", QVariantList{entry}}};
    return entry;
}

TEST(DescriptionCheck, BrokenElementsAreDroppedWithOneLineNamingFileAndKey)
{
    // An empty `expected` means the item itself is not compared, except for the CONTROL row, whose
    // item must be gone entirely.
    struct Row {
        const char* name;
        QVariantMap item;       // the group item of a page
        const char* keyPath;    // what the warning names
        QVariantMap expected;   // the item after the check
    };
    const QVariantMap popupBase{{"type", "GALLERY_POPUP"}, {"identifier", "ID_G"}};
    // Wraps the given gallery groups in a GALLERY_POPUP entry inside a menu item's menu, so
    // warnings name "...menu[0].galleryPopup[i]...".
    auto popup = [&popupBase](const QVariantList& groups) {
        QVariantMap entry = popupBase;
        entry.insert("galleryPopup", groups);
        return QVariantMap{{"identifier", "ID_B"}, {"menu", QVariantList{entry}}};
    };
    // This group claims three items but has no menu to hold them.
    QVariantMap noMenu = galleryGroup(3);
    noMenu.remove("menu");
    QVariantMap unknownType = galleryGroup();
    unknownType.insert("type", "GALLERY_SOMETHING");
    // For a bad value, only its key is removed and the rest of the item stays. A faulty gallery
    // group is cut from its popup list. A CONTROL that is not the font control loses the whole
    // item.
    const Row rows[] = {
        {"item width that overflows int",
         {{"type", "GALLERY"}, {"galleryItemWidth", qlonglong(INT_MAX)}, {"galleryItemHeight", 40}},
         "Groups[0].GroupItems[0].galleryItemWidth",
         {{"type", "GALLERY"}, {"galleryItemHeight", 40}}},
        {"negative menu width", {{"title", "a"}, {"menuWidth", -5}, {"menu", QVariantList{}}},
         "Groups[0].GroupItems[0].menuWidth", {{"title", "a"}, {"menu", QVariantList{}}}},
        {"tag beyond every integer", {{"title", "a"}, {"tag", 1e300}}, "Groups[0].GroupItems[0].tag", {{"title", "a"}}},
        {"tag that is no number", {{"title", "a"}, {"tag", "seven"}}, "Groups[0].GroupItems[0].tag", {{"title", "a"}}},
        {"represented object of another kind", {{"title", "a"}, {"representedObject", true}},
         "Groups[0].GroupItems[0].representedObject", {{"title", "a"}}},
        {"gallery group with items but no menu", popup({noMenu, galleryGroup()}),
         "Groups[0].GroupItems[0].menu[0].galleryPopup[0].menu", popup({galleryGroup()})},
        {"gallery group of an unknown type", popup({galleryGroup(), unknownType}),
         "Groups[0].GroupItems[0].menu[0].galleryPopup[1].type", popup({galleryGroup()})},
        {"control that is not the font control", {{"type", "CONTROL"}, {"identifier", "ID_OTHER"}},
         "Groups[0].GroupItems[0].identifier", {}},
        {"submenus nested without end", nested(CvqDescriptionCheck::kMaxDepth),
         "Groups[0].GroupItems[0]" /* somewhere below */, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WarningCapture warnings;
        // "Page.plist" is the source name the warning must show in quotes.
        const QVariantMap page = CvqDescriptionCheck::checkedDescription(pageWith(row.item), "Page.plist");
        // Exactly one warning per row, even where a whole chain of nested submenus is dropped.
        ASSERT_EQ(warnings.lines().size(), 1) << warnings.lines().join("\n").toStdString();
        // The quoted file name and the key path must appear together on the same line.
        EXPECT_TRUE(warnings.matching({"\"Page.plist\"", row.keyPath}).size() == 1)
            << warnings.lines().first().toStdString();
        const QVariantList items = page.value("Groups").toList().value(0).toMap().value("GroupItems").toList();
        // The nested-depth row has no type and an empty `expected`, so for it only the warning is
        // checked.
        if (row.expected.isEmpty() && row.item.value("type") == "CONTROL") {
            EXPECT_TRUE(items.isEmpty());
        } else if (!row.expected.isEmpty()) {
            ASSERT_EQ(items.size(), 1);
            EXPECT_EQ(items.first().toMap(), row.expected);
        }
    }
}

TEST(DescriptionCheck, SoundValuesPassUnchanged)
{
    // Values at the edge of what is accepted: width exactly kMaxPixels, height as a numeric
    // string, a tag of INT_MIN, a null represented object, a group with count 0, and menus nested
    // nine deep.
    const QVariantMap item{{"type", "GALLERY"},
                           {"galleryItemWidth", CvqDescriptionCheck::kMaxPixels},
                           {"galleryItemHeight", "32"},
                           {"width", 7.0},
                           {"tag", qlonglong(INT_MIN)},
                           {"checkable", true},
                           {"representedObject", QVariant::fromValue(nullptr)},
                           {"GalleryItems", QVariantList{galleryGroup(0), QVariantMap{{"type", "SEPARATOR"}}}},
                           {"menu", QVariantList{nested(9)}}}; // 24 levels down from the page
    WarningCapture warnings;
    // The output must equal the input exactly, both as a page and as the entry list of a host's
    // menu block.
    EXPECT_EQ(CvqDescriptionCheck::checkedDescription(pageWith(item), "Page.plist"), pageWith(item));
    EXPECT_EQ(CvqDescriptionCheck::checkedEntries(QVariantList{item}, "menuBlock(x:)"), QVariantList{item});
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join("\n").toStdString();
}

TEST(DescriptionCheck, EveryDescriptionOfTheRealBundleIsSound)
{
    // QUILLMAP_SOURCE_DIR is set at build time, so the test reads the plist files that ship with
    // the ribbon.
    const QDir resources(QStringLiteral(QUILLMAP_SOURCE_DIR "/resources/com.tarnwick.quillmap.RibbonDeck/Resources"));
    const QStringList files = resources.entryList({"*.plist"}, QDir::Files);
    // Requiring at least ten files stops an empty or moved folder from passing with no warnings.
    ASSERT_GE(files.size(), 10);
    WarningCapture warnings;
    for (const QString& file : files)
        CvqDescriptionCheck::checkedDescription(cocoa::PropertyList::readFile(resources.filePath(file)), file);
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join("\n").toStdString();
}

// The same faults in a whole ribbon: each is reported and skipped, the rest of
// the ribbon is built (a debug build used to stop at the first assertion).
void describeBrokenRibbon(ribbontest::FixtureBundle& bundle)
{
    QVariantMap noMenu = galleryGroup(2);
    noMenu.remove("menu");
    const QVariantMap popupEntry{{"type", "GALLERY_POPUP"}, {"identifier", "ID_G"},
                                 {"galleryPopup", QVariantList{noMenu, galleryGroup()}}};
    // The order matters for the expected warnings: index 1 is the sprites gallery, 2 the wrong
    // control, 3 the bad represented object, and 5 must still be built after them.
    const QVariantList items{
        QVariantMap{{"identifier", "ID_COLOURS"}, {"title", "Colours"}, {"menu", QVariantList{popupEntry}}},
        QVariantMap{{"type", "GALLERY"}, {"identifier", "ID_SPRITES"}, {"galleryItemWidth", qlonglong(INT_MAX)},
                    {"galleryItemHeight", 32},
                    {"GalleryItems", QVariantList{QVariantMap{{"type", "GALLERY_GROUP_MAP"}, {"count", 2},
                                                              {"menu", QVariantList{QVariantMap{}, QVariantMap{}}}}}}},
        QVariantMap{{"type", "CONTROL"}, {"identifier", "ID_NOT_THE_FONT"}, {"title", "Font"}},
        QVariantMap{{"identifier", "ID_OBJECT"}, {"title", "Object"}, {"action", "obj:"}, {"representedObject", 2.5}},
        QVariantMap{{"identifier", "ID_RIBBON_SHARE_MENU"}, {"title", "Share"}, {"type", "DYNAMIC_MENU"}, {"menuAction", "share:"},
                    {"menu", QVariantList{QVariantMap{{"title", "Start"}, {"type", "DYNAMIC_MENU_ITEM_START"}},
                                          QVariantMap{{"title", "End"}, {"type", "DYNAMIC_MENU_ITEM_END"}}}}},
        QVariantMap{{"identifier", "ID_LAST"}, {"title", "Last"}, {"action", "last:"}},
    };
    // The root names "Missing", which has no file, and a menu item height that is unusable.
    bundle.addPlist("QtitanRibbonToolbarConfig",
                    QVariantMap{{"Pages", QVariantList{"Broken", "Missing"}}, {"menuItemHeight", 1e12}});
    bundle.addPlist("Broken", QVariantMap{{"identifier", "ID_PAGE"}, {"title", "Broken"},
                                          {"Groups", QVariantList{QVariantMap{{"identifier", "ID_GROUP"},
                                                                              {"GroupItems", items}}}}});
}

TEST(DescriptionCheck, RibbonFromBrokenDescriptionsIsBuiltWithoutTheBrokenParts)
{
    WarningCapture warnings;
    // FixtureWindow calls describeBrokenRibbon to fill its bundle before building the ribbon.
    ribbontest::FixtureWindow fixture(describeBrokenRibbon);
    Quillmap::CvqRibbonBar* bar = fixture.controller->ribbonBar();
    ASSERT_TRUE(bar);
    // Only "Broken" yields a page; "Missing" adds none.
    ASSERT_EQ(bar->pageCount(), 1);
    Qtitan::RibbonGroup* group = bar->page(0)->group(0);
    ASSERT_TRUE(group);
    EXPECT_TRUE(ribbontest::actionById(group, "ID_LAST")) << "the items after the broken ones are built";
    QAction* object = ribbontest::actionById(group, "ID_OBJECT");
    ASSERT_TRUE(object);
    // The represented object 2.5 was dropped, so the action carries no such property.
    EXPECT_FALSE(object->property(CRibbonControlHelper::propertyKeyRepresentedObject).isValid());
    EXPECT_EQ(s_menuItemHeight, 0) << "an unusable height reads as absent";

    // Each pair must appear at least once rather than exactly once, because the root is read
    // twice.
    for (const QStringList& expected : {QStringList{"\"QtitanRibbonToolbarConfig.plist\"", "menuItemHeight"},
                                        QStringList{"\"Broken.plist\"", "galleryPopup[0].menu"},
                                        QStringList{"\"Broken.plist\"", "GroupItems[1].galleryItemWidth"},
                                        QStringList{"\"Broken.plist\"", "GroupItems[2].identifier"},
                                        QStringList{"\"Broken.plist\"", "GroupItems[3].representedObject"},
                                        QStringList{"\"Missing.plist\"", "not found"}})
        // The root is read twice (pages, customise categories): once per read.
        EXPECT_FALSE(warnings.matching(expected).isEmpty()) << expected.join(" ").toStdString() << "\n"
                                                            << warnings.lines().join("\n").toStdString();

    // The host's answer for a dynamic menu is checked the same way.
    fixture.host->menus["share:"] = QVariantList{QVariantMap{{"title", "Kept"}, {"action", "k:"}, {"representedObject", true}},
                                                 QVariantMap{{"title", "Too"}, {"action", "t:"}, {"tag", 1e100}}};
    // The host's answer for "share:" is set before the menu asks for it.
    QMenu* share = ribbontest::actionById(group, "ID_RIBBON_SHARE_MENU")->menu();
    ASSERT_TRUE(share);
    // Emitting aboutToShow makes the dynamic menu ask the host for its entries, which are then
    // checked under the name "menuBlock(share:)".
    emit share->aboutToShow();
    // Both entries are still built; only their bad keys were removed.
    EXPECT_TRUE(ribbontest::menuTexts(share).contains("Kept"));
    EXPECT_TRUE(ribbontest::menuTexts(share).contains("Too"));
    EXPECT_EQ(warnings.matching({"\"menuBlock(share:)\"", "[0].representedObject"}).size(), 1);
    EXPECT_EQ(warnings.matching({"\"menuBlock(share:)\"", "[1].tag"}).size(), 1);

    // Marker groups of the icon-marker gallery too, before their conversion.
    const QVariantList markers = CvqDescriptionCheck::checkedEntries(
        QVariantList{QVariantMap{{"groupItems", QVariantList{QVariantMap{{"state", 1e300}, {"markerId", 7}}}}}},
        "menuBlock(icons:)");
    // Keys inside "groupItems" are checked too: state 1e300 is removed and markerId 7 is kept.
    const QVariantMap marker = markers.value(0).toMap().value("groupItems").toList().value(0).toMap();
    EXPECT_EQ(marker, (QVariantMap{{"markerId", 7}}));
    EXPECT_EQ(warnings.matching({"\"menuBlock(icons:)\"", "[0].groupItems[0].state"}).size(), 1);
}

} // namespace

/*
 * Checks how OvqRibbonGalleryManager turns a host dictionary of map-style groups (names, paths and
 * preview images) into its style model and into laid-out gallery items. The fixture registers
 * English strings for the current-theme group and loads hostData, so every test starts from groups
 * A (7 styles) and B (3). fill() rebuilds a fresh RibbonGalleryGroup from the model and returns
 * only real items, so tags and sizes can be checked without the group headings. Where a test needs
 * to know whether one call alone marked the gallery for rebuilding, it resets dataUpdated by hand
 * just before that call.
 */
#include <gtest/gtest.h>

#include "OvqRibbonGalleryManager.h"

#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/RibbonDataVocabulary.h"
#include "ribbontestsupport.h"

#include <qtitan/RibbonGallery.h>
#include <qtitan/RibbonGalleryGroup.h>
#include <qtitan/RibbonGalleryItem.h>

#include <QPixmap>

#include <memory>

namespace {

QImage preview(QColor colour)
{
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Gives n identical previews, one per style path, so a group's image list can be made shorter than
// its path list.
QVariantList images(int n)
{
    QVariantList list;
    for (int i = 0; i < n; ++i)
        list << preview(Qt::green);
    return list;
}

// Gives n paths named prefix0 to prefix(n-1) under /styles/; for example, paths("b", 3) gives b0,
// b1 and b2 with the .mapstyle extension, and the tooltip and known-style checks rely on these
// names.
QVariantList paths(const QString& prefix, int n)
{
    QVariantList list;
    for (int i = 0; i < n; ++i)
        list << QStringLiteral("/styles/%1%2.mapstyle").arg(prefix).arg(i);
    return list;
}

// Host data: group "A" with 7 styles, group "B" with 3.
QVariantMap hostData()
{
    return QVariantMap{{"identifier", "ID_RIBBON_GALLERY_MAP_STYLE"},
                       {"groupNames", QVariantList{"A", "B"}},
                       {"groupPaths", QVariantList{paths("a", 7), paths("b", 3)}},
                       {"groupImages", QVariantList{images(7), images(3)}}};
}

class GalleryManagerTest : public ::testing::Test {
protected:
    GalleryManagerTest()
    {
        // The manager takes its current-theme captions from this bundle, which is where the
        // "Current" group and the "Current Theme" path in the custom-theme test come from.
        bundle.addStrings("en", {{"IDS_CURRENT_THEME_GROUP", "Current"}, {"IDS_CURRENT_THEME", "Current Theme"}});
        manager.updateData(hostData());
    }
    // Items of a freshly filled group, separators left out.
    QList<Qtitan::RibbonGalleryItem*> fill(QSizeF* size = nullptr)
    {
        // Each call makes a new group, and assigning the unique_ptr frees the previous one, so
        // items from an earlier fill must not be used afterwards.
        group = std::make_unique<Qtitan::RibbonGalleryGroup>();
        // The image size is 32×24 and the item size 60×40; the returned QSizeF is the size of the
        // whole layout.
        const QSizeF s = manager.fillGalleryGroup(group.get(), "applyMapStyle:", QSizeF(32, 24), QSizeF(60, 40));
        if (size)
            *size = s;
        QList<Qtitan::RibbonGalleryItem*> items;
        for (int i = 0; i < group->itemCount(); ++i)
            if (!group->item(i)->isSeparator())
                items << group->item(i);
        return items;
    }

    ribbontest::FixtureBundle bundle;
    OvqRibbonGalleryManager manager;
    std::unique_ptr<Qtitan::RibbonGalleryGroup> group;
};

TEST_F(GalleryManagerTest, FillsGroupsWithRolesAndReturnsTheLaidOutSize)
{
    QSizeF size;
    const auto items = fill(&size);
    // Group A's seven styles wrap after five columns into two rows, and B's three fill one more
    // row.
    EXPECT_EQ(size, QSizeF(357, 221)); // 5 x 71 + 2; 2 x 19 + (2 + 1) x 61
    ASSERT_EQ(items.size(), 10);
    // The twelve entries are ten styles plus one heading separator per group, so B's heading lands
    // at index 8, after A's heading and A's seven items.
    ASSERT_EQ(group->itemCount(), 12);
    EXPECT_TRUE(group->item(0)->isSeparator());
    EXPECT_EQ(group->item(0)->caption(), "A");
    EXPECT_EQ(group->item(8)->caption(), "B");
    for (int i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i]->data(galleryItemRoleAction).toString(), "applyMapStyle:");
        // Tags run from 0 to 9 across both groups instead of restarting in each group.
        EXPECT_EQ(items[i]->data(galleryItemRoleTag).toInt(), i);
        EXPECT_TRUE(items[i]->caption().isEmpty());
    }
    // items[8] is B's second style: the title role holds the full path, while the tooltip keeps
    // only the base name, without directory or extension.
    EXPECT_EQ(items[8]->data(galleryItemRoleTitle).toString(), "/styles/b1.mapstyle");
    EXPECT_EQ(items[8]->toolTip(), "b1");
    EXPECT_FALSE(items[0]->icon().isNull());
    // The height of 61 is the 40-pixel item height plus the 11 and 10 pixel vertical margins
    // checked in the last test.
    EXPECT_EQ(manager.galleryItemSize(), QSize(71, 61));
}

TEST_F(GalleryManagerTest, CustomThemeGroupGoesInFrontAndLeavesForAKnownStyle)
{
    manager.setDataUpdated(false);
    // An empty name together with an image counts as a custom theme, so a "Current" group holding
    // one item is put in front.
    manager.updateCustomTheme("", preview(Qt::red));
    EXPECT_TRUE(manager.hasCustomTheme());
    EXPECT_TRUE(manager.dataUpdated());
    EXPECT_EQ(manager.styleGroups(), (QStringList{"Current", "A", "B"}));
    EXPECT_EQ(manager.stylePaths().first(), QStringList{"Current Theme"});
    const auto items = fill();
    ASSERT_EQ(items.size(), 11);
    EXPECT_EQ(items[0]->data(galleryItemRoleTitle).toString(), "Current Theme");
    // Because the custom item takes tag 0, group A's first style now has tag 1.
    EXPECT_EQ(items[1]->data(galleryItemRoleTag).toInt(), 1) << "every other index shifts by one";

    // Again custom: nothing changes.
    manager.setDataUpdated(false);
    // Another empty-name update while the custom group already exists leaves dataUpdated false.
    manager.updateCustomTheme("", QImage());
    EXPECT_FALSE(manager.dataUpdated());

    // A name that is none of the styles keeps the group but still marks the
    // gallery for a rebuild; a known one (any case) removes the group whole.
    manager.setDataUpdated(false);
    manager.updateCustomTheme("Elsewhere", QImage());
    EXPECT_TRUE(manager.hasCustomTheme());
    EXPECT_TRUE(manager.dataUpdated());
    EXPECT_EQ(manager.styleGroups(), (QStringList{"Current", "A", "B"}));
    // "B2" matches b2.mapstyle in group B even though the case differs, so the custom group and
    // its path and image entries are all dropped, and A's seven previews come first again.
    manager.updateCustomTheme("B2", QImage());
    EXPECT_FALSE(manager.hasCustomTheme());
    EXPECT_EQ(manager.styleGroups(), (QStringList{"A", "B"}));
    EXPECT_EQ(manager.stylePaths().size(), 2);
    EXPECT_EQ(manager.styleImages().size(), 2);
    EXPECT_EQ(manager.styleImages().first().size(), 7);
}

TEST_F(GalleryManagerTest, NoAnswerForTheThemeNameIsNoCustomTheme)
{
    // A null QString is not the empty name used in the previous test: it sets no custom theme.
    manager.updateCustomTheme(QString(), QImage());
    EXPECT_FALSE(manager.hasCustomTheme());
}

TEST_F(GalleryManagerTest, MalformedHostDataLeavesTheModelOrIsCutToFit)
{
    const QStringList before = manager.styleGroups();
    const QVariantMap good = hostData();
    struct Case {
        const char* name;
        QVariant data;
    };
    QVariantMap otherId = good;
    otherId["identifier"] = "ID_SOMETHING_ELSE";
    QVariantMap namesNotArray = good;
    namesNotArray["groupNames"] = "A";
    QVariantMap pathsMissing = good;
    pathsMissing.remove("groupPaths");
    // Each of these inputs is rejected whole: a list instead of a map, a different identifier,
    // names not given as a list, and no paths at all.
    const Case ignored[] = {{"not a dictionary", QVariantList{good}},
                            {"other identifier", otherId},
                            {"names not an array", namesNotArray},
                            {"paths missing", pathsMissing}};
    for (const Case& c : ignored) {
        manager.setDataUpdated(false);
        manager.updateData(c.data);
        EXPECT_EQ(manager.styleGroups(), before) << c.name;
        EXPECT_FALSE(manager.dataUpdated()) << c.name;
    }

    // Three names, two path groups, and a group with fewer previews than paths.
    QVariantMap uneven = good;
    uneven["groupNames"] = QVariantList{"A", "B", "C"};
    uneven["groupImages"] = QVariantList{images(5), images(3)};
    // The groups are cut to the shorter of the names and the path groups (two), and group A is cut
    // to its five previews, so fill gives 5 + 3 items.
    manager.updateData(uneven);
    EXPECT_EQ(manager.styleGroups(), (QStringList{"A", "B"}));
    ASSERT_EQ(manager.stylePaths().size(), 2);
    EXPECT_EQ(manager.stylePaths().at(0).size(), 5);
    EXPECT_EQ(manager.styleImages().at(0).size(), 5);
    QSizeF size;
    EXPECT_EQ(fill(&size).size(), 8);

    // A group whose paths are no array becomes an empty group.
    QVariantMap badGroup = good;
    // Here the second path group is an int rather than a list.
    badGroup["groupPaths"] = QVariantList{paths("a", 7), 42};
    manager.updateData(badGroup);
    EXPECT_EQ(manager.stylePaths().at(1).size(), 0);
    EXPECT_EQ(fill(&size).size(), 7);
    // Group A still takes two rows of 61 (seven styles at five per row).
    EXPECT_EQ(size.height(), 2 * 19 + 2 * 61) << "an empty group adds its heading, no row";
}

TEST_F(GalleryManagerTest, RebuildsOnlyWhenTheModelChangedAndHidesSeparatorsOnce)
{
    Qtitan::RibbonGallery gallery;
    manager.setItemSize(QSizeF(60, 40));
    manager.setImageSize(QSizeF(32, 24));
    // The first call builds from the fresh model and returns true; the second finds nothing
    // changed and returns false.
    EXPECT_TRUE(manager.updateGallery(&gallery));
    EXPECT_FALSE(manager.updateGallery(&gallery));
    ASSERT_NE(gallery.galleryGroup(), nullptr);
    EXPECT_EQ(gallery.itemSize(), QSize(71, 61));
    EXPECT_EQ(gallery.itemMargins(), QMargins(5, 11, 5, 10));
    Qtitan::RibbonGalleryGroup* g = gallery.galleryGroup();
    // After a rebuild, the group's heading separator at index 0 is hidden.
    EXPECT_FALSE(g->item(0)->isVisible());
    // The group is marked as a gallery control through the helper's property key.
    EXPECT_TRUE(g->property(CRibbonControlHelper::propertyKeyControlGallery).toBool());

    // Shown again by hand: hiding once more changes nothing, showing does.
    g->item(0)->setVisible(true);
    // Calling hideSeparators(true) when the separators are already hidden leaves an item that was
    // shown by hand untouched, while false shows headings such as B's at index 8.
    OvqRibbonGalleryManager::hideSeparators(true, &gallery);
    EXPECT_TRUE(g->item(0)->isVisible());
    OvqRibbonGalleryManager::hideSeparators(false, &gallery);
    EXPECT_TRUE(g->item(8)->isVisible());
}

} // namespace

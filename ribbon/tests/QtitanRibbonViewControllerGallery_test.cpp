/*
 * Tests how the map-style gallery is built from host data and kept in step with the host. The
 * fixture stores a host reply under ID_RIBBON_GALLERY_MAP_STYLE with two named groups of style
 * paths and preview images, sets a theme name and a theme image, and has the parser fill a new
 * ribbon group with a checkable gallery. The gallery's GALLERY_GROUP item uses that reply, and its
 * popup menu is found afterwards by type. While the host's theme name matches no style, a Current
 * heading and a Current Theme entry come before the host's groups. The tests check the built
 * titles, the update pass through updateRibbonUI, and the command a click sends.
 */
#include <gtest/gtest.h>

#include "CvqRibbonGalleryEx.h"
#include "GalleryPopupMenu.h"
#include "OvqRibbonGalleryManager.h"
#include "fixtureribbon.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/QtitanRibbonDataParser.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/RibbonGalleryControl.h>
#include <qtitan/RibbonGalleryGroup.h>
#include <qtitan/RibbonGalleryItem.h>
#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QApplication>
#include <QStyle>

namespace {

using Quillmap::CvqRibbonGalleryEx;

// A solid 16 by 12 image, used for every style preview and for the host's current-theme image.
QImage preview()
{
    QImage image(16, 12, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    return image;
}

class MapStyleGalleryTest : public ::testing::Test {
protected:
    MapStyleGalleryTest()
    {
        fixture.bundle.addStrings("en", {{"IDS_CURRENT_THEME_GROUP", "Current"}, {"IDS_CURRENT_THEME", "Current Theme"}});
        fixture.host->outObjects["ID_RIBBON_GALLERY_MAP_STYLE"] = QVariantMap{
            {"identifier", "ID_RIBBON_GALLERY_MAP_STYLE"},
            {"groupNames", QVariantList{"Standard", "Professional"}},
            {"groupPaths", QVariantList{QVariantList{"/s/Classic.mapstyle", "/s/Meadow.mapstyle", "/s/Sunset.mapstyle"},
                                        QVariantList{"/s/Graphite.mapstyle", "/s/Lagoon.mapstyle"}}},
            {"groupImages", QVariantList{QVariantList{preview(), preview(), preview()},
                                         QVariantList{preview(), preview()}}}};
        // The current-theme group is expected while this name is set. The update test later sets a
        // name matching a style to make the group go away.
        fixture.host->themeName = "";
        fixture.host->themeImage = preview();
        group = fixture.controller->ribbonBar()->page(0)->addGroup(QIcon(), "Styles");
        // Three items are described: a GALLERY_GROUP bound to applyMapStyle:, a separator, and a
        // Save entry. Cell sizes are given both for the gallery and for its items.
        fixture.controller->ribbonBar()->getRibbonControlHelper()->parser()->fillGalleryWithData(
            QVariantMap{{"identifier", "ID_RIBBON_GALLERY_MAP_STYLE"}, {"checkable", true}, {"width", 32},
                        {"height", 24}, {"galleryItemWidth", 40}, {"galleryItemHeight", 30},
                        {"GalleryItems", QVariantList{QVariantMap{{"type", "GALLERY_GROUP"}, {"action", "applyMapStyle:"}},
                                                      QVariantMap{{"type", "SEPARATOR"}},
                                                      QVariantMap{{"title", "Save"}, {"action", "saveMapStyle:"}}}}},
            group);
        // Takes the first gallery control in the new group and casts its widget. The cast yields
        // null if the parser built a different widget type, which the first test asserts against.
        gallery = qobject_cast<CvqRibbonGalleryEx*>(group->findChild<Qtitan::RibbonGalleryControl*>()->widget());
        popup = qobject_cast<GalleryPopupMenu*>(gallery->popupMenu());
    }

    // Lists the items in gallery order, with headings written as [caption] and entries as their
    // title role. One comparison then covers the whole layout.
    QStringList titles() const
    {
        QStringList result;
        Qtitan::RibbonGalleryGroup* g = gallery->galleryGroup();
        for (int i = 0; i < g->itemCount(); ++i)
            result << (g->item(i)->isSeparator() ? "[" + g->item(i)->caption() + "]"
                                                  : g->item(i)->data(galleryItemRoleTitle).toString());
        return result;
    }

    ribbontest::FixtureWindow fixture;
    Qtitan::RibbonGroup* group = nullptr;
    CvqRibbonGalleryEx* gallery = nullptr;
    GalleryPopupMenu* popup = nullptr;
};

TEST_F(MapStyleGalleryTest, BuiltFromTheHostsStylesWithTheCustomThemeInFront)
{
    ASSERT_NE(gallery, nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(gallery->property("Type").toString(), "GALLERY_GROUP");
    EXPECT_EQ(popup->property("Identifier").toString(), "ID_RIBBON_GALLERY_MAP_STYLE");
    EXPECT_EQ(titles(), (QStringList{"[Current]", "Current Theme", "[Standard]", "/s/Classic.mapstyle",
                                     "/s/Meadow.mapstyle", "/s/Sunset.mapstyle", "[Professional]",
                                     "/s/Graphite.mapstyle", "/s/Lagoon.mapstyle"}));
    // Item 0 is the Current heading, which the ribbon hides while the drop-down shows headings.
    EXPECT_FALSE(gallery->galleryGroup()->item(0)->isVisible()) << "headings hidden in the ribbon";
    EXPECT_NE(popup->galleryGroup(), gallery->galleryGroup()) << "the drop-down has a group of its own";
    // Expected size: width 5 × 51 + 2 = 257, height 3 × 19 + 3 × 51 = 57 + 153 = 210.
    EXPECT_EQ(popup->galleryGroupSize(), QSize(5 * 51 + 2, 3 * 19 + 3 * 51));
    // Building asks the host for the current theme image exactly once.
    EXPECT_EQ(fixture.host->callsOf("currentThemeImage").size(), 1);
}

TEST_F(MapStyleGalleryTest, UpdatePassChecksTheCurrentThemeAndFollowsTheHost)
{
    // The reply for applyMapStyle: marks the gallery enabled for the coming update pass.
    fixture.host->galleryReplies["applyMapStyle:"] = QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
    fixture.controller->updateRibbonUI();
    // Index 1 is the Current Theme entry, just after the hidden heading at 0. The popup's own
    // gallery must report the same index.
    EXPECT_EQ(gallery->checkedIndex(), 1) << "the current-theme item counts as checked";
    EXPECT_EQ(popup->popupGallery()->checkedIndex(), 1);

    // The host moves to a known style: the current-theme group goes, the gallery is rebuilt.
    fixture.host->themeName = "meadow";
    fixture.host->galleryReplies["applyMapStyle:"] = QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
    fixture.controller->updateRibbonUI();
    EXPECT_EQ(titles().first(), "[Standard]");
    EXPECT_EQ(titles().size(), 7);
    EXPECT_EQ(gallery->galleryGroup()->item(1)->data(galleryItemRoleTag).toInt(), 0) << "indices start again at 0";
    EXPECT_TRUE(gallery->isEnabled());

    // A disabled answer disables the gallery with the standard base colour behind it.
    fixture.host->galleryReplies["applyMapStyle:"] = QVariantMap{{QtitanRibbonMenuItemEnabledKey, false}};
    fixture.controller->updateRibbonUI();
    EXPECT_FALSE(gallery->isEnabled());
    EXPECT_FALSE(gallery->isBorderVisible());
    // A disabled gallery takes the standard palette's Base colour as its disabled window colour,
    // and its border is hidden.
    EXPECT_EQ(gallery->palette().color(QPalette::Disabled, QPalette::Window),
              gallery->style()->standardPalette().color(QPalette::Current, QPalette::Base));

    // Enabled again on the next pass.
    fixture.host->galleryReplies["applyMapStyle:"] = QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
    fixture.controller->updateRibbonUI();
    EXPECT_TRUE(gallery->isEnabled());
}

TEST_F(MapStyleGalleryTest, ClickOnAStyleSendsItsPathAndRunningIndex)
{
    fixture.host->galleryReplies["applyMapStyle:"] = QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
    // Clears the calls made while building so that only the click's calls are counted.
    fixture.host->calls.clear();
    // By the title order, item 4 is Meadow: [Current], Current Theme, [Standard], Classic, Meadow.
    Qtitan::RibbonGalleryItem* meadow = gallery->galleryGroup()->item(4);
    emit gallery->itemClicked(meadow);
    const auto commands = fixture.host->callsOf("performedAction");
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0].args, (QStringList{"applyMapStyle:", "/s/Meadow.mapstyle", "0", "2"}));
}

} // namespace

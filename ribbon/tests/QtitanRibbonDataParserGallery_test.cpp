/*
 * Drives QtitanRibbonDataParser with gallery descriptions and checks the Qtitan galleries it
 * builds: popup galleries inside menus, a sprite gallery in a ribbon group that shares its item
 * group with a drop-down, and an icon-marker menu refilled from the host. The fixture window
 * supplies a file bundle for images and a host that records calls and answers validation and
 * dynamic-menu requests, with replies looked up by action or menu name. Items carry action, tag,
 * title and group tag in data roles, and a click reaches the host as performedAction with the
 * action, title, "0" and the tag. Icons are checked for their size before decoding and for their
 * pixels afterwards, while a decode recorder counts the files read.
 */
#include <gtest/gtest.h>

#include "CvqLazyIcon.h"
#include "CvqRibbonGalleryEx.h"
#include "GalleryPopupMenu.h"
#include "fixtureribbon.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/QtitanRibbonDataParser.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/OfficePopupMenu.h>
#include <qtitan/RibbonGalleryControl.h>
#include <qtitan/RibbonGalleryGroup.h>
#include <qtitan/RibbonGalleryItem.h>
#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <QWidgetAction>

#include <memory>

namespace {

using Quillmap::CvqRibbonGalleryEx;

// Gives n entries that all name the swatch image, with tags 100+i, titles "Colour i" and tooltips
// "Tip i", so items can be told apart by tag and title.
QVariantList swatchEntries(int n, const QString& action = "setColour:")
{
    QVariantList entries;
    for (int i = 0; i < n; ++i)
        entries << QVariantMap{{"action", action}, {"image", "swatch"}, {"tag", 100 + i},
                               {"title", QStringLiteral("Colour %1").arg(i)}, {"toolTip", QStringLiteral("Tip %1").arg(i)}};
    return entries;
}

class GalleryParserTest : public ::testing::Test {
protected:
    GalleryParserTest()
    {
        // These are the swatch (16×16) and sprite (160×32) images; entries refer to them by name,
        // without the extension.
        fixture.bundle.addPng("img/swatch.png", QSize(16, 16), Qt::darkCyan);
        fixture.bundle.addPng("img/sprite.png", QSize(160, 32), Qt::darkRed);
        bridge = fixture.controller->ribbonBar()->getRibbonControlHelper();
        parser = bridge->parser();
        // Calls made while the ribbon was built are cleared so that callsOf counts only the test's
        // own calls.
        fixture.host->calls.clear();
    }
    // The QPointer is null if the menu is already gone, in which case this delete does nothing.
    ~GalleryParserTest() override { delete menu.data(); }

    // A popup gallery built into a fresh menu from entry.
    CvqRibbonGalleryEx* popupGallery(const QVariantMap& entry)
    {
        // The earlier menu is deleted first, so each call leaves exactly one popup menu alive.
        delete menu.data();
        menu = Qtitan::OfficePopupMenu::createPopupMenu(nullptr);
        parser->addGalleryPopupToMenu(menu, entry);
        QWidgetAction* action = qobject_cast<QWidgetAction*>(menu->actions().value(0));
        // The gallery is expected to be the default widget of the menu's first action; any other
        // shape yields nullptr, which the tests then assert against.
        return action ? qobject_cast<CvqRibbonGalleryEx*>(action->defaultWidget()) : nullptr;
    }
    // Adds a fresh group titled Galleries to the first page for a test to fill.
    Qtitan::RibbonGroup* newGroup() { return fixture.controller->ribbonBar()->page(0)->addGroup(QIcon(), "Galleries"); }

    ribbontest::FixtureWindow fixture;
    CRibbonControlHelper* bridge = nullptr;
    QtitanRibbonDataParser* parser = nullptr;
    QPointer<Qtitan::OfficePopupMenu> menu;
};

TEST_F(GalleryParserTest, PopupGalleryItemsCarryTheirRolesInOrder)
{
    CvqRibbonGalleryEx* gallery = popupGallery(QVariantMap{
        {"identifier", "ID_TEST_GALLERY"}, {"checkable", true}, {"galleryItemWidth", 30}, {"galleryItemHeight", 20},
        {"galleryPopup", QVariantList{QVariantMap{{"type", "GALLERY_GROUP"}, {"caption", "Colours"}, {"tag", 7},
                                                  {"count", 3}, {"width", 12}, {"height", 12}, {"menu", swatchEntries(3)}},
                                      QVariantMap{{"type", "GALLERY_GROUP"}, {"caption", ""}, {"tag", 8}, {"count", 1},
                                                  {"menu", swatchEntries(1, "other:")}}}}});
    ASSERT_NE(gallery, nullptr);
    EXPECT_TRUE(gallery->isCheckable());
    EXPECT_EQ(gallery->property("Identifier").toString(), "ID_TEST_GALLERY");
    EXPECT_EQ(gallery->itemSize(), QSize(30, 20));
    EXPECT_EQ(gallery->size(), QSize(300, 170));
    // The gallery is parented to the menu, so deleting the menu in the fixture also frees the
    // gallery.
    EXPECT_EQ(gallery->parent(), menu.data());

    Qtitan::RibbonGalleryGroup* group = gallery->galleryGroup();
    ASSERT_EQ(group->itemCount(), 5) << "one heading, three items, no heading for the empty caption, one item";
    EXPECT_TRUE(group->item(0)->isSeparator());
    EXPECT_EQ(group->item(0)->caption(), "Colours");
    for (int i = 0; i < 3; ++i) {
        Qtitan::RibbonGalleryItem* item = group->item(1 + i);
        EXPECT_FALSE(item->isSeparator());
        EXPECT_TRUE(item->caption().isEmpty());
        EXPECT_EQ(item->data(galleryItemRoleAction).toString(), "setColour:");
        EXPECT_EQ(item->data(galleryItemRoleTag).toInt(), 100 + i);
        EXPECT_EQ(item->data(galleryItemRoleTitle).toString(), QStringLiteral("Colour %1").arg(i));
        EXPECT_EQ(item->data(galleryItemRoleGroupTag).toInt(), 7);
        EXPECT_EQ(item->toolTip(), QStringLiteral("Tip %1").arg(i));
        // The group's 12×12 size sets the icon size, not the 16×16 swatch file.
        EXPECT_EQ(item->icon().pixmap(QSize(12, 12)).size(), QSize(12, 12));
    }
    // The single item of the group with no caption still carries that group's tag, 8.
    EXPECT_EQ(group->item(4)->data(galleryItemRoleGroupTag).toInt(), 8);
}

// Gallery images stay on disk until an item is drawn: most galleries sit in
// menus a run never opens. Before that, sizes come from the files' headers.
TEST_F(GalleryParserTest, GalleryImagesAreDecodedWhenAnItemIsFirstDrawn)
{
    // At 40×20 this image is twice as wide as it is tall, which shows that scaling into a 12×12
    // box keeps the 2:1 aspect.
    fixture.bundle.addPng("img/wide.png", QSize(40, 20), Qt::darkGreen);
    // This sprite is 96×32 with three 32-pixel cells, red, green and blue from left to right, so a
    // fourth cell would start at x = 96, outside the image.
    QImage cells(QSize(96, 32), QImage::Format_ARGB32);
    const QList<QColor> colours{Qt::red, Qt::green, Qt::blue};
    {
        QPainter painter(&cells);
        for (int i = 0; i < 3; ++i)
            painter.fillRect(QRect(i * 32, 0, 32, 32), colours[i]);
    }
    ASSERT_TRUE(cells.save(fixture.bundle.filePath("img/cells.png"), "PNG"));
    // An icon file with two frames, 16×16 and 32×16.
    fixture.bundle.addIco("img/frames.ico", {QSize(16, 16), QSize(32, 16)});
    // The second entry names an image the bundle does not hold.
    QVariantList wide{QVariantMap{{"image", "wide"}, {"tag", 1}}, QVariantMap{{"image", "missing"}, {"tag", 2}}};
    // Sprite entries name no image of their own; they take cells from the group's cells image in
    // entry order.
    QVariantList spriteEntries{QVariantMap{{"tag", 10}}, QVariantMap{{"tag", 11}}, QVariantMap{{"tag", 12}},
                               QVariantMap{{"tag", 13}}};

    // The recorder lives for the whole test and collects the path of every file decoded while it
    // exists.
    Quillmap::LazyIconDecodeRecorder recorder;
    CvqRibbonGalleryEx* gallery = popupGallery(QVariantMap{
        {"galleryPopup",
         QVariantList{QVariantMap{{"type", "GALLERY_GROUP"}, {"count", 2}, {"width", 12}, {"height", 12}, {"menu", wide}},
                      QVariantMap{{"type", "GALLERY_GROUP"}, {"count", 1}, {"menu", swatchEntries(1)}},
                      QVariantMap{{"type", "GALLERY_GROUP_MAP"}, {"count", 4}, {"image", "cells"}, {"width", 32},
                                  {"height", 32}, {"menu", spriteEntries}},
                      QVariantMap{{"type", "GALLERY_GROUP"}, {"imageType", "ico"}, {"count", 2}, {"width", 12},
                                  {"height", 12},
                                  {"menu", QVariantList{QVariantMap{{"image", "frames"}}, QVariantMap{{"image", "none"}}}}}}}});
    ASSERT_NE(gallery, nullptr);
    Qtitan::RibbonGalleryGroup* group = gallery->galleryGroup();
    // The nine items are 2 + 1 + 4 + 2, with no headings because no group has a caption; the
    // sprite cells are items 3 to 6, and items 7 and 8 come from the icon-file group.
    ASSERT_EQ(group->itemCount(), 9);
    for (int missing : {1, 8})
        EXPECT_TRUE(group->item(missing)->icon().isNull()) << "an image the bundle lacks gives no icon";

    struct Case {
        int item;
        QSize size;   // answered before and after decoding
        QColor pixel; // of the decoded image
    };
    // Worked sizes: 40×20 scaled into 12×12 gives 12×6, and the 32×16 frame scales to 12×6 in the
    // same way. Item 5 is the third cell (x 64 to 95) and so is blue, while green item 4 is never
    // drawn.
    const Case cases[] = {
        {0, QSize(12, 6), Qt::darkGreen}, // scaled into the group's size, aspect kept
        {2, QSize(16, 16), Qt::darkCyan}, // no size: as the file is
        {3, QSize(32, 32), Qt::red},      // sprite cells, left to right
        {5, QSize(32, 32), Qt::blue},
        {7, QSize(12, 6), QColor::fromHsv(60, 200, 200)}, // the widest frame, scaled
    };
    for (const Case& c : cases) {
        const QIcon icon = group->item(c.item)->icon();
        // actualSize has to be answered from the file headers alone, and the recorder check that
        // follows confirms that nothing was decoded.
        EXPECT_EQ(icon.actualSize(QSize(64, 64)), c.size) << c.item;
    }
    // The join puts the names of any decoded files into the failure message.
    EXPECT_TRUE(recorder.files.isEmpty()) << recorder.files.join(' ').toStdString();

    for (const Case& c : cases) {
        const QPixmap pixmap = group->item(c.item)->icon().pixmap(QSize(64, 64));
        EXPECT_EQ(pixmap.size(), c.size) << c.item;
        // The check reads the centre pixel, for example (6, 3) for a 12×6 image or (16, 16) for a
        // 32×32 cell.
        EXPECT_EQ(pixmap.toImage().pixel(c.size.width() / 2, c.size.height() / 2), c.pixel.rgba()) << c.item;
    }
    EXPECT_EQ(recorder.files.size(), 5) << "each drawn item decoded once, no other";
    // A cell beyond the sprite draws nothing once decoded.
    const QIcon beyond = group->item(6)->icon();
    EXPECT_TRUE(beyond.pixmap(QSize(32, 32)).isNull());
    EXPECT_TRUE(beyond.isNull());
}

TEST_F(GalleryParserTest, CountBeyondTheEntriesAndCountZero)
{
    // Only galleryWidth and galleryItemWidth are given, with no item height.
    CvqRibbonGalleryEx* gallery = popupGallery(QVariantMap{
        {"galleryWidth", 200}, {"galleryItemWidth", 30},
        {"galleryPopup", QVariantList{QVariantMap{{"type", "GALLERY_GROUP"}, {"caption", "Nothing"}, {"count", 0},
                                                  {"menu", swatchEntries(2)}},
                                      QVariantMap{{"type", "GALLERY_GROUP"}, {"count", 9}, {"menu", swatchEntries(2)}}}}});
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->galleryGroup()->itemCount(), 2) << "count 0 adds not even its heading; 9 reads the 2 there are";
    // The width of 200 comes from galleryWidth; the height of 170 matches the first popup test,
    // which also gave no gallery height.
    EXPECT_EQ(gallery->size(), QSize(200, 170));
    EXPECT_NE(gallery->itemSize(), QSize(30, 30)) << "one item dimension alone is not used";
}

TEST_F(GalleryParserTest, StickyNoteGalleryIsThreeByThreeAndFixesItsMenu)
{
    // The sticky-note identifier, with a 102×102 gallery, 32×32 items and nine swatches.
    CvqRibbonGalleryEx* gallery = popupGallery(QVariantMap{
        {"identifier", ID_STICKY_NOTE_COLOR_GALLERY}, {"galleryWidth", 102}, {"galleryHeight", 102},
        {"galleryItemWidth", 32}, {"galleryItemHeight", 32},
        {"galleryPopup", QVariantList{QVariantMap{{"type", "GALLERY_GROUP"}, {"count", 9}, {"menu", swatchEntries(9)}}}}});
    ASSERT_NE(gallery, nullptr);
    // The nine items come out as exactly three rows of three.
    EXPECT_EQ(gallery->rowCount(), 3);
    EXPECT_EQ(gallery->columnCount(), 3);
    // The minimum and maximum both equal the gallery size, so the menu can neither grow nor shrink
    // around it.
    EXPECT_EQ(menu->minimumSize(), gallery->size());
    EXPECT_EQ(menu->maximumSize(), gallery->size());

    // A chosen colour is applied and never shown as chosen.
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // Item 4 is the fifth swatch, with the title "Colour 4" and tag 104.
    QTest::mouseClick(gallery, Qt::LeftButton, {}, gallery->itemRect(4).center());
    const auto commands = fixture.host->callsOf("performedAction");
    ASSERT_EQ(commands.size(), 1);
    // The arguments are the action, the title, a "0", and the tag as text.
    EXPECT_EQ(commands[0].args, (QStringList{"setColour:", "Colour 4", "0", "104"}));
    EXPECT_FALSE(commands[0].object.isValid()) << "gallery items send no object";
    // The selection stays hidden after the click.
    EXPECT_TRUE(gallery->isSelectionHidden());
}

TEST_F(GalleryParserTest, SpriteGalleryInTheRibbonSharesItsGroupWithTheDropDown)
{
    Qtitan::RibbonGroup* group = newGroup();
    QVariantList entries;
    // Eleven sprite entries with tags 50 to 60 and no titles, so performedAction later receives an
    // empty title.
    for (int i = 0; i < 11; ++i)
        entries << QVariantMap{{"tag", 50 + i}, {"toolTip", QStringLiteral("Style %1").arg(i)}};
    // The description holds a sprite group cut from sprite.png at 32×32, then a separator and a
    // plain Reset entry, which end up as actions of the drop-down menu.
    parser->fillGalleryWithData(
        QVariantMap{{"identifier", "ID_TEST_SPRITES"}, {"width", 32}, {"height", 32}, {"galleryItemWidth", 32},
                    {"galleryItemHeight", 32},
                    {"GalleryItems", QVariantList{QVariantMap{{"type", "GALLERY_GROUP_MAP"}, {"action", "applyStyle:"},
                                                              {"count", 11}, {"image", "sprite"}, {"menu", entries}},
                                                  QVariantMap{{"type", "SEPARATOR"}},
                                                  QVariantMap{{"title", "Reset"}, {"action", "reset:"}, {"tag", 3}}}}},
        group);
    EXPECT_EQ(group->property("Type").toString(), "GALLERY");
    auto* control = group->findChild<Qtitan::RibbonGalleryControl*>();
    ASSERT_NE(control, nullptr);
    auto* gallery = qobject_cast<CvqRibbonGalleryEx*>(control->widget());
    ASSERT_NE(gallery, nullptr);
    // Five items fit the large size in the group, which matches the five columns checked below.
    EXPECT_EQ(control->sizeDefinition(Qtitan::RibbonControlSizeDefinition::GroupLarge)->maximumItemCount(), 5);
    EXPECT_EQ(gallery->property("Type").toString(), "GALLERY_GROUP_MAP");
    // The 32×32 items grow by 11 in width and 21 in height, and the 21 is the 11 + 10 vertical
    // margins checked next.
    EXPECT_EQ(gallery->itemSize(), QSize(43, 53));
    EXPECT_EQ(gallery->itemMargins(), QMargins(5, 11, 5, 10));
    // Eleven items at five per row round up to three rows.
    EXPECT_EQ(gallery->rowCount(), 3);
    EXPECT_EQ(gallery->columnCount(), 5);
    // 159 is three rows of 53.
    EXPECT_EQ(gallery->verticalScrollBar()->maximum(), 159);

    auto* popup = qobject_cast<GalleryPopupMenu*>(gallery->popupMenu());
    ASSERT_NE(popup, nullptr);
    EXPECT_GE(popup->minimumWidth(), 226);
    Qtitan::RibbonGallery* dropDown = popup->popupGallery();
    ASSERT_NE(dropDown, nullptr);
    EXPECT_EQ(dropDown->objectName(), "GALLERY_POPUP");
    // The ribbon gallery and the drop-down show the same group object, not copies of it.
    EXPECT_EQ(dropDown->galleryGroup(), gallery->galleryGroup());
    EXPECT_EQ(popup->actions().size(), 3) << "gallery, separator, reset";

    Qtitan::RibbonGalleryGroup* shared = gallery->galleryGroup();
    ASSERT_EQ(shared->itemCount(), 11);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(shared->item(i)->data(galleryItemRoleAction).toString(), "applyStyle:");
        EXPECT_EQ(shared->item(i)->data(galleryItemRoleTag).toInt(), 50 + i);
    }
    EXPECT_EQ(shared->item(2)->toolTip(), "Style 2");

    // A click in the ribbon and one in the drop-down reach the host alike.
    fixture.host->galleryReplies["applyStyle:"] = QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
    fixture.controller->ribbonBar()->page(0)->show();
    // The size allows three 43-pixel columns plus 20 pixels, one row high; item 1 is in the second
    // column.
    gallery->resize(3 * 43 + 20, 53);
    gallery->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery->window()));
    QTest::mouseClick(gallery, Qt::LeftButton, {}, gallery->itemRect(1).center());
    popup->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    // Item 7 is in the second row (row 1, column 2), so its rect is valid only if the drop-down
    // shows more than the first row.
    const QRect seventh = dropDown->itemRect(7);
    ASSERT_TRUE(seventh.isValid()) << "the drop-down shows all rows: " << dropDown->height();
    QTest::mouseClick(dropDown, Qt::LeftButton, {}, seventh.center());
    const auto commands = fixture.host->callsOf("performedAction");
    ASSERT_EQ(commands.size(), 2);
    // The ribbon click on item 1 sends tag 51 and the drop-down click on item 7 sends tag 57, both
    // with an empty title.
    EXPECT_EQ(commands[0].args, (QStringList{"applyStyle:", "", "0", "51"}));
    EXPECT_EQ(commands[1].args, (QStringList{"applyStyle:", "", "0", "57"}));

    // Both galleries let go of the shared group when the ribbon goes: no double deletion.
    QPointer<Qtitan::RibbonGalleryGroup> watch = shared;
    // Destroying the controller tears down the ribbon, and the QPointer turns null once the shared
    // group is deleted.
    fixture.controller.reset();
    EXPECT_TRUE(watch.isNull());
}

TEST_F(GalleryParserTest, DisabledItemDisablesTheMenuGalleryOnlyUntilTheNextWalk)
{
    CvqRibbonGalleryEx* gallery = popupGallery(QVariantMap{
        {"galleryPopup", QVariantList{QVariantMap{{"type", "GALLERY_GROUP"}, {"count", 3}, {"menu", QVariantList{
            QVariantMap{{"action", "a:"}, {"tag", 0}}, QVariantMap{{"action", "b:"}, {"tag", 1}},
            QVariantMap{{"action", "c:"}, {"tag", 2}}}}}}}});
    ASSERT_NE(gallery, nullptr);
    // Validation runs on aboutToShow, so emitting that signal by hand starts a walk without
    // showing the menu.
    QObject::connect(menu, &QMenu::aboutToShow, bridge, &CRibbonControlHelper::validateMenuItem);
    auto& replies = fixture.host->galleryReplies;
    replies["a:"] = QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
    replies["b:"] = QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
    replies["c:"] = QVariantMap{{QtitanRibbonMenuItemEnabledKey, false}};
    emit menu->aboutToShow();
    // With no item checked, the host receives one validateGalleryItem call per item.
    EXPECT_EQ(fixture.host->callsOf("validateGalleryItem").size(), 3);
    // A single disabled item (c:) disables the whole gallery.
    EXPECT_FALSE(gallery->isEnabled());

    replies["c:"] = QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
    emit menu->aboutToShow();
    EXPECT_TRUE(gallery->isEnabled()) << "a state reported once does not stick";

    fixture.host->calls.clear();
    // a: now reports checked as well as enabled.
    replies["a:"] = QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}, {QtitanRibbonMenuItemCheckedKey, true}};
    emit menu->aboutToShow();
    EXPECT_EQ(fixture.host->callsOf("validateGalleryItem").size(), 1) << "a checked first item ends the walk";
}

TEST_F(GalleryParserTest, IconMarkerMenuIsRefilledFromTheHostsMarkerGroups)
{
    // A dynamic menu whose menuAction names the host list it is refilled from; its only entry is
    // an empty icon-marker popup gallery.
    QMenu* markers = parser->getMenuWithData(QVariantMap{
        {"identifier", "ID_RIBBON_BUTTON_ICON_MARKERS"}, {"type", "DYNAMIC_MENU"}, {"menuAction", "iconMarkers"},
        {"menu", QVariantList{QVariantMap{{"type", "GALLERY_POPUP"}, {"identifier", "ID_RIBBON_GALLERY_ICON_MARKERS"},
                                          {"galleryPopup", QVariantList{}}}}}});
    // The test takes ownership of the returned menu.
    std::unique_ptr<QMenu> owner(markers);
    const QString icon = fixture.bundle.addPng("markers/flag.png", QSize(16, 16), Qt::red);
    // One marker group with the caption Flags, group tag 4 and action setIconMarker:, holding two
    // markers that share one icon.
    const QVariantMap group{{"groupName", "Flags"}, {"tag", 4}, {"action", "setIconMarker:"},
                            {"groupItems", QVariantList{QVariantMap{{"iconPath", icon}, {"markerId", 1},
                                                                    {"markerName", "Red <b>Flag</b>"}, {"state", 0}},
                                                        QVariantMap{{"iconPath", icon}, {"markerId", 2},
                                                                    {"markerName", "Blue"}, {"state", 1}}}}};
    // The host list mixes item-size maps and an empty map with the group, and only the group adds
    // items: one heading and two markers.
    fixture.host->menus["iconMarkers"] = QVariantList{QVariantMap{{"galleryItemWidth", 20}},
                                                      QVariantMap{{"galleryItemHeight", 22}}, QVariantMap{}, group};
    emit markers->aboutToShow();

    auto* action = qobject_cast<QWidgetAction*>(markers->actions().value(0));
    ASSERT_NE(action, nullptr);
    auto* gallery = qobject_cast<Qtitan::RibbonGallery*>(action->defaultWidget());
    ASSERT_NE(gallery, nullptr);
    // 28×30 is the host's 20×22 plus 8 in each direction.
    EXPECT_EQ(gallery->itemSize(), QSize(28, 30));
    EXPECT_EQ(gallery->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    Qtitan::RibbonGalleryGroup* g = gallery->galleryGroup();
    ASSERT_EQ(g->itemCount(), 3);
    EXPECT_EQ(g->item(0)->caption(), "Flags");
    // The marker name is stored exactly as given, markup included.
    EXPECT_EQ(g->item(1)->data(galleryItemRoleTitle).toString(), "Red <b>Flag</b>");
    EXPECT_EQ(g->item(2)->data(galleryItemRoleTag).toInt(), 1);
    // The second marker takes its group tag, 4, from its group.
    EXPECT_EQ(g->item(2)->data(galleryItemRoleGroupTag).toInt(), 4);
    EXPECT_FALSE(g->item(1)->icon().isNull());

    // Opening again rebuilds rather than appends.
    emit markers->aboutToShow();
    // There are still three items after a second aboutToShow, not six.
    EXPECT_EQ(gallery->galleryGroup()->itemCount(), 3);
}

} // namespace

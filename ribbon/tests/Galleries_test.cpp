// The gallery roads of steps that do not build galleries themselves: the
// walk over a gallery in a menu, a chosen item reaching the host, and the
// state update of an in-ribbon gallery.
#include <gtest/gtest.h>

#include "CvqRibbonControlUtilities.h"
#include "fixtureribbon.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/QtitanRibbonViewController.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/RibbonGallery.h>
#include <qtitan/RibbonGalleryControl.h>
#include <qtitan/RibbonGalleryGroup.h>
#include <qtitan/RibbonGalleryItem.h>
#include <qtitan/RibbonGroup.h>
#include <qtitan/RibbonPage.h>

#include <QMenu>
#include <QScrollBar>
#include <QWidgetAction>

namespace {

// Items "item0".."itemN-1" with command "style:", tags 0..N-1 and group tag 9.
void fill(Qtitan::RibbonGallery* gallery, int n, const QString& titlePrefix = "item")
{
    auto* group = new Qtitan::RibbonGalleryGroup; // the gallery owns a parentless group
    for (int i = 0; i < n; ++i) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::green);
        // Items are added with empty text. The title lives only in the data role, and that is what
        // the host receives, for example "item0".
        Qtitan::RibbonGalleryItem* item = group->addItem(QString(), pixmap);
        item->setData(galleryItemRoleAction, "style:");
        item->setData(galleryItemRoleTag, i);
        item->setData(galleryItemRoleTitle, titlePrefix + QString::number(i));
        item->setData(galleryItemRoleGroupTag, 9);
    }
    gallery->setGalleryGroup(group);
}

// This collects the third argument, the tag as text, of each validateGalleryItem call in call
// order. A walk that stops at item 1 gives "0" and "1".
QStringList askedTags(const ribbontest::FakeHost& host)
{
    QStringList tags;
    for (const auto& call : host.callsOf("validateGalleryItem"))
        tags << call.args.value(2);
    return tags;
}

class MenuGallery : public ::testing::Test {
protected:
    // The host takes the controller's address. This is only valid because the controller is
    // declared first, and members are built in declaration order.
    MenuGallery() : host(&controller)
    {
        gallery = new Qtitan::RibbonGallery;
        fill(gallery, 4);
        // The action belongs to the menu and carries the gallery as its default widget. That is
        // how the walk over the menu reaches the gallery.
        auto* action = new QWidgetAction(&menu);
        action->setDefaultWidget(gallery);
        menu.addAction(action);
    }
    QtitanRibbonViewController controller;
    ribbontest::FakeHost host;
    QMenu menu;
    Qtitan::RibbonGallery* gallery = nullptr;
};

TEST_F(MenuGallery, ACheckedFirstItemEndsTheWalk)
{
    // Every item answers enabled and checked, yet only item 0 is asked.
    host.galleryReplies["style:"] = {{QtitanRibbonMenuItemEnabledKey, true}, {QtitanRibbonMenuItemCheckedKey, true}};
    Quillmap::CvqRibbonControlUtilities::enumerateMenu(&controller, &menu);
    EXPECT_EQ(askedTags(host), QStringList{"0"});
    EXPECT_EQ(host.callsOf("validateGalleryItem").first().args, (QStringList{"style:", "item0", "0"}));
}

TEST_F(MenuGallery, ADisabledItemDisablesTheGalleryUntilTheNextWalk)
{
    int asked = 0;
    // Tag 2 answers disabled, so the walk stops after tags 0, 1 and 2 and never asks tag 3.
    controller.validateGalleryItemBlock = [&](const QString&, const QString&, int tag) {
        ++asked;
        return QVariantMap{{QtitanRibbonMenuItemEnabledKey, tag != 2}};
    };
    Quillmap::CvqRibbonControlUtilities::enumerateMenu(&controller, &menu);
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(gallery->isEnabled());
    // Once every item answers enabled, the next walk enables the gallery again, so the disabled
    // state does not stick.
    controller.validateGalleryItemBlock = [](const QString&, const QString&, int) {
        return QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
    };
    Quillmap::CvqRibbonControlUtilities::enumerateMenu(&controller, &menu);
    EXPECT_TRUE(gallery->isEnabled()) << "the host's newer answer counts";
}

TEST_F(MenuGallery, TheCurrentThemeItemEndsTheWalkEvenUnchecked)
{
    ribbontest::FixtureBundle bundle;
    // The string "item1" matches the second item's title. That item ends the walk although its
    // reply carries no checked key, so tags 2 and 3 are never asked.
    bundle.addStrings("en", {{"IDS_CURRENT_THEME", "item1"}});
    host.galleryReplies["style:"] = {{QtitanRibbonMenuItemEnabledKey, true}};
    Quillmap::CvqRibbonControlUtilities::enumerateMenu(&controller, &menu);
    EXPECT_EQ(askedTags(host), (QStringList{"0", "1"}));
}

TEST(GalleryCommand, ReachesTheHostWithItsGroupTagThenReturnsTheFocus)
{
    ribbontest::FixtureWindow fixture;
    Qtitan::RibbonGallery gallery;
    fill(&gallery, 3, "Sticky ");
    // With this identifier the helper hides the gallery's selection after the command, as the last
    // assertion checks.
    gallery.setProperty("Identifier", ID_STICKY_NOTE_COLOR_GALLERY);
    CRibbonControlHelper* bridge = fixture.controller->ribbonBar()->getRibbonControlHelper();
    QObject::connect(&gallery, &Qtitan::RibbonGallery::itemClicked, bridge,
                     qOverload<Qtitan::RibbonGalleryItem*>(&CRibbonControlHelper::performAction));
    gallery.setCheckedIndex(1);
    emit gallery.itemClicked(gallery.item(1));
    ASSERT_EQ(fixture.host->callsOf("performedAction").size(), 1);
    const auto call = fixture.host->callsOf("performedAction").first();
    // The order is action, title, group tag, tag, and no object is passed along.
    EXPECT_EQ(call.args, (QStringList{"style:", "Sticky 1", "9", "1"}));
    EXPECT_FALSE(call.object.isValid());
    EXPECT_TRUE(gallery.isSelectionHidden()) << "the sticky-note gallery shows no chosen colour";
}

class RibbonGalleryUpdate : public ::testing::Test {
protected:
    RibbonGalleryUpdate()
    {
        Qtitan::RibbonGroup* group = fixture.controller->ribbonBar()->page(1)->group(0);
        // The Type property marks the group as a gallery group, so that the ribbon update reaches
        // its gallery control.
        group->setProperty("Type", GALLERY_VALUE);
        control = new Qtitan::RibbonGalleryControl;
        // The gallery is parented to the control, and widget() then hands it back for filling.
        new Qtitan::RibbonGallery(control); // the control shows its gallery child
        group->addControl(control);
        fill(control->widget(), 12);
        // The item height of 30 is the row height used in the expected scroll value.
        control->widget()->setItemSize(QSize(40, 30));
    }
    ribbontest::FixtureWindow fixture;
    Qtitan::RibbonGalleryControl* control = nullptr;
};

TEST_F(RibbonGalleryUpdate, ScrollsToTheCheckedItemWhateverTheColumnCount)
{
    fixture.host->galleryReplies["style:"] = {{QtitanRibbonMenuItemEnabledKey, true}};
    int checkedTag = 7;
    fixture.controller->validateGalleryItemBlock = [&](const QString&, const QString&, int tag) {
        return QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}, {QtitanRibbonMenuItemCheckedKey, tag == checkedTag}};
    };
    // The range is reset on each pass so the expected value is never clamped. Item 7 with 3
    // columns is in row 2, giving 60. With 1 column it is in row 7, giving 210. For 0 the column
    // count the gallery ends up with is read back, and if it is still 0 the expected row is 7.
    for (int columns : {0, 1, 3}) {
        control->widget()->setColumnCount(columns);
        control->widget()->verticalScrollBar()->setRange(0, 1000);
        fixture.controller->updateRibbonUI(); // no division by a column count of 0
        const int effective = control->widget()->columnCount();
        const int row = effective > 0 ? 7 / effective : 7;
        EXPECT_EQ(control->widget()->verticalScrollBar()->value(), row * 30) << columns;
        EXPECT_TRUE(control->widget()->isEnabled());
    }
}

TEST_F(RibbonGalleryUpdate, ADisabledItemDisablesTheGallery)
{
    // Tag 1 answers disabled, which disables the gallery and hides its border.
    fixture.controller->validateGalleryItemBlock = [](const QString&, const QString&, int tag) {
        return QVariantMap{{QtitanRibbonMenuItemEnabledKey, tag != 1}};
    };
    fixture.controller->updateRibbonUI();
    EXPECT_FALSE(control->widget()->isEnabled());
    EXPECT_FALSE(control->widget()->isBorderVisible());
    // When every item answers enabled again, the next update re-enables the gallery.
    fixture.controller->validateGalleryItemBlock = [](const QString&, const QString&, int) {
        return QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
    };
    fixture.controller->updateRibbonUI();
    EXPECT_TRUE(control->widget()->isEnabled());
}

} // namespace

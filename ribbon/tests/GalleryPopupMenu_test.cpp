/*
 * Tests GalleryPopupMenu and CvqRibbonGalleryEx. The popup fixes its size from the gallery group
 * size, up to a cap of seventy percent of the screen height. Once the group no longer fits under
 * the cap, the popup gets 14 extra pixels of width and an always-on scroll bar. The tests also
 * cover placing a popup rectangle inside the screen one axis at a time, keeping the drop-down
 * gallery's check mark in step with the inline gallery, the gallery's margins, and which wheel
 * events it swallows. The helpers build groups of coloured swatches, and Popup pairs a menu
 * holding a gallery with one plain entry below it.
 */
#include <gtest/gtest.h>

#include "CvqRibbonGalleryEx.h"
#include "GalleryPopupMenu.h"

#include <qtitan/RibbonGalleryGroup.h>
#include <qtitan/RibbonGalleryItem.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

using Quillmap::CvqRibbonGalleryEx;

QPixmap swatch(QColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return pixmap;
}

Qtitan::RibbonGalleryGroup* groupOf(int items)
{
    // The group is created without a parent and handed to setGalleryGroup by the caller. Hues step
    // by 30 degrees modulo 360, so twelve items cover hues 0 to 330.
    auto* group = new Qtitan::RibbonGalleryGroup;
    for (int i = 0; i < items; ++i)
        group->addItem(QString(), swatch(QColor::fromHsv(i * 30 % 360, 200, 200)));
    return group;
}

// A gallery popup with one entry below its gallery.
struct Popup {
    // The gallery is added before the plain entry because popupGallery only looks at the first
    // entry, as the PopupGalleryIsTheFirstWidgetEntryOnly test shows.
    Popup()
    {
        gallery = new CvqRibbonGalleryEx;
        menu.addWidget(gallery);
        below = menu.addAction(QStringLiteral("More styles..."));
    }
    // This is the menu height outside the gallery: 4 pixels plus the height of the entry below.
    // The size tests expect the menu height to be this plus the group height.
    int extra() { return 4 + menu.actionGeometry(below).height(); }

    GalleryPopupMenu menu;
    CvqRibbonGalleryEx* gallery = nullptr;
    QAction* below = nullptr;
};

TEST(GalleryPopupMenuTest, HeightCapIsSeventyPercentOfTheScreen)
{
    GalleryPopupMenu menu;
    const int screenHeight = menu.screen()->geometry().height();
    // The cap is truncated after a float multiply. For example, a 1000-pixel-high screen gives
    // 700. An empty menu also reports the cap as its height.
    EXPECT_EQ(menu.heightCap(), int(float(screenHeight) * 0.7f));
    EXPECT_EQ(menu.calculateMenuHeight(), menu.heightCap());
}

TEST(GalleryPopupMenuTest, SizesToTheGroupBelowTheCapAndScrollsAtIt)
{
    struct Case {
        int heightFromCap; // group height = cap - extra - this
        bool scrolls;
    };
    // Scrolling starts as soon as extra plus group height reaches the cap. For example, with a cap
    // of 700 and an extra of 30, a group height of 669 gives a 699-high menu without a scroll bar,
    // while 670 pins the menu at 700 with a scroll bar.
    for (const Case c : {Case{1, false}, Case{60, false}, Case{0, true}, Case{-100, true}}) {
        Popup p;
        const int cap = p.menu.heightCap();
        const int extra = p.extra();
        const int groupHeight = cap - extra - c.heightFromCap;
        p.menu.setGalleryGroupSize(QSize(357, groupHeight));
        p.menu.setGalleryGroup(groupOf(12));
        SCOPED_TRACE(c.heightFromCap);
        if (c.scrolls) {
            // When the gallery scrolls, the width grows by 14 for the scroll bar and the gallery
            // gets whatever height the cap leaves after the entry below.
            EXPECT_EQ(p.menu.size(), QSize(357 + 14, cap));
            EXPECT_EQ(p.gallery->size(), QSize(357 + 14, cap - extra));
            EXPECT_EQ(p.gallery->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        } else {
            EXPECT_EQ(p.menu.size(), QSize(357, extra + groupHeight));
            EXPECT_EQ(p.gallery->size(), QSize(357, groupHeight));
            EXPECT_EQ(p.gallery->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        }
        // Both branches fix the menu size by making its minimum equal its maximum.
        EXPECT_EQ(p.menu.minimumSize(), p.menu.maximumSize());
    }
}

// If no group size is set, galleryGroupSize stays at (-1, -1) and the menu's maximum size is left
// alone, but the group is still installed.
TEST(GalleryPopupMenuTest, WithoutAGroupSizeTheKitSizeStays)
{
    Popup p;
    const QSize before = p.menu.maximumSize();
    p.menu.setGalleryGroup(groupOf(3));
    EXPECT_EQ(p.menu.maximumSize(), before);
    EXPECT_EQ(p.menu.galleryGroupSize(), QSize(-1, -1));
    EXPECT_EQ(p.menu.galleryGroup()->itemCount(), 3);
}

// A widget entry placed after a plain action is not found, so both the gallery and its group read
// back as null.
TEST(GalleryPopupMenuTest, PopupGalleryIsTheFirstWidgetEntryOnly)
{
    GalleryPopupMenu menu;
    EXPECT_EQ(menu.popupGallery(), nullptr);
    menu.addAction(QStringLiteral("plain"));
    menu.addWidget(new CvqRibbonGalleryEx);
    EXPECT_EQ(menu.popupGallery(), nullptr);
    EXPECT_EQ(menu.galleryGroup(), nullptr);
}

TEST(GalleryPopupMenuTest, PopupOutsideTheScreenMovesJustEnoughOnEachAxis)
{
    const QRect screen(0, 0, 1000, 800);
    struct Case {
        QRect popup;
        QPoint expected;
    };
    // The screen is 1000 by 800, and each axis moves only as far as needed. For example, a popup
    // at y 700 with height 300 ends at 1000, so it moves to 800 minus 300, which is 500. A popup
    // taller than the screen is put at the top edge.
    const Case cases[] = {
        {QRect(100, 100, 200, 300), QPoint(100, 100)},   // inside: stays
        {QRect(100, 700, 200, 300), QPoint(100, 500)},   // bottom out: up to fit, x kept
        {QRect(900, 100, 200, 300), QPoint(800, 100)},   // right out: left to fit
        {QRect(-50, -20, 200, 300), QPoint(0, 0)},       // top-left out
        {QRect(950, 750, 200, 300), QPoint(800, 500)},   // both
        {QRect(100, 100, 200, 900), QPoint(100, 0)},     // taller than the screen: top edge
    };
    for (const Case& c : cases)
        EXPECT_EQ(GalleryPopupMenu::fittedPosition(c.popup, screen), c.expected) << c.popup.y();
}

TEST(GalleryPopupMenuTest, ShownPopupStaysOnItsScreen)
{
    Popup p;
    p.menu.setGalleryGroupSize(QSize(200, 100));
    p.menu.setGalleryGroup(groupOf(4));
    const QRect area = p.menu.screen()->geometry();
    // The popup is asked to open 10 pixels above the screen bottom. It is moved up to stay on the
    // screen, and its x position is kept.
    p.menu.popup(QPoint(area.left() + 20, area.bottom() - 10));
    ASSERT_TRUE(p.menu.isVisible());
    EXPECT_TRUE(area.contains(p.menu.geometry())) << p.menu.geometry().y();
    EXPECT_EQ(p.menu.x(), area.left() + 20);
    p.menu.hide();
}

struct GalleryPair {
    // The popup is parented to the inline gallery and holds its own CvqRibbonGalleryEx. That
    // gallery gets either the very same group object or a second group of six items. Showing the
    // inline gallery gives itemRect real positions for the mouse clicks.
    GalleryPair(bool checkable, bool sharedGroup)
    {
        inline_.setCheckable(checkable);
        inline_.setItemSize(QSize(30, 30));
        inline_.setGalleryGroup(groupOf(6));
        auto* drop = new CvqRibbonGalleryEx;
        popup = new GalleryPopupMenu(&inline_);
        popup->addWidget(drop);
        popup->setGalleryGroup(sharedGroup ? inline_.galleryGroup() : groupOf(6));
        inline_.setPopupMenu(popup);
        inline_.resize(200, 60);
        inline_.show();
    }
    void click(int index)
    {
        QTest::mouseClick(&inline_, Qt::LeftButton, {}, inline_.itemRect(index).center());
    }
    CvqRibbonGalleryEx inline_;
    GalleryPopupMenu* popup = nullptr;
};

TEST(CvqRibbonGalleryExTest, CheckableGalleryKeepsItsDropDownInStep)
{
    // The check on item 2 must reach the drop-down gallery whether or not the two galleries share
    // a group.
    for (bool shared : {true, false}) {
        GalleryPair pair(true, shared);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pair.inline_));
        pair.click(2);
        EXPECT_EQ(pair.inline_.checkedIndex(), 2);
        EXPECT_EQ(pair.popup->popupGallery()->checkedIndex(), 2) << shared;
    }
}

TEST(CvqRibbonGalleryExTest, PlainCommandGalleryKeepsNoMark)
{
    // On a non-checkable gallery a click still emits itemClicked, but it leaves no checked index
    // or item behind.
    GalleryPair pair(false, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pair.inline_));
    Qtitan::RibbonGalleryItem* clicked = nullptr;
    QObject::connect(&pair.inline_, &Qtitan::RibbonGallery::itemClicked,
                     [&clicked](Qtitan::RibbonGalleryItem* item) { clicked = item; });
    pair.click(1);
    ASSERT_NE(clicked, nullptr);
    EXPECT_EQ(clicked->index(), 1);
    EXPECT_EQ(pair.inline_.checkedIndex(), -1);
    EXPECT_EQ(pair.inline_.checkedItem(), nullptr);
}

TEST(CvqRibbonGalleryExTest, NoTopOrBottomMargin)
{
    CvqRibbonGalleryEx gallery;
    // The qualified call reaches the base class margins. The override zeroes only the top and
    // bottom margins.
    const QMargins kit = gallery.Qtitan::RibbonGallery::margins();
    const QMargins own = gallery.margins();
    EXPECT_EQ(own.top(), 0);
    EXPECT_EQ(own.bottom(), 0);
    EXPECT_EQ(own.left(), kit.left());
    EXPECT_EQ(own.right(), kit.right());
}

// Counts the wheel events that reach it from its child gallery.
class WheelParent : public QWidget {
public:
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        ++wheels;
        // The event is accepted so the count stays with this widget.
        event->accept();
    }
};

TEST(CvqRibbonGalleryExTest, ZeroDeltaAndContinuingGesturesGoNowhere)
{
    WheelParent parent;
    auto* gallery = new CvqRibbonGalleryEx(&parent);
    gallery->setItemSize(QSize(30, 30));
    // Forty items in two columns give twenty rows of 30 pixels, which is more than the 60-pixel
    // height, so the scroll bar has a range, as checked below.
    gallery->setGalleryGroup(groupOf(40));
    gallery->setColumnCount(2);
    // With animation off, the scroll value changes right away, so the assertions can read it
    // straight after sending the event.
    gallery->setScrollAnimationEnabled(false);
    gallery->setGeometry(0, 0, 80, 60);
    parent.resize(100, 100);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    ASSERT_GT(gallery->verticalScrollBar()->maximum(), 0);

    // The pixel delta is empty and only the angle delta is set, so each call sends a plain wheel
    // notch in the given phase.
    const auto wheel = [gallery](QPoint delta, Qt::ScrollPhase phase) {
        QWheelEvent event(QPointF(10, 10), gallery->mapToGlobal(QPointF(10, 10)), QPoint(), delta, Qt::NoButton,
                          Qt::NoModifier, phase, false);
        QApplication::sendEvent(gallery, &event);
    };
    // A zero delta and the update, end and momentum phases of a gesture are neither scrolled nor
    // passed on to the parent.
    wheel(QPoint(0, 0), Qt::NoScrollPhase);
    for (Qt::ScrollPhase phase : {Qt::ScrollUpdate, Qt::ScrollEnd, Qt::ScrollMomentum})
        wheel(QPoint(0, -120), phase);
    EXPECT_EQ(parent.wheels, 0);
    EXPECT_EQ(gallery->verticalScrollBar()->value(), 0);

    // A plain notch with no gesture phase scrolls the gallery down.
    wheel(QPoint(0, -120), Qt::NoScrollPhase);
    EXPECT_GT(gallery->verticalScrollBar()->value(), 0);
}

} // namespace

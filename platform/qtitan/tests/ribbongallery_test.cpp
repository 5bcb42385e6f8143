#include <gtest/gtest.h>

#include "qtitan/OfficePopupMenu.h"
#include "qtitan/RibbonBar.h"
#include "qtitan/RibbonGallery.h"
#include "qtitan/RibbonGalleryControl.h"
#include "qtitan/RibbonGalleryGroup.h"
#include "qtitan/RibbonGalleryItem.h"
#include "qtitan/RibbonGroup.h"
#include "qtitan/RibbonPage.h"

#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using namespace Qtitan;

namespace {

// A sprite of three 10x10 cells: red, green, blue.
QPixmap sprite()
{
    QPixmap map(30, 10);
    QPainter p(&map);
    p.fillRect(0, 0, 10, 10, Qt::red);
    p.fillRect(10, 0, 10, 10, Qt::green);
    p.fillRect(20, 0, 10, 10, Qt::blue);
    return map;
}

QColor centreOf(const QIcon& icon)
{
    return icon.pixmap(10, 10).toImage().pixelColor(5, 5);
}

// A window whose ribbon has one page, "Design", with one group, "Styles".
struct StylesRibbon {
    QMainWindow window;
    RibbonGroup* group = nullptr;

    StylesRibbon()
    {
        auto* bar = new RibbonBar(&window);
        window.setMenuBar(bar);
        window.resize(1000, 300);
        group = bar->addPage(QStringLiteral("Design"))->addGroup(QStringLiteral("Styles"));
    }
};

TEST(RibbonGalleryGroup, ItemsSeparatorsAndSpriteCells)
{
    RibbonGalleryGroup group;
    QSignalSpy changed(&group, &RibbonGalleryGroup::itemsChanged);
    RibbonGalleryItem* heading = group.addSeparator(QStringLiteral("Colours"));
    RibbonGalleryItem* green = group.addItemFromMap(QString(), 1, sprite(), QSize(10, 10), QColor());
    RibbonGalleryItem* blue = group.addItemFromMap(QString(), 2, sprite(), QSize(10, 10), QColor());
    RibbonGalleryItem* outside = group.addItemFromMap(QString(), 7, sprite(), QSize(10, 10), QColor());
    QPixmap keyed(10, 10);
    keyed.fill(Qt::magenta);
    RibbonGalleryItem* clear = group.addItem(QStringLiteral("Clear"), keyed, Qt::magenta);
    auto* appended = new RibbonGalleryItem;
    group.appendItem(appended);

    EXPECT_EQ(group.itemCount(), 6);
    EXPECT_GE(changed.count(), 6);
    EXPECT_TRUE(heading->isSeparator());
    EXPECT_EQ(heading->caption(), QStringLiteral("Colours"));
    EXPECT_FALSE(green->isSeparator());
    EXPECT_EQ(centreOf(green->icon()), QColor(Qt::green));
    EXPECT_EQ(centreOf(blue->icon()), QColor(Qt::blue));
    EXPECT_TRUE(outside->icon().isNull()); // no cell 7 in a three-cell sprite
    EXPECT_EQ(clear->icon().pixmap(10, 10).toImage().pixelColor(5, 5).alpha(), 0);
    EXPECT_EQ(appended->group(), &group);
    EXPECT_EQ(appended->index(), 5);
    EXPECT_EQ(group.item(6), nullptr);

    green->setData(777, QStringLiteral("ID_COLOUR"));
    green->setData(778, 12);
    green->setToolTip(QStringLiteral("Green"));
    EXPECT_EQ(green->data(777).toString(), QStringLiteral("ID_COLOUR"));
    EXPECT_EQ(green->data(778).toInt(), 12);
    EXPECT_EQ(green->toolTip(), QStringLiteral("Green"));
    EXPECT_FALSE(green->data(780).isValid());

    delete blue; // deleted directly: drops out
    EXPECT_EQ(group.itemCount(), 5);
    EXPECT_EQ(group.indexOf(clear), 3);
    group.clear();
    EXPECT_EQ(group.itemCount(), 0);
}

TEST(RibbonGalleryGroup, SharedParentlessGroupIsDeletedOnceByTheLastGallery)
{
    QPointer<RibbonGalleryGroup> shared = new RibbonGalleryGroup;
    shared->addItem(QStringLiteral("a"));
    auto* first = new RibbonGallery;
    auto* second = new RibbonGallery;
    first->setGalleryGroup(shared);
    second->setGalleryGroup(shared);
    delete first;
    ASSERT_FALSE(shared.isNull());
    EXPECT_EQ(second->itemCount(), 1);
    delete second;
    EXPECT_TRUE(shared.isNull());

    // Showing another group lets go of the old one.
    QPointer<RibbonGalleryGroup> old = new RibbonGalleryGroup;
    RibbonGallery gallery;
    gallery.setGalleryGroup(old);
    gallery.setGalleryGroup(new RibbonGalleryGroup);
    EXPECT_TRUE(old.isNull());

    // A group with a parent stays its parent's.
    QObject owner;
    QPointer<RibbonGalleryGroup> owned = new RibbonGalleryGroup(&owner);
    {
        RibbonGallery a;
        a.setGalleryGroup(owned);
    }
    EXPECT_FALSE(owned.isNull());

    // Deleting a shown group yourself is allowed.
    auto* mine = new RibbonGalleryGroup;
    RibbonGallery b;
    b.setGalleryGroup(mine);
    delete mine;
    EXPECT_EQ(b.galleryGroup(), nullptr);
    EXPECT_EQ(b.itemCount(), 0);
}

TEST(RibbonGallery, GridSeparatorsAndSizeHint)
{
    // Two headed groups of 7 and 3 items of 71x61 in five columns.
    auto* group = new RibbonGalleryGroup;
    group->addSeparator(QStringLiteral("Classic"));
    for (int i = 0; i < 7; ++i)
        group->addItem(QString());
    group->addSeparator(QStringLiteral("Modern"));
    for (int i = 0; i < 3; ++i)
        group->addItem(QString());
    RibbonGallery gallery;
    gallery.setGalleryGroup(group);
    gallery.setItemSize(QSize(71, 61));
    gallery.setColumnCount(5);
    EXPECT_EQ(gallery.sizeHint(), QSize(5 * 71 + 2, 2 * 19 + 3 * 61 + 2));

    gallery.resize(gallery.sizeHint());
    const QPoint origin(1, 1);
    EXPECT_EQ(gallery.itemRect(0), QRect(origin, QSize(5 * 71, 19)));
    EXPECT_EQ(gallery.itemRect(1), QRect(origin + QPoint(0, 19), QSize(71, 61)));
    EXPECT_EQ(gallery.itemRect(6), QRect(origin + QPoint(0, 19 + 61), QSize(71, 61))); // sixth item wraps
    EXPECT_EQ(gallery.itemRect(8).top(), 1 + 19 + 2 * 61);                           // second heading
    EXPECT_EQ(gallery.itemAt(gallery.itemRect(9).center()), group->item(9));

    gallery.setLabelsVisible(false); // headings take no room: ten items in two rows
    EXPECT_EQ(gallery.sizeHint().height(), 2 * 61 + 2);
    gallery.setLabelsVisible(true);
    group->item(0)->setVisible(false);
    group->item(8)->setVisible(false);
    EXPECT_EQ(gallery.sizeHint().height(), 2 * 61 + 2);
    EXPECT_TRUE(gallery.itemRect(0).isNull());

    gallery.resize(300, 170);
    gallery.bestFit();
    EXPECT_EQ(gallery.columnCount(), (300 - 2) / 71);
}

TEST(RibbonGallery, ClickChecksTheItemAndReportsIt)
{
    auto* group = new RibbonGalleryGroup;
    for (int i = 0; i < 6; ++i)
        group->addItem(QStringLiteral("Item %1").arg(i));
    group->item(4)->setEnabled(false);
    RibbonGallery gallery;
    gallery.setGalleryGroup(group);
    gallery.setItemSize(QSize(40, 40));
    gallery.setColumnCount(3);
    gallery.resize(gallery.sizeHint());
    gallery.show();
    QSignalSpy clicked(&gallery, &RibbonGallery::itemClicked);

    QTest::mouseClick(&gallery, Qt::LeftButton, {}, gallery.itemRect(2).center());
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<RibbonGalleryItem*>(), group->item(2));
    EXPECT_EQ(gallery.checkedItem(), group->item(2));
    EXPECT_EQ(gallery.checkedIndex(), 2);

    QTest::mouseClick(&gallery, Qt::LeftButton, {}, gallery.itemRect(4).center()); // disabled
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(gallery.checkedIndex(), 2);

    gallery.hideSelection();
    EXPECT_TRUE(gallery.isSelectionHidden());
    gallery.setCheckedIndex(5);
    EXPECT_FALSE(gallery.isSelectionHidden());
    gallery.setCheckedIndex(-1);
    EXPECT_EQ(gallery.checkedItem(), nullptr);
    RibbonGalleryGroup foreign;
    gallery.setCheckedItem(foreign.addItem(QStringLiteral("x"))); // not this gallery's item
    EXPECT_EQ(gallery.checkedItem(), nullptr);

    QWheelEvent none(QPointF(5, 5), gallery.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 0), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&gallery, &none);
    EXPECT_FALSE(none.isAccepted());
}

TEST(RibbonGallery, ClickInsideAMenuClosesIt)
{
    QWidget host;
    host.show();
    OfficePopupMenu* menu = OfficePopupMenu::createPopupMenu(&host);
    auto* gallery = new RibbonGallery;
    auto* group = new RibbonGalleryGroup;
    group->addItem(QStringLiteral("one"));
    gallery->setGalleryGroup(group);
    gallery->resize(200, 100);
    menu->addWidget(gallery);
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QSignalSpy clicked(gallery, &RibbonGallery::itemClicked);
    const QPoint at = gallery->itemRect(0).center();
    QTest::mousePress(gallery, Qt::LeftButton, {}, at);
    QTest::mouseRelease(gallery, Qt::LeftButton, {}, at);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(menu->isVisible());
}

// A ribbon gallery of 30 styles, four at a time, with a drop-down gallery of
// the same styles whose small items would cover the arrow's place if the
// drop-down lay over it. Shown; at the screen's bottom when asked, where the
// drop-down has no room under the gallery and is moved up over it.
struct ArrowGallery {
    StylesRibbon ribbon;
    QMainWindow& window = ribbon.window;
    RibbonGallery* gallery = nullptr;
    RibbonGalleryGroup* group = new RibbonGalleryGroup;
    OfficePopupMenu* popup = nullptr;
    RibbonGallery* dropDown = new RibbonGallery;

    enum Place { AnywhereOnScreen, AtTheScreensBottom };
    explicit ArrowGallery(Place place)
    {
        auto* control = new RibbonGalleryControl;
        ribbon.group->addControl(control);
        gallery = new RibbonGallery(control);
        for (int i = 0; i < 30; ++i)
            group->addItem(QStringLiteral("Style %1").arg(i));
        gallery->setLabelsVisible(false);
        gallery->setRowCount(1);
        gallery->setItemSize(QSize(40, 50));
        gallery->setColumnCount(4);
        gallery->setGalleryGroup(group);
        popup = OfficePopupMenu::createPopupMenu(&window);
        dropDown->setGalleryGroup(group);
        dropDown->setItemSize(QSize(30, 30));
        dropDown->resize(300, 120);
        popup->addWidget(dropDown);
        gallery->setPopupMenu(popup);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (place == AtTheScreensBottom) {
            const QRect screen = window.screen()->availableGeometry();
            window.move(screen.left(), screen.bottom() - gallery->mapTo(&window, QPoint(0, gallery->height())).y() - 40);
            QCoreApplication::processEvents();
        }
    }

    // The arrow that opens the drop-down, in the window.
    QPoint arrow() const { return gallery->mapTo(&window, QPoint(gallery->width() - 7, gallery->height() - 5)); }
    bool dropDownItemUnderTheArrow() const
    {
        return dropDown->itemAt(dropDown->mapFromGlobal(window.mapToGlobal(arrow()))) != nullptr;
    }
};

// The drop-down opens on the press: the release that follows is no click,
// also where the drop-down lies over the arrow (at the screen's bottom) and
// the release lands on one of its items. The events go through the window,
// as a real mouse's do, so Qt routes the release to the open popup.
TEST(RibbonGallery, ReleaseOfTheArrowPressInTheOpenDropDownIsNoClick)
{
    ArrowGallery g(ArrowGallery::AtTheScreensBottom);
    RibbonGallery* dropDown = g.dropDown;
    OfficePopupMenu* popup = g.popup;
    QSignalSpy clicked(dropDown, &RibbonGallery::itemClicked);
    QSignalSpy ribbonClicked(g.gallery, &RibbonGallery::itemClicked);

    QTest::mousePress(g.window.windowHandle(), Qt::LeftButton, {}, g.arrow());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    ASSERT_TRUE(g.dropDownItemUnderTheArrow());
    QTest::mouseRelease(g.window.windowHandle(), Qt::LeftButton, {}, g.arrow());
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(ribbonClicked.count(), 0);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(dropDown->checkedItem(), nullptr);

    // A real click on an item of the open drop-down applies it and closes it.
    const QPoint item = dropDown->mapTo(popup, dropDown->itemRect(5).center());
    QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {}, item);
    QCoreApplication::processEvents();
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<RibbonGalleryItem*>(), g.group->item(5));
    EXPECT_FALSE(popup->isVisible());
}

// A double click on the arrow picks nothing: the drop-down opens under the
// gallery, clear of its arrow, and the second click on the arrow closes it
// again, as a tool button's menu does; where the drop-down has to lie over
// the arrow, the second press there is still the arrow's.
TEST(RibbonGallery, ADoubleClickOnTheArrowPicksNothing)
{
    for (ArrowGallery::Place place : {ArrowGallery::AnywhereOnScreen, ArrowGallery::AtTheScreensBottom}) {
        SCOPED_TRACE(place == ArrowGallery::AnywhereOnScreen ? "drop-down under the gallery" : "at the screen's bottom");
        ArrowGallery g(place);
        QSignalSpy clicked(g.dropDown, &RibbonGallery::itemClicked);
        QSignalSpy ribbonClicked(g.gallery, &RibbonGallery::itemClicked);
        QSignalSpy shown(g.popup, &QMenu::aboutToShow);
        for (int attempt = 0; attempt < 2; ++attempt) {
            QTest::mouseDClick(g.window.windowHandle(), Qt::LeftButton, {}, g.arrow());
            QCoreApplication::processEvents();
            EXPECT_EQ(shown.count(), attempt + 1) << "opened once by the double click";
            EXPECT_EQ(clicked.count(), 0);
            EXPECT_EQ(ribbonClicked.count(), 0);
            EXPECT_EQ(g.dropDown->checkedItem(), nullptr);
            EXPECT_FALSE(g.popup->isVisible());
            g.popup->close();
            QCoreApplication::processEvents();
        }
        // Where the drop-down lay.
        QTest::mousePress(g.window.windowHandle(), Qt::LeftButton, {}, g.arrow());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(g.popup));
        if (place == ArrowGallery::AnywhereOnScreen) {
            EXPECT_FALSE(g.popup->geometry().contains(g.window.mapToGlobal(g.arrow())));
            EXPECT_GE(g.popup->y(), g.gallery->mapToGlobal(QPoint(0, g.gallery->height())).y());
        } else {
            EXPECT_TRUE(g.dropDownItemUnderTheArrow());
        }
        QTest::mouseRelease(g.window.windowHandle(), Qt::LeftButton, {}, g.arrow());
        g.popup->close();
        QCoreApplication::processEvents();
    }
}

// A drop-down ends with commands of its own under its gallery ("Save Current
// Style..."). Where it opens upwards over the arrow with such a command under
// it, the second press of the double click that opened it lands on the
// command: it closes the drop-down and runs nothing. A click of its own runs it.
TEST(RibbonGallery, ADoubleClickOnTheArrowRunsNoCommandOfADropDownOverIt)
{
    ArrowGallery g(ArrowGallery::AtTheScreensBottom);
    g.popup->addSeparator();
    QAction* save = g.popup->addAction(QStringLiteral("Save Current Style..."));
    QSignalSpy triggered(save, &QAction::triggered);
    QSignalSpy shown(g.popup, &QMenu::aboutToShow);
    const auto arrowOnScreen = [&g] { return g.window.mapToGlobal(g.arrow()); };
    const auto open = [&g] {
        QTest::mouseClick(g.window.windowHandle(), Qt::LeftButton, {}, g.arrow());
        return QTest::qWaitForWindowExposed(g.popup);
    };

    // The window moved so that the arrow lies on the command, the drop-down
    // staying lifted to the screen's bottom.
    ASSERT_TRUE(open());
    const int onCommand = g.popup->mapToGlobal(g.popup->actionGeometry(save).center()).y();
    g.popup->close();
    g.window.move(g.window.pos() + QPoint(0, onCommand - arrowOnScreen().y()));
    QCoreApplication::processEvents();
    ASSERT_TRUE(open());
    ASSERT_EQ(g.popup->actionAt(g.popup->mapFromGlobal(arrowOnScreen())), save) << "the command lies on the arrow";
    g.popup->close();
    QCoreApplication::processEvents();
    shown.clear();

    for (int attempt = 0; attempt < 2; ++attempt) {
        QTest::mouseDClick(g.window.windowHandle(), Qt::LeftButton, {}, g.arrow());
        QCoreApplication::processEvents();
        EXPECT_EQ(shown.count(), attempt + 1) << "opened by the double click";
        EXPECT_EQ(triggered.count(), 0) << "the second click ran the command under the arrow";
        EXPECT_FALSE(g.popup->isVisible()) << "the second click closes the drop-down";
        g.popup->close();
        QCoreApplication::processEvents();
    }

    ASSERT_TRUE(open());
    const QPoint command = g.popup->actionGeometry(save).center();
    QTest::mouseClick(g.popup->windowHandle(), Qt::LeftButton, {}, command);
    QCoreApplication::processEvents();
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_FALSE(g.popup->isVisible());
}

// As in QMenu, a press made in the open drop-down and released on another
// item clicks the item under the release.
TEST(RibbonGallery, APressInTheDropDownReleasedOnAnotherItemClicksThatItem)
{
    ArrowGallery g(ArrowGallery::AnywhereOnScreen);
    QSignalSpy clicked(g.dropDown, &RibbonGallery::itemClicked);
    QTest::mouseClick(g.window.windowHandle(), Qt::LeftButton, {}, g.arrow());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(g.popup));
    ASSERT_EQ(clicked.count(), 0);
    const QPoint from = g.dropDown->mapTo(g.popup, g.dropDown->itemRect(1).center());
    const QPoint to = g.dropDown->mapTo(g.popup, g.dropDown->itemRect(7).center());
    QTest::mousePress(g.popup->windowHandle(), Qt::LeftButton, {}, from);
    QTest::mouseMove(g.popup->windowHandle(), to);
    QTest::mouseRelease(g.popup->windowHandle(), Qt::LeftButton, {}, to);
    QCoreApplication::processEvents();
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).value<RibbonGalleryItem*>(), g.group->item(7));
    EXPECT_FALSE(g.popup->isVisible());
}

TEST(RibbonGalleryControl, HoldsItsGalleryOnARibbonGroup)
{
    StylesRibbon ribbon;
    QMainWindow& window = ribbon.window;
    RibbonGroup* ribbonGroup = ribbon.group;
    window.show();

    auto* control = new RibbonGalleryControl;
    using Def = RibbonControlSizeDefinition;
    for (Def::GroupSize size : {Def::GroupLarge, Def::GroupPopup}) {
        control->sizeDefinition(size)->setMaximumItemCount(5);
        control->sizeDefinition(size)->setMinimumItemCount(5);
    }
    control->setContentsMargins(0, 0, 0, 0);
    ribbonGroup->addControl(control);
    auto* gallery = new RibbonGallery(control);
    auto* group = new RibbonGalleryGroup;
    for (int i = 0; i < 11; ++i)
        group->addItem(QString());
    gallery->setBorderVisible(true);
    gallery->setLabelsVisible(false);
    gallery->setRowCount(1);
    gallery->setItemSize(QSize(43, 53));
    gallery->setColumnCount(5);
    gallery->setGalleryGroup(group);
    gallery->setScrollAnimationEnabled(false);
    QCoreApplication::processEvents();

    EXPECT_EQ(control->widget(), gallery);
    EXPECT_EQ(control->width(), 5 * 43 + 2 + 15);
    EXPECT_EQ(control->height(), 66);
    EXPECT_EQ(gallery->geometry(), control->rect());
    EXPECT_FALSE(gallery->verticalScrollBar()->isVisible()); // buttons scroll it on the ribbon

    // The lower button opens the drop-down.
    auto* popup = OfficePopupMenu::createPopupMenu(&window);
    popup->addAction(QStringLiteral("More styles"));
    gallery->setPopupMenu(popup);
    bool shown = false;
    QObject::connect(popup, &QMenu::aboutToShow, [&] {
        shown = true;
        QTimer::singleShot(0, popup, &QMenu::close);
    });
    QTest::mouseClick(gallery, Qt::LeftButton, {}, QPoint(gallery->width() - 7, gallery->height() - 5));
    EXPECT_TRUE(shown);

    // The middle button scrolls one row down.
    QTest::mouseClick(gallery, Qt::LeftButton, {}, QPoint(gallery->width() - 7, gallery->height() / 2));
    EXPECT_EQ(gallery->verticalScrollBar()->value(), 53);
}

} // namespace

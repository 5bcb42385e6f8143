// A host may close the document window, and so delete the ribbon's view
// controller with its command bridge, from inside any block the bridge
// calls. Nothing of the bridge, the gallery or the font control may be used
// once the block returns (an AddressSanitizer build reports any such use).
#include <gtest/gtest.h>

#include "CRibbonFontControl.h"
#include "CvqRibbonGalleryEx.h"

#include "fixtureribbon.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using ribbontest::FixtureBundle;
using ribbontest::FixtureWindow;

// One page: a button whose menu holds an entry and a popup gallery, and the font control.
void describeGalleryAndFont(FixtureBundle& bundle)
{
    // Two gallery items under group tag 5, each with its own "pick:" entry (tags 1 and 2), so
    // clicking item 0 has a command to send to the host.
    const QVariantMap galleryGroup{{"type", "GALLERY_GROUP"}, {"count", 2}, {"tag", 5},
                                   {"menu", QVariantList{QVariantMap{{"action", "pick:"}, {"tag", 1}},
                                                         QVariantMap{{"action", "pick:"}, {"tag", 2}}}}};
    // The first row finds the popup gallery by this identifier.
    const QVariantMap popupEntry{{"type", "GALLERY_POPUP"}, {"identifier", "ID_COLOURS"},
                                 {"galleryItemWidth", 40}, {"galleryItemHeight", 40},
                                 {"galleryPopup", QVariantList{galleryGroup}}};
    const QVariantMap plain{{"title", "Plain"}, {"action", "plain:"}};
    // The button's menu holds a plain entry and the popup gallery, so opening it asks the host to
    // validate entries.
    const QVariantMap button{{"identifier", "ID_COLOUR_BUTTON"}, {"title", "Colours"},
                             {"menu", QVariantList{plain, popupEntry}}};
    // The font size combobox carries "setFontSize:" with tag 2; the fourth row activates it so a
    // value reaches sendDataToHandler.
    const QVariantMap font{{"type", "CONTROL"}, {"identifier", ID_RIBBON_FONT_ITEM_VALUE}, {"title", "Font"},
                           {"controls", QVariantMap{{ID_RIBBON_FONT_CTRL_CMB_FONT_SIZE,
                                                     QVariantMap{{"action", "setFontSize:"}, {"tag", 2}}}}}};
    const QVariantMap group{{"identifier", "ID_GROUP"}, {"title", "Group"}, {"GroupItems", QVariantList{button, font}}};
    // The config plist lists page names, and each name is added as a plist of its own describing
    // that page.
    bundle.addPlist("QtitanRibbonToolbarConfig", QVariantMap{{"Pages", QVariantList{"Page"}}});
    bundle.addPlist("Page", QVariantMap{{"identifier", "ID_PAGE"}, {"title", "Page"}, {"Groups", QVariantList{group}}});
}

// Runs trigger from the event loop and turns it until the controller is
// gone and deferred deletions have run (bounded).
bool runUntilClosed(FixtureWindow& fixture, const std::function<void()>& trigger)
{
    // Queued rather than called, so the trigger runs from the event loop as a real click would,
    // and the controller can be destroyed inside a nested call.
    QTimer::singleShot(0, trigger);
    // The deadline stops a bridge that never reaches the host from hanging the test; it fails
    // instead.
    const QDeadlineTimer deadline(5000);
    while (fixture.controller && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Objects released with deleteLater are freed only by DeferredDelete events, so these are sent
    // before the caller checks its QPointer.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return !fixture.controller;
}

TEST(BridgeTeardown, HostClosingTheWindowInsideItsBlockEndsTheBridgesWork)
{
    struct Row {
        const char* name;
        // Sets off a command, value or validation through the real widgets;
        // the host closes the window at its first block call after arm().
        std::function<void(FixtureWindow&, const std::function<void()>& arm)> trigger;
    };
    const Row rows[] = {
        {"a clicked gallery item",
         [](FixtureWindow& fixture, const std::function<void()>& arm) {
             // If several galleries carry this identifier, the last one found wins.
             Quillmap::CvqRibbonGalleryEx* gallery = nullptr;
             for (auto* g : fixture.controller->ribbonBar()->findChildren<Quillmap::CvqRibbonGalleryEx*>())
                 if (g->property(CRibbonControlHelper::propertyKeyIdentifier).toString() == "ID_COLOURS")
                     gallery = g;
             ASSERT_TRUE(gallery);
             // The popup gallery lives in a QMenu window, which must be shown and exposed before a
             // click can reach the gallery.
             auto* menu = qobject_cast<QMenu*>(gallery->window());
             ASSERT_TRUE(menu);
             menu->popup(fixture.window->mapToGlobal(QPoint(20, 20)));
             ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
             const QRect rect = gallery->itemRect(0);
             ASSERT_FALSE(rect.isNull());
             // Arming only now keeps host calls made during setup, such as validation while the
             // menu pops up, from closing the window early.
             arm();
             QTest::mouseClick(gallery, Qt::LeftButton, {}, rect.center());
         }},
        {"a menu validated before it shows",
         [](FixtureWindow& fixture, const std::function<void()>& arm) {
             QAction* button = ribbontest::actionById(fixture.controller.get(), "ID_COLOUR_BUTTON");
             ASSERT_TRUE(button && button->menu());
             arm();
             // Emitting aboutToShow drives the bridge's validation without opening the menu.
             emit button->menu()->aboutToShow();
         }},
        {"the font control validated before it shows",
         [](FixtureWindow& fixture, const std::function<void()>& arm) {
             auto* popup = fixture.controller->ribbonBar()->findChild<QMenu*>(ID_RIBBON_FONT_ITEM_VALUE);
             ASSERT_TRUE(popup);
             arm();
             emit popup->aboutToShow();
         }},
        {"a value of the font control",
         [](FixtureWindow& fixture, const std::function<void()>& arm) {
             auto* font = fixture.controller->ribbonBar()->findChild<Quillmap::CRibbonFontControl*>(
                 ID_RIBBON_FONT_ITEM_VALUE);
             ASSERT_TRUE(font);
             QComboBox* size = font->fontSizeList();
             ASSERT_TRUE(size);
             // The size is chosen before arming, so the activation below reports an index that is
             // already set.
             Quillmap::CRibbonFontControl::setCombobox(size, "12");
             arm();
             emit size->activated(size->currentIndex());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh fixture, because the row destroys its controller.
        FixtureWindow fixture(describeGalleryAndFont);
        // QPointer becomes null when the bridge is deleted, which the last check relies on.
        QPointer<CRibbonControlHelper> bridge = fixture.controller->ribbonBar()->getRibbonControlHelper();
        int hostCalls = 0;
        int focusCalls = 0;
        bool armed = false;
        // The flag is cleared before the controller is reset, so a block called again during
        // destruction does nothing and hostCalls counts one close.
        const auto close = [&] {
            if (!armed)
                return;
            armed = false;
            ++hostCalls;
            fixture.controller.reset();
        };
        // All four blocks close the window, so whichever one the trigger reaches ends the
        // controller.
        fixture.controller->performedActionBlock = [&](const QString&, const QString&, int, int, const QVariant&) {
            close();
        };
        fixture.controller->sendDataToHandlerBlock = [&](const QString&, const QString&, int, const QVariant&) {
            close();
        };
        fixture.controller->validateMenuItemBlock = [&](const QString&, const QString&, const QString&, int,
                                                        QVariant*) {
            close();
            // The reply marks the entry enabled, so validation completes as it would with a live
            // host.
            return QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
        };
        fixture.controller->validateGalleryItemBlock = [&](const QString&, const QString&, int) {
            close();
            return QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
        };
        // Counts requests for the view to hand focus back to; once the controller is gone none may
        // arrive.
        fixture.controller->currentViewFromMapWindowControllerBlock = [&]() -> QWidget* {
            ++focusCalls;
            return fixture.mapView;
        };

        EXPECT_TRUE(runUntilClosed(fixture, [&] { row.trigger(fixture, [&armed] { armed = true; }); }));
        EXPECT_EQ(hostCalls, 1);
        EXPECT_EQ(focusCalls, 0) << "the focus is not returned through a window that is gone";
        EXPECT_FALSE(bridge) << "the bridge goes with its controller";
    }
}

} // namespace

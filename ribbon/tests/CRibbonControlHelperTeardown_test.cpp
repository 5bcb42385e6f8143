// A host may close the document window, and so delete the ribbon's view
// controller with its command bridge, from inside any block the bridge
// calls. Nothing of the bridge, the gallery or the font control may be used
// once the block returns (an AddressSanitizer build reports any such use).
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
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using ribbontest::FixtureBundle;
using ribbontest::FixtureWindow;

// One page: a button whose menu holds a popup gallery, and the font control.
void describeGalleryAndFont(FixtureBundle& bundle)
{
    const QVariantMap galleryGroup{{"type", "GALLERY_GROUP"}, {"count", 2}, {"tag", 5},
                                   {"menu", QVariantList{QVariantMap{{"action", "pick:"}, {"tag", 1}},
                                                         QVariantMap{{"action", "pick:"}, {"tag", 2}}}}};
    const QVariantMap popupEntry{{"type", "GALLERY_POPUP"}, {"identifier", "ID_COLOURS"},
                                 {"galleryItemWidth", 40}, {"galleryItemHeight", 40},
                                 {"galleryPopup", QVariantList{galleryGroup}}};
    const QVariantMap button{{"identifier", "ID_COLOUR_BUTTON"}, {"title", "Colours"}, {"menu", QVariantList{popupEntry}}};
    const QVariantMap font{{"type", "CONTROL"}, {"identifier", ID_RIBBON_FONT_ITEM_VALUE}, {"title", "Font"},
                           {"controls", QVariantMap{{ID_RIBBON_FONT_CTRL_CMB_FONT_SIZE,
                                                     QVariantMap{{"action", "setFontSize:"}, {"tag", 2}}}}}};
    const QVariantMap group{{"identifier", "ID_GROUP"}, {"title", "Group"}, {"GroupItems", QVariantList{button, font}}};
    bundle.addPlist("QtitanRibbonToolbarConfig", QVariantMap{{"Pages", QVariantList{"Page"}}});
    bundle.addPlist("Page", QVariantMap{{"identifier", "ID_PAGE"}, {"title", "Page"}, {"Groups", QVariantList{group}}});
}

// Runs trigger from the event loop and turns it until the controller is
// gone and deferred deletions have run (bounded).
bool runUntilClosed(FixtureWindow& fixture, const std::function<void()>& trigger)
{
    QTimer::singleShot(0, trigger);
    const QDeadlineTimer deadline(5000);
    while (fixture.controller && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return !fixture.controller;
}

TEST(BridgeTeardown, HostClosingTheWindowInsideItsBlockEndsTheBridgesWork)
{
    struct Row {
        const char* name;
        // Sets off a command or value through the real widgets.
        std::function<void(FixtureWindow&)> trigger;
    };
    const Row rows[] = {
        {"a clicked gallery item",
         [](FixtureWindow& fixture) {
             Quillmap::CvqRibbonGalleryEx* gallery = nullptr;
             for (auto* g : fixture.controller->ribbonBar()->findChildren<Quillmap::CvqRibbonGalleryEx*>())
                 if (g->property(CRibbonControlHelper::propertyKeyIdentifier).toString() == "ID_COLOURS")
                     gallery = g;
             ASSERT_TRUE(gallery);
             auto* menu = qobject_cast<QMenu*>(gallery->window());
             ASSERT_TRUE(menu);
             menu->popup(fixture.window->mapToGlobal(QPoint(20, 20)));
             ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
             const QRect rect = gallery->itemRect(0);
             ASSERT_FALSE(rect.isNull());
             QTest::mouseClick(gallery, Qt::LeftButton, {}, rect.center());
         }},
        {"a value of the font control",
         [](FixtureWindow& fixture) {
             auto* font = fixture.controller->ribbonBar()->findChild<Quillmap::CRibbonFontControl*>(
                 ID_RIBBON_FONT_ITEM_VALUE);
             ASSERT_TRUE(font);
             QComboBox* size = font->fontSizeList();
             ASSERT_TRUE(size);
             Quillmap::CRibbonFontControl::setCombobox(size, "12");
             emit size->activated(size->currentIndex());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FixtureWindow fixture(describeGalleryAndFont);
        QPointer<CRibbonControlHelper> bridge = fixture.controller->ribbonBar()->getRibbonControlHelper();
        fixture.host->galleryReplies["pick:"] = QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
        int hostCalls = 0;
        int focusCalls = 0;
        const auto close = [&] {
            ++hostCalls;
            fixture.controller.reset();
        };
        fixture.controller->performedActionBlock = [&](const QString&, const QString&, int, int, const QVariant&) {
            close();
        };
        fixture.controller->sendDataToHandlerBlock = [&](const QString&, const QString&, int, const QVariant&) {
            close();
        };
        fixture.controller->currentViewFromMapWindowControllerBlock = [&]() -> QWidget* {
            ++focusCalls;
            return fixture.mapView;
        };

        EXPECT_TRUE(runUntilClosed(fixture, [&] { row.trigger(fixture); }));
        EXPECT_EQ(hostCalls, 1);
        EXPECT_EQ(focusCalls, 0) << "the focus is not returned through a window that is gone";
        EXPECT_FALSE(bridge) << "the bridge goes with its controller";
    }
}

} // namespace

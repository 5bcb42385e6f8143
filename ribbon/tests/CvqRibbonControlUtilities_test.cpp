/*
 * Tests the ribbon control helpers against live Qt objects. The first two tests drive the menu
 * walk, which asks a fake host to validate each entry that carries a command and then applies the
 * answers to enabled, checked, title and visibility. Further tests cover the plain visitor walk,
 * the widening of menus, text separators and the checked-state image of icons, including icons
 * whose files are decoded only on first use. The appearance fixture swaps icons between light and
 * dark variants by stored mode data. It resets the effective appearance after each test so the
 * next one starts from the default.
 */
#include <gtest/gtest.h>

#include "CvqImageAction.h"
#include "CvqLazyIcon.h"
#include "CvqRibbonControlUtilities.h"
#include "OvqRibbonControlUtilities.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/QtitanRibbonViewController.h"
#include "ribbondeck/RibbonDataVocabulary.h"
#include "ribbontestsupport.h"

#include <cocoa/appearance.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidgetAction>

namespace {

using Quillmap::CvqRibbonControlUtilities;

// Gives the action the properties the walk reads: the command, the identifier, a title made as
// command plus " title", and the fixed tag 5. These reach the host as the first four validation
// arguments, so entry(&menu, "first:") is recorded as "first:", "", "first: title", "5".
QAction* entry(QMenu* menu, const QString& command, const QString& identifier = {})
{
    QAction* action = menu->addAction(command);
    action->setProperty(CRibbonControlHelper::propertyKeyAction, command);
    action->setProperty(CRibbonControlHelper::propertyKeyIdentifier, identifier);
    action->setProperty(CRibbonControlHelper::propertyKeyActionTitle, command + " title");
    action->setProperty(CRibbonControlHelper::propertyKeyActionTag, 5);
    return action;
}

TEST(CvqRibbonControlUtilities, WalkAsksSubmenuEntriesFirstAndAppliesTheAnswers)
{
    QtitanRibbonViewController controller;
    ribbontest::FakeHost host(&controller);
    QMenu menu;
    QAction* first = entry(&menu, "first:");
    QMenu* sub = menu.addMenu("Sub");
    QAction* inner = entry(sub, "inner:", "ID_INNER");
    menu.addSeparator();
    QAction* last = entry(&menu, "last:");
    // This action gets none of the ribbon properties, so the walk must leave it untouched; the
    // check at the end of the test depends on that.
    QAction* label = menu.addAction("no command");
    host.menuReplies["first:"] = {{QtitanRibbonMenuItemEnabledKey, true}, {QtitanRibbonMenuItemTitleKey, "Renamed"}};
    host.menuReplies["inner:"] = {{QtitanRibbonMenuItemEnabledKey, true}, {QtitanRibbonMenuItemCheckedKey, true}};
    host.menuReplies["last:"] = {{QtitanRibbonMenuItemEnabledKey, true}, {QtitanRibbonMenuItemHiddenKey, true}};
    // QAction ignores setChecked unless the action is checkable, so without this the checked
    // answer for "inner:" could not show up in isChecked().
    inner->setCheckable(true);

    CvqRibbonControlUtilities::enumerateMenu(&controller, &menu);
    QStringList asked;
    for (const auto& call : host.callsOf("validateMenuItem"))
        asked << call.args.value(0);
    // The order follows the menu as laid out: "first:", then the submenu's "inner:", then "last:".
    // The separator and the command-less label are never asked.
    EXPECT_EQ(asked, (QStringList{"first:", "inner:", "last:"}));
    // The last argument is a fixed value that the walk passes after the tag, whatever the entry.
    EXPECT_EQ(host.calls.first().args, (QStringList{"first:", "", "first: title", "5", "info*"}));
    EXPECT_EQ(first->text(), "Renamed");
    EXPECT_TRUE(inner->isChecked());
    EXPECT_FALSE(last->isVisible());
    EXPECT_TRUE(label->isEnabled()) << "actions without a command are left alone";
}

TEST(CvqRibbonControlUtilities, MissingEnabledDisablesAndSignInOutDecideVisibility)
{
    QtitanRibbonViewController controller;
    ribbontest::FakeHost host(&controller);
    QMenu menu;
    // "plain:" gets no reply at all, and the walk treats the missing enabled answer as disabled
    // while leaving the entry visible.
    QAction* plain = entry(&menu, "plain:");
    QAction* signOut = entry(&menu, "publishSignOut:");
    QAction* signIn = entry(&menu, "publishSignIn:");
    // For the sign-out command an enabled answer of false hides the entry rather than disabling
    // it.
    host.menuReplies["publishSignOut:"] = {{QtitanRibbonMenuItemEnabledKey, false}};
    // For the sign-in command the hidden answer is ignored: the entry stays visible, as the check
    // below expects.
    host.menuReplies["publishSignIn:"] = {{QtitanRibbonMenuItemEnabledKey, true}, {QtitanRibbonMenuItemHiddenKey, true}};
    CvqRibbonControlUtilities::enumerateMenu(&controller, &menu);
    EXPECT_FALSE(plain->isEnabled());
    EXPECT_TRUE(plain->isVisible());
    EXPECT_FALSE(signOut->isVisible());
    signOut->setVisible(true); // Qt reports hidden actions as disabled; the walk left it enabled
    EXPECT_TRUE(signOut->isEnabled());
    EXPECT_TRUE(signIn->isVisible()) << "shown whatever the hidden answer says";
    CvqRibbonControlUtilities::enumerateMenu(nullptr, &menu); // no controller: nothing
}

TEST(CvqRibbonControlUtilities, VisitorSeesSubmenuEntriesThenTheSubmenu)
{
    QMenu menu;
    QAction* a = menu.addAction("a");
    QMenu* sub = menu.addMenu("sub");
    QAction* b = sub->addAction("b");
    menu.addSeparator();
    QList<QObject*> seen;
    // The visitor gets each plain action, then the entries of a submenu before the submenu object
    // itself. The separator is not passed, so the list holds exactly a, b, sub.
    CvqRibbonControlUtilities::enumerateMenu(&menu, [&](QObject* o) { seen << o; });
    EXPECT_EQ(seen, (QList<QObject*>{a, b, sub}));
}

TEST(CvqRibbonControlUtilities, MenuWidthGrowsOnceAndFirstWidgetAction)
{
    QMenu menu;
    menu.addAction("A reasonably long entry");
    // The minimum width becomes the menu's own width hint plus the margin, so a hint of 180 gives
    // 200.
    CvqRibbonControlUtilities::recalcMenuWidth(&menu, 20);
    const int natural = menu.sizeHint().width();
    EXPECT_EQ(menu.minimumWidth(), natural + 20);
    // A second call must not add the margin again: with a hint of 180 the minimum stays at 200
    // rather than growing to 220.
    CvqRibbonControlUtilities::recalcMenuWidth(&menu, 20);
    EXPECT_EQ(menu.minimumWidth(), natural + 20);
    // A null menu is accepted and changes nothing.
    CvqRibbonControlUtilities::recalcMenuWidth(nullptr, 20);

    EXPECT_EQ(CvqRibbonControlUtilities::firstWidgetAction(&menu), nullptr);
    QMenu empty;
    EXPECT_EQ(CvqRibbonControlUtilities::firstWidgetAction(&empty), nullptr);
    auto* widgetAction = new QWidgetAction(&empty);
    widgetAction->setDefaultWidget(new QLabel("w"));
    empty.addAction(widgetAction);
    EXPECT_EQ(CvqRibbonControlUtilities::firstWidgetAction(&empty), widgetAction);
}

TEST(CvqRibbonControlUtilities, TextSeparatorTakesNoMouseInput)
{
    // Without a menu no separator is made and null comes back.
    EXPECT_EQ(CvqRibbonControlUtilities::addTextSeparator("x", nullptr), nullptr);
    QMenu menu;
    QWidgetAction* separator = CvqRibbonControlUtilities::addTextSeparator("Heading", &menu);
    ASSERT_NE(separator, nullptr);
    auto* label = qobject_cast<QLabel*>(separator->defaultWidget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Heading");
    EXPECT_EQ(menu.actions().last(), separator);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QEvent enter(QEvent::Enter);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // The event starts unaccepted, so a true result from sendEvent can only come from the label's
    // filter consuming it.
    press.setAccepted(false);
    // An event filter that swallows an event makes sendEvent report it handled.
    EXPECT_TRUE(QApplication::sendEvent(label, &press));
    EXPECT_TRUE(QApplication::sendEvent(label, &dbl));
    EXPECT_TRUE(QApplication::sendEvent(label, &enter));
    // The key event is also reset so that isAccepted afterwards shows whether the label consumed
    // it.
    key.setAccepted(false);
    QApplication::sendEvent(label, &key);
    EXPECT_FALSE(key.isAccepted()) << "key events pass to the label, which ignores them";
}

TEST(CvqRibbonControlUtilities, CheckedStateImageIsSixteenPixelsAtNormalDensity)
{
    QIcon icon;
    icon.addPixmap(QPixmap(16, 16));
    // The icon has only an Off image, so the On image checked next must come from this call.
    CvqRibbonControlUtilities::setCheckableStateForIcon(icon);
    // The On state gets exactly one 16×16 image and no other sizes, and that image is opaque.
    EXPECT_EQ(icon.availableSizes(QIcon::Normal, QIcon::On), (QList<QSize>{QSize(16, 16)}));
    const QImage on = icon.pixmap(16, QIcon::Normal, QIcon::On).toImage();
    EXPECT_FALSE(on.hasAlphaChannel());
}

TEST(CvqRibbonControlUtilities, CheckedStateImageIsRenderedWhenFirstUsedAsItWouldHaveBeenAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixelColor(4, 4, Qt::blue);
    const QString path = dir.filePath("line.png");
    ASSERT_TRUE(image.save(path, "PNG"));

    // Builds by hand the expected icon: an opaque 16×16 square filled with the palette's midlight
    // colour, with the Off image drawn on top and used as the On image.
    QIcon eager(QPixmap::fromImage(image));
    {
        // What the switch used to render at once.
        QImage square(16, 16, QImage::Format_RGB32);
        square.fill(QApplication::palette().midlight().color());
        QPainter painter(&square);
        painter.drawPixmap(0, 0, eager.pixmap(QSize(16, 16), 1.0, QIcon::Normal, QIcon::Off));
        painter.end();
        eager.addPixmap(QPixmap::fromImage(square), QIcon::Normal, QIcon::On);
    }

    Quillmap::LazyIconDecodeRecorder recorder;
    QIcon icon = Quillmap::lazyIconFromFiles({path});
    CvqRibbonControlUtilities::setCheckableStateForIcon(icon);
    EXPECT_FALSE(icon.isNull());
    // The lazy icon's file must still be undecoded right after the checked state is set.
    EXPECT_TRUE(recorder.files.isEmpty()) << "nothing decoded by the switch itself";
    EXPECT_EQ(icon.availableSizes(QIcon::Normal, QIcon::On), eager.availableSizes(QIcon::Normal, QIcon::On));
    // Asking for the On sizes is the first use, so the file has now been decoded exactly once.
    EXPECT_EQ(recorder.files, QStringList{path});
    for (QIcon::State state : {QIcon::Off, QIcon::On})
        EXPECT_EQ(icon.pixmap(16, QIcon::Normal, state).toImage(), eager.pixmap(16, QIcon::Normal, state).toImage());
    // Drawing both states afterwards reuses that one decoding rather than reading the file again.
    EXPECT_EQ(recorder.files.size(), 1) << "decoded once";
    EXPECT_TRUE(Quillmap::lazyIconMadeBy([] { return QIcon(); }, true).isNull());
}

class AppearanceSwitch : public ::testing::Test {
protected:
    // The effective appearance is global state, so each test puts it back to 0 for the next one.
    void TearDown() override { cocoa::setEffectiveAppearance(0); }
    static QIcon solid(QColor colour)
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(colour);
        return QIcon(pixmap);
    }
    // Samples the centre pixel of the 16-pixel image; the solid icons used here are one colour
    // throughout.
    static QColor colourOf(const QIcon& icon) { return icon.pixmap(16).toImage().pixelColor(8, 8); }
};

TEST_F(AppearanceSwitch, ControlsBuiltDarkSwapBothWays)
{
    QAction action;
    action.setIcon(solid(Qt::black)); // the dark variant
    action.setProperty(CRibbonControlHelper::propertyKeyIconForAppearance, solid(Qt::white));
    // A mode of 0 marks an object that has not been switched yet; its current icon is the dark
    // variant and the stored one is the light variant.
    action.setProperty(CRibbonControlHelper::propertyKeyModeData, 0);

    cocoa::setEffectiveAppearance(cocoa::AppearanceDark);
    OvqRibbonControlUtilities::changeIconAppearenceForObject(&action);
    EXPECT_EQ(colourOf(action.icon()), QColor(Qt::black)) << "already dark: nothing moves";
    // Under a dark appearance the icon is kept and the mode is recorded as 2.
    EXPECT_EQ(action.property("ModeData").toInt(), 2);

    cocoa::setEffectiveAppearance(cocoa::AppearanceLight);
    OvqRibbonControlUtilities::changeIconAppearenceForObject(&action);
    EXPECT_EQ(colourOf(action.icon()), QColor(Qt::white));
    // Switching to light swaps in the stored white icon and records mode 1.
    EXPECT_EQ(action.property("ModeData").toInt(), 1);
    OvqRibbonControlUtilities::changeIconAppearenceForObject(&action); // same mode: nothing
    EXPECT_EQ(colourOf(action.icon()), QColor(Qt::white));

    cocoa::setEffectiveAppearance(cocoa::AppearanceDark);
    OvqRibbonControlUtilities::changeIconAppearenceForObject(&action);
    // Going back to dark restores black, so the swap also keeps the icon it replaced.
    EXPECT_EQ(colourOf(action.icon()), QColor(Qt::black));
}

TEST_F(AppearanceSwitch, FirstSwitchToLightTakesTheStoredPixmapAndObjectsWithoutModeStay)
{
    QMenu menu;
    menu.setIcon(solid(Qt::black));
    QPixmap light(16, 16);
    light.fill(Qt::white);
    // The stored light variant is a QPixmap here rather than a QIcon, and the first switch still
    // takes it.
    menu.setProperty(CRibbonControlHelper::propertyKeyIconForAppearance, light);
    menu.setProperty(CRibbonControlHelper::propertyKeyModeData, 0);
    cocoa::setEffectiveAppearance(cocoa::AppearanceLight);
    OvqRibbonControlUtilities::changeIconAppearenceForObject(&menu);
    EXPECT_EQ(colourOf(menu.icon()), QColor(Qt::white));

    QAction untouched;
    untouched.setIcon(solid(Qt::black));
    OvqRibbonControlUtilities::changeIconAppearenceForObject(&untouched);
    // An object without mode data is skipped entirely: no mode property is created and the icon
    // stays black.
    EXPECT_FALSE(untouched.property("ModeData").isValid());
    EXPECT_EQ(colourOf(untouched.icon()), QColor(Qt::black));

    Quillmap::CvqImageAction image(solid(Qt::black), &menu);
    image.setProperty(CRibbonControlHelper::propertyKeyIconForAppearance, solid(Qt::white));
    image.setProperty(CRibbonControlHelper::propertyKeyModeData, 0);
    OvqRibbonControlUtilities::changeIconAppearenceForObject(&image);
    EXPECT_EQ(colourOf(image.image()), QColor(Qt::white));
    // For an image action the image is swapped, and the stored property now holds the black
    // variant that it replaced.
    EXPECT_EQ(colourOf(image.property("IconForAppearance").value<QIcon>()), QColor(Qt::black));
}

TEST(OvqRibbonControlUtilities, LocalisedStringsFromTheFrameworkBundle)
{
    ribbontest::FixtureBundle bundle;
    bundle.addStrings("en", {{"IDS_CUT", "Cut"}});
    EXPECT_EQ(OvqRibbonControlUtilities::localizedStringWithId("IDS_CUT"), "Cut");
    // An id with no string in the bundle comes back as the id itself, and an empty id gives an
    // empty string.
    EXPECT_EQ(OvqRibbonControlUtilities::localizedStringWithId("IDS_NONE"), "IDS_NONE");
    EXPECT_EQ(OvqRibbonControlUtilities::localizedStringWithId(QString()), "");
}

} // namespace

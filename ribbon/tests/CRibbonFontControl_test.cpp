/*
 * Tests the ribbon font panel, a CRibbonFontControl placed inside a Qtitan office popup menu,
 * against the fixture window's fake host. Each test builds the panel from the fontControls
 * description and connects the popup's aboutToShow to the control helper's validateControls, so
 * showing the popup makes the host answer for every part. Tests then drive the combo boxes, the
 * colour button and the actions, and read back the host's recorded calls. Setup clears that
 * record, so counts such as "two values sent" cover only the test's own steps. Later tests cover
 * when the family list is created, its layout and the delegate's font shrinking.
 */
#include <gtest/gtest.h>

#include "CRibbonFontControl.h"
#include "CvqPopupColorButton.h"
#include "QFontFamilyDelegate.h"

#include "fixtureribbon.h"
#include "ribbondeck/CRibbonControlHelper.h"
#include "ribbondeck/CvqRibbonBar.h"
#include "ribbondeck/RibbonDataVocabulary.h"

#include <qtitan/OfficePopupMenu.h>

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTest>

namespace {

using Quillmap::CRibbonFontControl;

// Builds one part's description from its action name and tag. For example, entry("growFont:", 3)
// gives the title "growFont:Title", the tool tip "growFont:Tip" and tag 3. The tests compare
// against these derived strings, and against the tag as text, in host calls.
QVariantMap entry(const QString& action, int tag)
{
    return QVariantMap{{"title", action + "Title"}, {"toolTip", action + "Tip"}, {"action", action}, {"tag", tag}};
}

// Every tag from 1 to 13 is different, so a host call can be traced back to the part that made it.
// The alignment entry has no action of its own: its three items sit in a nested "menu" map. The
// ribbon test reuses this map under "controls".
QVariantMap fontControls()
{
    return QVariantMap{
        {ID_RIBBON_FONT_CTRL_CMB_FONT_FAMALY, entry("setFontFamily:", 1)},
        {ID_RIBBON_FONT_CTRL_CMB_FONT_SIZE, entry("setFontSize:", 2)},
        {ID_RIBBON_FONT_CTRL_BTN_INCREASE, entry("growFont:", 3)},
        {ID_RIBBON_FONT_CTRL_BTN_DECREASE, entry("shrinkFont:", 4)},
        {ID_RIBBON_FONT_CTRL_BTN_BOLD, entry("toggleBold:", 5)},
        {ID_RIBBON_FONT_CTRL_BTN_ITALIC, entry("toggleItalic:", 6)},
        {ID_RIBBON_FONT_CTRL_BTN_UNDERLINE, entry("toggleUnderline:", 7)},
        {ID_RIBBON_FONT_CTRL_BTN_STRIKETHROUGH, entry("toggleStrike:", 8)},
        {ID_RIBBON_FONT_CTRL_BTN_COLOR, entry("setTextColor:", 9)},
        {ID_RIBBON_FONT_CTRL_BTN_CLEAR_FORMAT, entry("clearFormatting:", 10)},
        {ID_RIBBON_FONT_MENU_ALIGNMENT,
         QVariantMap{{"title", "Align"},
                     {"toolTip", "AlignTip"},
                     {"menu", QVariantMap{{ID_RIBBON_FONT_MENU_ITEM_ALIGN_LEFT, entry("alignLeft:", 11)},
                                          {ID_RIBBON_FONT_MENU_ITEM_ALIGN_CENTER, entry("alignCenter:", 12)},
                                          {ID_RIBBON_FONT_MENU_ITEM_ALIGN_RIGHT, entry("alignRight:", 13)}}}}},
    };
}

// Fields are destroyed in reverse order, so the destructor and the later fields go away before the
// fixture. The control helper taken from the fixture therefore outlives the panel that uses it.
class FontControlTest : public ::testing::Test {
protected:
    FontControlTest()
    {
        // The panel talks to the host only through this helper, which belongs to the fixture's
        // ribbon bar.
        bridge = fixture.controller->ribbonBar()->getRibbonControlHelper();
        popup = new Qtitan::OfficePopupMenu;
        popup->setObjectName(ID_RIBBON_FONT_ITEM_VALUE);
        // The panel is made without a parent. After addWidget, the popup owns it: the deletion
        // tests expect font to be null once the popup is deleted.
        font = new CRibbonFontControl(bridge, nullptr);
        font->createFontControl(fontControls());
        font->setObjectName(ID_RIBBON_FONT_ITEM_VALUE);
        popup->addWidget(font);
        // After this connection, popup() or a hand-emitted aboutToShow makes the helper validate
        // the panel's parts. The validation test relies on this and emits the signal without
        // showing anything.
        QObject::connect(popup, &QMenu::aboutToShow, bridge, &CRibbonControlHelper::validateControls);
        // The host enables every part when the popup shows.
        for (const QVariant& value : fontControls())
            fixture.host->menuReplies[value.toMap().value("action").toString()] =
                QVariantMap{{QtitanRibbonMenuItemEnabledKey, true}};
        // Creating and filling the panel may already have made host calls. Clearing them keeps the
        // exact counts asserted by the tests valid.
        fixture.host->calls.clear();
    }
    // popup is a QPointer, so a test that already deleted the popup leaves a null here. Deleting a
    // null pointer does nothing.
    ~FontControlTest() override { delete popup.data(); }

    // Parts that carry a value, such as the lists and the colour, report through
    // sendDataToHandler. Command buttons report through performedAction instead.
    QList<ribbontest::HostCall> values() const { return fixture.host->callsOf("sendDataToHandler"); }

    ribbontest::FixtureWindow fixture;
    CRibbonControlHelper* bridge = nullptr;
    // QPointer fields let tests confirm that the popup and panel were destroyed, without keeping
    // dangling pointers.
    QPointer<Qtitan::OfficePopupMenu> popup;
    QPointer<CRibbonFontControl> font;
};

// Each list activation is expected to send exactly one value. The arguments are the identifier,
// the action and the tag as text, and the object is the chosen text. The size list also stores
// that text in its "String" and "UserData" properties.
TEST_F(FontControlTest, ListsSendTheChosenFamilyAndSizeText)
{
    QFontComboBox* family = font->fontFamilyList();
    ASSERT_GT(family->count(), 0);
    family->setCurrentIndex(family->count() - 1);
    // Emitting activated directly stands in for a user's choice, without opening the drop-down
    // list.
    emit family->activated(family->currentIndex());
    QComboBox* size = font->fontSizeList();
    // setCombobox is static and selects an entry of the given combo box by its text.
    CRibbonFontControl::setCombobox(size, "12");
    emit size->activated(size->currentIndex());

    const auto sent = values();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].args, (QStringList{ID_RIBBON_FONT_CTRL_CMB_FONT_FAMALY, "setFontFamily:", "1"}));
    EXPECT_EQ(sent[0].object, QVariant(family->currentText()));
    EXPECT_EQ(sent[1].args, (QStringList{ID_RIBBON_FONT_CTRL_CMB_FONT_SIZE, "setFontSize:", "2"}));
    EXPECT_EQ(sent[1].object, QVariant(QString("12")));
    EXPECT_EQ(size->property("String").toString(), "12");
    EXPECT_EQ(size->property("UserData").toString(), "12");
}

// Only a real, valid change sends a value. Red, then red again, then an invalid colour sends once.
// Triggering the swatch action sends the current colour again, for a total of two red values. A
// colour pushed by the host with colorChanged updates the button but sends nothing.
TEST_F(FontControlTest, ColourChangesAreSentAtOnceAndTheSwatchSendsTheCurrentOneAgain)
{
    Quillmap::CvqPopupColorButton* button = font->colorButton();
    button->onColorChanged(QColor(Qt::red));
    button->onColorChanged(QColor(Qt::red));   // unchanged: nothing
    button->onColorChanged(QColor());          // invalid: nothing
    font->colorAction()->trigger();            // the swatch: the current colour again
    const auto sent = values();
    ASSERT_EQ(sent.size(), 2);
    for (const auto& call : sent) {
        EXPECT_EQ(call.args, (QStringList{ID_RIBBON_FONT_CTRL_BTN_COLOR, "setTextColor:", "9"}));
        EXPECT_EQ(call.object.value<QColor>().rgb(), QColor(Qt::red).rgb());
    }
    EXPECT_TRUE(fixture.host->callsOf("performedAction").isEmpty()) << "the colour is a value, not a command";
    // The swatch action is listed among the actions offered for customisation.
    EXPECT_TRUE(font->actionsToCustomize().contains(font->colorAction()));
    font->colorChanged(Qt::blue);
    EXPECT_EQ(button->color(), QColor(Qt::blue));
    EXPECT_EQ(values().size(), 2) << "showing the host's colour sends nothing";
}

// A press on the arrow part opens a colour dialog without blocking. Each current-colour change in
// the dialog is sent: green then magenta gives two values, the last one magenta. Deleting the
// popup destroys both the dialog and the panel.
TEST_F(FontControlTest, ArrowOpensADialogThatReportsEachColourAndDiesWithTheButton)
{
    Quillmap::CvqPopupColorButton* button = font->colorButton();
    // The popup must be exposed so the button has real geometry and the press lands on a laid-out
    // widget.
    popup->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    // The option describes a menu-button-popup tool button, so the style returns the rectangle of
    // the arrow part. The press targets its centre.
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.features = QStyleOptionToolButton::MenuButtonPopup;
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    const QRect arrow = button->style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button);
    ASSERT_TRUE(arrow.isValid());
    QTest::mousePress(button, Qt::LeftButton, {}, arrow.center());
    QPointer<QColorDialog> dialog = button->colorDialog();
    // The dialog already exists when mousePress returns, which shows it was not run modally.
    ASSERT_FALSE(dialog.isNull()) << "opened without blocking";
    dialog->setCurrentColor(QColor(Qt::green));
    dialog->setCurrentColor(QColor(Qt::magenta));
    const auto sent = values();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].object.value<QColor>().rgb(), QColor(Qt::magenta).rgb());

    delete popup.data();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(font.isNull());
}

// The popup is never shown here, so the button is resized to its size hint to get a known width.
// The press goes 3 px inside the right edge at mid-height, in the arrow's area. A disabled button
// must create no dialog.
TEST_F(FontControlTest, DisabledArrowOpensNothing)
{
    Quillmap::CvqPopupColorButton* button = font->colorButton();
    button->setEnabled(false);
    button->resize(button->sizeHint());
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2));
    EXPECT_EQ(button->colorDialog(), nullptr);
}

// Triggering a command action closes the popup and sends one performedAction. Its arguments are
// the action, the title, "-1" and the tag as text. The same test checks the bold shortcut, tool
// tips that end in a newline, and the three alignment items.
TEST_F(FontControlTest, ButtonsSendCommandsAndCloseThePopup)
{
    popup->popup(QPoint(10, 10));
    ASSERT_TRUE(popup->isVisible());
    font->boldAction()->trigger();
    EXPECT_FALSE(popup->isVisible());
    const auto commands = fixture.host->callsOf("performedAction");
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0].args, (QStringList{"toggleBold:", "toggleBold:Title", "-1", "5"}));
    EXPECT_EQ(font->boldAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    EXPECT_TRUE(font->boldAction()->toolTip().endsWith('\n'));
    EXPECT_TRUE(font->fontSizeList()->toolTip().endsWith('\n'));
    EXPECT_EQ(font->alignmentMenu()->actions().size(), 3);
}

// Each customisable action is held by a QPointer. At least 8 are expected, and all must become
// null once the popup, and with it the panel, is deleted.
TEST_F(FontControlTest, ActionsDieWithTheControl)
{
    QList<QPointer<QAction>> actions;
    for (QAction* action : font->actionsToCustomize())
        actions.append(action);
    ASSERT_GE(actions.size(), 8);
    delete popup.data();
    ASSERT_TRUE(font.isNull());
    for (const QPointer<QAction>& action : actions)
        EXPECT_TRUE(action.isNull());
}

// setFontSize(0) is ignored. A size missing from the list, such as 13, leaves no selection (index
// -1). A listed size, such as 10, is selected. With auto on, the list gains "Auto" at index 0 and
// getFontSize reports 0.
TEST_F(FontControlTest, SizeListAccessors)
{
    QComboBox* size = font->fontSizeList();
    CRibbonFontControl::setCombobox(size, "12");
    EXPECT_FLOAT_EQ(font->getFontSize(), 12.0f);
    font->setFontSize(0.0f);
    EXPECT_EQ(size->currentText(), "12") << "0 changes nothing";
    font->setFontSize(13.0f);
    EXPECT_EQ(size->currentIndex(), -1) << "a size the list lacks clears the selection";
    font->setFontSize(10.0f);
    EXPECT_EQ(size->currentText(), "10");

    EXPECT_FALSE(font->existsAutoFontSize());
    font->setAutoFontSize(true, true);
    EXPECT_EQ(size->itemText(0), "Auto");
    EXPECT_TRUE(font->isAutoFontSize());
    EXPECT_FLOAT_EQ(font->getFontSize(), 0.0f);
    font->setAutoFontSize(false, true);
    // With the entry kept, the list holds Qt's standard sizes plus exactly one "Auto", even though
    // auto was turned on, then off, with the entry kept both times.
    EXPECT_EQ(size->count(), int(QFontDatabase::standardSizes().size()) + 1) << "inserted once";

    // "Auto" elsewhere than first: it is the entry that goes.
    font->setAutoFontSize(false, false);
    size->insertItem(0, "Auto");
    size->removeItem(0);
    // "Auto" is moved to index 3. Removing it must take that entry and leave whatever is at index
    // 0 unchanged.
    size->insertItem(3, "Auto");
    const QString first = size->itemText(0);
    font->setAutoFontSize(false, false);
    EXPECT_FALSE(font->existsAutoFontSize());
    EXPECT_EQ(size->itemText(0), first);
}

// The test replaces the controller's validation callback to record which actions are asked about,
// in order. It enables all of them except clearFormatting. For setFontSize, it expects a
// "FontSize" key in info and answers 14 with an auto entry present. It marks bold as checked.
// These answers must show up as a size of "14", an auto entry, a checked bold action and an
// enabled size list.
TEST_F(FontControlTest, ValidationAsksForEveryPartAndAppliesTheHostsSize)
{
    QStringList asked;
    fixture.controller->validateMenuItemBlock = [&asked](const QString& action, const QString&, const QString& title,
                                                         int, QVariant* info) {
        asked << action;
        QVariantMap reply{{QtitanRibbonMenuItemEnabledKey, action != "clearFormatting:"}};
        if (action == "setFontSize:") {
            // The title is printed only if this expectation fails, to show which part was being
            // asked about.
            EXPECT_TRUE(info && info->toMap().contains("FontSize")) << title.toStdString();
            *info = QVariantMap{{"AutoFontSizeExists", true}, {"AutoFontSize", false}, {"FontSize", 14.0}};
            reply.insert(QtitanRibbonMenuItemTitleKey, "14");
        }
        if (action == "toggleBold:")
            reply.insert(QtitanRibbonMenuItemCheckedKey, true);
        return reply;
    };
    // Emitting the signal runs validation without showing the popup, through the connection made
    // in the fixture.
    emit popup->aboutToShow();
    EXPECT_EQ(asked, (QStringList{"setFontFamily:", "setFontSize:", "growFont:", "shrinkFont:", "toggleBold:",
                                  "toggleItalic:", "toggleUnderline:", "toggleStrike:", "alignCenter:", "alignLeft:",
                                  "alignRight:", "setTextColor:", "clearFormatting:"}));
    EXPECT_EQ(font->fontSizeList()->currentText(), "14");
    EXPECT_TRUE(font->existsAutoFontSize());
    EXPECT_TRUE(font->boldAction()->isChecked());
    EXPECT_TRUE(font->fontSizeList()->isEnabled());
}

// The family list reads the font database and loads Qt's image plug-ins: it
// is made when the panel is first measured, shown or validated, and from then
// on it is as if it had been made with the panel.
TEST_F(FontControlTest, FamilyListIsMadeWhenFirstNeededWithItsEntryAndPlace)
{
    // Before the panel is shown, no family combo box exists at all, not even a hidden one.
    EXPECT_FALSE(font->hasFontFamilyList());
    EXPECT_TRUE(font->findChildren<QFontComboBox*>().isEmpty());

    // A fresh QFontComboBox gives the family that a newly made list starts with. The host is
    // expected to be told this family.
    const QString defaultFamily = QFontComboBox().currentText();
    // The host answers that the family part is disabled and names a family that cannot be found.
    // The new list is expected to show both: disabled, with no selection and an empty "String".
    fixture.host->menuReplies["setFontFamily:"] =
        QVariantMap{{QtitanRibbonMenuItemEnabledKey, false}, {QtitanRibbonMenuItemTitleKey, "no such family"}};
    popup->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    ASSERT_EQ(font->findChildren<QFontComboBox*>().size(), 1);
    QFontComboBox* family = font->fontFamilyList();
    ASSERT_TRUE(family->isVisible());

    // The first validation call's arguments are the action, the identifier, the list's current
    // family and the tag as text.
    const auto asked = fixture.host->callsOf("validateMenuItem");
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked[0].args.mid(0, 4), (QStringList{"setFontFamily:", ID_RIBBON_FONT_CTRL_CMB_FONT_FAMALY,
                                                    defaultFamily, "1"}))
        << "the host is told the list's family, as when the list was made with the panel";
    EXPECT_FALSE(family->isEnabled()) << "the first answer is shown";
    EXPECT_EQ(family->currentIndex(), -1);
    EXPECT_EQ(family->property("String").toString(), "");

    // The late list must carry the same properties, name, tool tip and fixed width as the panel's
    // other parts, and use QFontFamilyDelegate.
    EXPECT_EQ(family->property("Action").toString(), "setFontFamily:");
    EXPECT_EQ(family->property("ActionTitle").toString(), "setFontFamily:Title");
    EXPECT_EQ(family->property("ActionTag").toInt(), 1);
    EXPECT_EQ(family->property("Identifier").toString(), ID_RIBBON_FONT_CTRL_CMB_FONT_FAMALY);
    EXPECT_EQ(family->property("ModeData"), QVariant(0));
    EXPECT_EQ(family->objectName(), ID_RIBBON_FONT_CTRL_CMB_FONT_FAMALY);
    EXPECT_TRUE(family->toolTip().endsWith('\n'));
    EXPECT_EQ(family->minimumWidth(), family->maximumWidth());
    EXPECT_TRUE(qobject_cast<QFontFamilyDelegate*>(family->itemDelegate()));
    // First in the top row, before the size list, on screen and for Tab.
    EXPECT_LT(family->geometry().right(), font->fontSizeList()->geometry().left());
    QList<QWidget*> tabbed;
    // Walks the focus chain from the panel back to itself and keeps only the panel's descendants
    // that take Tab focus. The family list must come first and the size list second.
    for (QWidget* w = font->nextInFocusChain(); w != font; w = w->nextInFocusChain())
        if (font->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus))
            tabbed << w;
    ASSERT_GE(tabbed.size(), 2);
    EXPECT_EQ(tabbed[0], family);
    EXPECT_EQ(tabbed[1], font->fontSizeList());

    // Hiding and showing the popup again must not create a second list.
    popup->hide();
    popup->popup(QPoint(10, 10));
    EXPECT_EQ(font->findChildren<QFontComboBox*>().size(), 1) << "made once";
}

// Calling fontFamilyList() before addWidget forces the list to be made up front. The popup and the
// panel must then size the same as the deferred one.
TEST_F(FontControlTest, PopupOfALateFamilyListMatchesOneMadeWithThePanel)
{
    auto* eagerPopup = new Qtitan::OfficePopupMenu;
    QPointer<Qtitan::OfficePopupMenu> guard(eagerPopup);
    auto* eager = new CRibbonFontControl(bridge, nullptr);
    eager->createFontControl(fontControls());
    eager->fontFamilyList(); // made at once, as before
    eagerPopup->addWidget(eager);
    EXPECT_EQ(popup->sizeHint(), eagerPopup->sizeHint());
    EXPECT_EQ(font->sizeHint(), eager->sizeHint());
    EXPECT_EQ(font->minimumSizeHint(), eager->minimumSizeHint());
    // Deleting the eager popup through its guard also frees the eager panel it owns.
    delete guard.data();
}

// Builds a ribbon from a plist with one page, one group and the font control. After updating the
// UI and processing events, no family list may exist, and the host must not have been asked to
// validate anything.
TEST(FontControlInRibbon, BuildingTheRibbonMakesNoFamilyList)
{
    const auto describe = [](ribbontest::FixtureBundle& bundle) {
        const QVariantMap control{{"type", "CONTROL"}, {"identifier", ID_RIBBON_FONT_ITEM_VALUE}, {"title", "Font"},
                                  {"controls", fontControls()}};
        const QVariantMap group{{"identifier", "ID_GROUP_FONT"}, {"title", "Font"}, {"GroupItems", QVariantList{control}}};
        bundle.addPlist("QtitanRibbonToolbarConfig", QVariantMap{{"Pages", QVariantList{"DesignPage"}}});
        bundle.addPlist("DesignPage", QVariantMap{{"identifier", "ID_PAGE_DESIGN"}, {"title", "Design"},
                                                  {"Groups", QVariantList{group}}});
    };
    {
        ribbontest::FixtureWindow fixture(describe);
        fixture.controller->updateRibbonUI();
        QCoreApplication::processEvents();
        auto* control = fixture.controller->ribbonBar()->findChild<CRibbonFontControl*>(ID_RIBBON_FONT_ITEM_VALUE);
        ASSERT_TRUE(control);
        EXPECT_FALSE(control->hasFontFamilyList());
        EXPECT_TRUE(fixture.controller->ribbonBar()->findChildren<QFontComboBox*>().isEmpty());
        EXPECT_TRUE(fixture.host->callsOf("validateMenuItem").isEmpty());
    }
    ribbontest::clearRibbonSettings(); // the closed window stored its one-page customisation
}

// A 200-point font cannot fit a rect 1 px high. Whatever adjustAlignment does to the font, its
// point size must stay at 1 or more.
TEST(FontFamilyDelegateTest, ShrunkFontNeverGoesBelowOnePoint)
{
    QFont font;
    font.setPointSize(200);
    QRect rect(0, 0, 100, 1);
    adjustAlignment("Tall", Qt::AlignLeft | Qt::AlignVCenter, rect, font);
    EXPECT_GE(font.pointSize(), 1);
}

} // namespace

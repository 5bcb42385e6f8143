/*
 * Tests for the ribbon style owner and the Office 2016 style it installs. Creating a
 * QtitanRibbonStyleEx makes an Office2016StyleEx the application style. setAppearanceMode maps
 * Dark to the Black theme and Light or NotSet to Colorful, and emits themeChanged only when the
 * theme actually changes. Owners share one installed style, which is deleted with the last owner
 * along with its native style. If the application replaces that style, the next mode change
 * installs a new one. The drawing tests paint into a white image and check single pixels.
 */
#include <gtest/gtest.h>

#include "CMenuComboBox.h"
#include "Office2016StyleEx.h"
#include "QtitanRibbonStyleEx.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

#include <memory>

namespace {

using Quillmap::Office2016StyleEx;
using Quillmap::QtitanRibbonStyleEx;
using Theme = Qtitan::Office2016Style::Theme;

// Each test starts from a plain application style, so no earlier owner shares it.
class StyleTest : public ::testing::Test {
protected:
    // A new Fusion style replaces whatever an earlier test left installed. Without this, an owner
    // created here could find an existing Office style and reuse it, as the second test shows
    // owners do.
    StyleTest() { QApplication::setStyle(QStyleFactory::create("Fusion")); }
};

TEST_F(StyleTest, AppearanceSwitchesTheTheme)
{
    QtitanRibbonStyleEx owner;
    Office2016StyleEx* style = owner.style();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(QApplication::style(), style);
    // A new owner starts in NotSet with the Colorful theme, so the first Dark step is a real
    // change.
    EXPECT_EQ(style->theme(), Qtitan::Office2016Style::Colorful);
    EXPECT_EQ(owner.getAppearanceMode(), QtitanRibbonStyleEx::NotSet);

    int changes = 0;
    // Counts themeChanged emissions. Each step states the running total expected after it.
    QObject::connect(style, &Qtitan::Office2016Style::themeChanged, [&changes] { ++changes; });
    // Trace of the rows: Dark gives 1, Dark again stays 1 because the theme does not change, Light
    // gives 2, Dark gives 3, and NotSet goes back to Colorful for 4.
    const struct {
        QtitanRibbonStyleEx::EAppearanceMode mode;
        Theme theme;
        int changes;
    } steps[] = {
        {QtitanRibbonStyleEx::Dark, Qtitan::Office2016Style::Black, 1},
        {QtitanRibbonStyleEx::Dark, Qtitan::Office2016Style::Black, 1}, // the same mode twice: nothing
        {QtitanRibbonStyleEx::Light, Qtitan::Office2016Style::Colorful, 2},
        {QtitanRibbonStyleEx::Dark, Qtitan::Office2016Style::Black, 3},
        {QtitanRibbonStyleEx::NotSet, Qtitan::Office2016Style::Colorful, 4},
    };
    for (const auto& step : steps) {
        owner.setAppearanceMode(step.mode);
        EXPECT_EQ(owner.getAppearanceMode(), step.mode);
        EXPECT_EQ(style->theme(), step.theme);
        EXPECT_EQ(changes, step.changes);
    }
}

TEST_F(StyleTest, SecondOwnerReusesTheStyleAndItIsDeletedOnce)
{
    auto first = std::make_unique<QtitanRibbonStyleEx>();
    // QPointer becomes null when its object is deleted, so the test can see each deletion without
    // reading freed memory.
    QPointer<Office2016StyleEx> style = first->style();
    QPointer<QStyle> native = style->nativeStyle();
    auto second = std::make_unique<QtitanRibbonStyleEx>();
    // The second owner gets the installed style itself rather than a new wrapper around it.
    EXPECT_EQ(second->style(), style.data()) << "not wrapped again";

    // Destroying the first owner must not delete the style while another owner still uses it.
    first.reset();
    ASSERT_FALSE(style.isNull()) << "the second owner still shows it";
    EXPECT_EQ(QApplication::style(), style.data());
    second->setAppearanceMode(QtitanRibbonStyleEx::Dark);
    EXPECT_EQ(style->theme(), Qtitan::Office2016Style::Black);
    second.reset();
    EXPECT_TRUE(style.isNull());
    EXPECT_TRUE(native.isNull()) << "the native style goes with it";
    // Even after the last owner and its style are gone, the application still has some style
    // installed.
    EXPECT_NE(QApplication::style(), nullptr);
}

TEST_F(StyleTest, StyleReplacedByTheApplicationLeavesTheOwnerHarmless)
{
    auto owner = std::make_unique<QtitanRibbonStyleEx>();
    QPointer<Office2016StyleEx> style = owner->style();
    // Installing a new style makes QApplication delete the Office style, so the owner's pointer is
    // gone. The next mode change has to install a style again, and the later destruction of the
    // owner must cope with the replaced style.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    EXPECT_TRUE(style.isNull());
    owner->setAppearanceMode(QtitanRibbonStyleEx::Dark);
    ASSERT_NE(owner->style(), nullptr) << "the ribbon gets its style back";
    EXPECT_EQ(QApplication::style(), owner->style());
    EXPECT_EQ(owner->style()->theme(), Qtitan::Office2016Style::Black);
    owner.reset();
    EXPECT_NE(QApplication::style(), nullptr);
}

TEST_F(StyleTest, LightDarkSwitchingWithWidgetsShown)
{
    QtitanRibbonStyleEx owner;
    Quillmap::CMenuComboBox combo(new QMenu, nullptr);
    combo.show();
    // i = 0, 1, 2, 3 gives Dark, Light, Dark, Light, with the shown combo repainted after each
    // switch. Because the loop ends on Light, the theme is Colorful.
    for (int i = 0; i < 4; ++i) {
        owner.setAppearanceMode(i % 2 ? QtitanRibbonStyleEx::Light : QtitanRibbonStyleEx::Dark);
        combo.repaint();
    }
    EXPECT_EQ(owner.style()->theme(), Qtitan::Office2016Style::Colorful);
}

// Paints through a callback into a white ARGB image, 30 by 20 by default, so a test can compare
// exact pixels with the background.
QImage paint(const std::function<void(QPainter&)>& draw, QSize size = QSize(30, 20))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    draw(painter);
    return image;
}

TEST_F(StyleTest, ToolBarSeparatorIsAThinLineAndFocusFramesNeverShow)
{
    // The style is used directly here, without an owner and without being installed.
    Office2016StyleEx style(nullptr);
    QStyleOption option;
    option.rect = QRect(0, 0, 30, 20);
    option.state = QStyle::State_Horizontal;
    option.palette.setColor(QPalette::Window, QColor(200, 200, 200));
    const QImage image = paint([&](QPainter& p) { style.drawPrimitive(QStyle::PE_IndicatorToolBarSeparator, &option, &p); });
    // The expected line colour is the window grey of 200 darkened by a factor of 114. Column 14 is
    // the horizontal centre of the 0 to 29 rect. 14 pixels means rows 3 to 16 (bottom 19 minus 3).
    // Row 2 and column 13 stay white, so the line is one pixel wide.
    const QRgb line = QColor(200, 200, 200).darker(114).rgb();
    int drawn = 0;
    for (int y = 0; y < 20; ++y)
        if (image.pixel(14, y) == line)
            ++drawn;
    EXPECT_EQ(drawn, 14) << "from top + 3 to bottom - 3";
    EXPECT_EQ(image.pixel(14, 2), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(13, 10), qRgb(255, 255, 255));

    QStyleOption focus;
    focus.rect = QRect(0, 0, 30, 20);
    // Drawing a focus frame must leave the image identical to a plain white one.
    const QImage none = paint([&](QPainter& p) { style.drawControl(QStyle::CE_FocusFrame, &focus, &p); });
    QImage white(none.size(), none.format());
    white.fill(Qt::white);
    EXPECT_EQ(none, white);
}

TEST_F(StyleTest, DisabledMenuComboBoxTakesTheStandardDisabledBackground)
{
    QtitanRibbonStyleEx owner;
    Quillmap::CMenuComboBox combo(new QMenu, nullptr);
    combo.setEnabled(false);
    combo.resize(120, 24);
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    // The image is never filled because only the combo's palette is checked, not pixels.
    QImage image(combo.size(), QImage::Format_ARGB32);
    QPainter painter(&image);
    owner.style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, &combo);
    // The check runs on the combo's own palette after the draw call. Drawing must leave its
    // disabled background equal to the application style's standard palette.
    const QPalette standard = QApplication::style()->standardPalette();
    EXPECT_EQ(combo.palette().color(QPalette::Disabled, combo.backgroundRole()),
              standard.color(QPalette::Disabled, combo.backgroundRole()));
}

} // namespace

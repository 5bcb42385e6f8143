/*
 * Tests Office2016Style: its theme values and palettes, and that an application-wide instance
 * recolours a ribbon and the palette. It also checks that a colour button's swatch stands out from
 * the panel, that ribbon buttons and gallery items reach the style's overridable hooks with
 * matching geometry, and that standard icons equal Fusion's. RecordingStyle records what those
 * hooks receive, and the AppStyle fixture gives each test its own application style.
 */
#include <gtest/gtest.h>

#include "qtitan/Office2016Style.h"
#include "qtitan/PopupColorButton.h"
#include "qtitan/RibbonBar.h"
#include "qtitan/RibbonButton.h"
#include "qtitan/RibbonControl.h"
#include "qtitan/RibbonGallery.h"
#include "qtitan/RibbonGalleryGroup.h"
#include "qtitan/RibbonGroup.h"
#include "qtitan/RibbonPage.h"
#include "qtitan/StyleOptionGalleryItem.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyleOptionToolButton>

using namespace Qtitan;

namespace {

// Records what the kit hands to the style hooks a subclass overrides.
class RecordingStyle : public Office2016Style {
public:
    // These are mutable because the const draw overrides increment and append to them.
    mutable int ribbonButtons = 0;
    mutable QList<QMargins> itemMargins;
    mutable QList<bool> itemHasIcon;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        // The test relies on gallery items being drawn as CE_CustomBase + 10. The cast check
        // asserts that their option really is a StyleOptionGalleryItem.
        if (element == ControlElement(QStyle::CE_CustomBase + 10)) {
            const auto* item = qstyleoption_cast<const StyleOptionGalleryItem*>(option);
            EXPECT_NE(item, nullptr);
            if (item) {
                itemMargins << item->margins;
                itemHasIcon << !item->icon.isNull();
            }
        }
        // Always forwards to the base class, so recording does not change what is drawn.
        Office2016Style::drawControl(element, option, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        // Only tool buttons whose widget is a RibbonButton are counted, so other tool buttons on
        // the bar do not raise the count.
        if (control == CC_ToolButton && qobject_cast<const RibbonButton*>(widget))
            ++ribbonButtons;
        Office2016Style::drawComplexControl(control, option, painter, widget);
    }
};

// Makes style the application style for one test and puts Fusion back after.
class AppStyle : public ::testing::Test {
protected:
    void use(Office2016Style* style) { QApplication::setStyle(style); }
    // QApplication owns a style given to setStyle, so restoring Fusion also disposes of the test's
    // style and keeps it out of later tests.
    void TearDown() override { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }
};

QIcon swatch()
{
    // A solid red 16 by 16 pixmap gives a non-null icon of a known colour.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

TEST(Office2016Style, ThemesAndPalettes)
{
    Office2016Style style;
    EXPECT_EQ(int(Office2016Style::Colorful), 0);
    EXPECT_EQ(int(Office2016Style::White), 1);
    EXPECT_EQ(int(Office2016Style::DarkGray), 2);
    EXPECT_EQ(int(Office2016Style::Black), 3);
    EXPECT_EQ(style.theme(), Office2016Style::Colorful);
    EXPECT_TRUE(style.inherits("Qtitan::OfficeStyle"));
    EXPECT_TRUE(style.inherits("Qtitan::CommonStyle"));

    QSignalSpy changed(&style, &Office2016Style::themeChanged);
    style.setTheme(Office2016Style::Black);
    // Setting the same theme twice must emit themeChanged only once.
    style.setTheme(Office2016Style::Black);
    EXPECT_EQ(changed.count(), 1);
    // Lightness runs from 0 to 255, so below 100 and above 200 check for a dark window with light
    // text.
    EXPECT_LT(style.standardPalette().color(QPalette::Window).lightness(), 100);
    EXPECT_GT(style.standardPalette().color(QPalette::WindowText).lightness(), 200);
    style.setTheme(Office2016Style::Colorful);
    EXPECT_GT(style.standardPalette().color(QPalette::Window).lightness(), 200);
}

TEST_F(AppStyle, RibbonFollowsTheThemeOfTheApplicationStyle)
{
    auto* style = new Office2016Style;
    use(style);
    QMainWindow window;
    auto* bar = new RibbonBar(&window);
    window.setMenuBar(bar);
    bar->addPage(QStringLiteral("Home"))->addGroup(QStringLiteral("Edit"));
    window.resize(600, 200);
    window.show();
    // A point 20 pixels into the page area samples the page background rather than the tabs.
    const QPoint inPage(300, bar->pageAreaRect().top() + 20);
    const QColor light = bar->grab().toImage().pixelColor(inPage);
    style->setTheme(Office2016Style::Black);
    const QColor dark = bar->grab().toImage().pixelColor(inPage);
    EXPECT_GT(light.lightness(), 200);
    EXPECT_LT(dark.lightness(), 100);
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100); // palette follows
}

// The colour button's swatch stands out of the panel in both themes, black
// on the dark one included.
TEST_F(AppStyle, ColourSwatchStandsOutOfThePanelInBothThemes)
{
    auto* style = new Office2016Style;
    use(style);
    for (Office2016Style::Theme theme : {Office2016Style::Colorful, Office2016Style::Black}) {
        style->setTheme(theme);
        // Three colours are tried on each of two themes; SCOPED_TRACE makes a failure name the
        // theme and the colour.
        for (const QColor& colour : {QColor(Qt::black), QColor(Qt::white), QColor(0x36, 0x36, 0x36)}) {
            SCOPED_TRACE(testing::Message() << int(theme) << " " << colour.name().toStdString());
            PopupColorButton button;
            button.setIcon(swatch());
            button.setColor(colour);
            button.resize(button.sizeHint());
            // Drawn on the panel of a ribbon group in that theme.
            const QColor panel = style->standardPalette().color(QPalette::Window);
            QImage image(button.size(), QImage::Format_ARGB32);
            image.fill(panel);
            button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            // The swatch lies under the icon, in its left 16 pixels.
            int best = 0;
            // Scans from 4 pixels below the centre to the bottom, in columns 2 to 19, for the
            // largest grey-level difference from the panel. A single pixel differing by 100 of 255
            // is enough to pass.
            for (int y = image.height() / 2 + 4; y < image.height(); ++y)
                for (int x = 2; x < 20; ++x)
                    best = std::max(best, std::abs(qGray(image.pixel(x, y)) - qGray(panel.rgb())));
            EXPECT_GE(best, 100);
        }
    }
}

TEST_F(AppStyle, RibbonButtonsAndGalleryItemsAreDrawnThroughTheStyle)
{
    auto* style = new RecordingStyle;
    use(style);
    QMainWindow window;
    auto* bar = new RibbonBar(&window);
    window.setMenuBar(bar);
    RibbonGroup* group = bar->addPage(QStringLiteral("Home"))->addGroup(QStringLiteral("Edit"));
    auto* menu = new QMenu(&window);
    menu->addAction(QStringLiteral("Special"));
    QAction* paste = group->addAction(swatch(), QStringLiteral("Paste"), Qt::ToolButtonTextUnderIcon, menu,
                                      QToolButton::MenuButtonPopup);
    window.resize(600, 200);
    window.show();

    // findChild reaches the button that the control holds for the action, and grab() forces a
    // paint that the style must see.
    RibbonButton* button = group->controlByAction(paste)->findChild<RibbonButton*>();
    button->grab();
    EXPECT_GE(style->ribbonButtons, 1);

    // The option describes a large split button, so the style's menu-part rectangle and size can
    // be compared with what the button itself reports.
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.rect = button->rect();
    option.text = button->text();
    option.toolButtonStyle = Qt::ToolButtonTextUnderIcon;
    option.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
    EXPECT_EQ(style->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButtonMenu, button),
              button->menuPartRect());
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(), button), button->sizeHint());

    RibbonGallery gallery;
    auto* items = new RibbonGalleryGroup;
    items->addItem(QString(), swatch().pixmap(16, 16));
    gallery.setGalleryGroup(items);
    // Unequal margins show that the option carries the gallery's own margins rather than a default
    // or symmetric set.
    gallery.setItemMargins(QMargins(5, 11, 5, 10));
    gallery.resize(200, 100);
    gallery.grab();
    // One item in the group must give exactly one gallery item draw.
    ASSERT_EQ(style->itemMargins.size(), 1);
    EXPECT_EQ(style->itemMargins.first(), QMargins(5, 11, 5, 10));
    EXPECT_TRUE(style->itemHasIcon.first());
}

} // namespace

TEST(Office2016Style, StandardIconsMadeWhenFirstDrawnMatchTheDesktopStyles)
{
    Office2016Style style;
    QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    for (QStyle::StandardPixmap which : {QStyle::SP_ToolBarHorizontalExtensionButton,
                                         QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_FileDialogDetailedView,
                                         QStyle::SP_DialogOkButton}) {
        const QIcon icon = style.standardIcon(which);
        // Sizes are checked on a copy taken before any pixmap is asked for, so they must already
        // be right without drawing.
        const QIcon copy = icon;
        const QIcon expected = fusion->standardIcon(which);
        EXPECT_FALSE(icon.isNull()) << int(which);
        EXPECT_EQ(copy.availableSizes(), expected.availableSizes()) << int(which);
        EXPECT_EQ(icon.pixmap(QSize(16, 16)).toImage(), expected.pixmap(QSize(16, 16)).toImage()) << int(which);
    }
    // A style made by QStyleFactory::create belongs to the test, unlike one given to QApplication.
    delete fusion;
}

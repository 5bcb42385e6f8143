/*
 * Builds the colour sets of the four themes and picks one for a widget: themeFor reads the theme
 * from the widget's style (or the application style), colorsForTheme maps it to a set built once,
 * and contextColorValue gives the colour of each contextual tab group. colorful sets every field;
 * white and darkGray copy it and override some, black sets every field itself.
 */
#include "ribboncolors.h"

#include "qtitan/Office2016Style.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

namespace Qtitan::detail {

namespace {

RibbonColors colorful()
{
    RibbonColors c;
    c.frame = QColor(0x2b, 0x57, 0x9a);
    c.frameText = Qt::white;
    c.tabText = Qt::white;
    c.tabHover = QColor(0x3c, 0x69, 0xab);
    c.tabSelected = QColor(0xf3, 0xf3, 0xf3);
    c.tabSelectedText = QColor(0x2b, 0x57, 0x9a);
    c.tabBorder = QColor(0xd4, 0xd4, 0xd4);
    c.page = QColor(0xf3, 0xf3, 0xf3);
    c.pageBorder = QColor(0xd4, 0xd4, 0xd4);
    c.groupSeparator = QColor(0xd0, 0xd0, 0xd0);
    c.captionText = QColor(0x66, 0x66, 0x66);
    c.buttonText = QColor(0x26, 0x26, 0x26);
    c.disabledText = QColor(0xa6, 0xa6, 0xa6);
    c.hoverFill = QColor(0xdc, 0xe4, 0xef);
    c.hoverBorder = QColor(0xc5, 0xd2, 0xe3);
    c.pressedFill = QColor(0xa3, 0xbd, 0xe3);
    c.checkedFill = QColor(0xc5, 0xd2, 0xe3);
    c.checkedBorder = QColor(0x92, 0xab, 0xd0);
    c.popupBackground = Qt::white;
    c.popupBorder = QColor(0xc6, 0xc6, 0xc6);
    c.galleryBackground = Qt::white;
    c.galleryBorder = QColor(0xc6, 0xc6, 0xc6);
    c.selectionBorder = QColor(0x2b, 0x57, 0x9a);
    c.tipBackground = Qt::white;
    c.tipBorder = QColor(0xbe, 0xbe, 0xbe);
    c.tipText = QColor(0x44, 0x44, 0x44);
    return c;
}

RibbonColors white()
{
    // Fields not set below, among them tabSelectedText, selectionBorder and the tooltip colours,
    // keep colorful's values.
    RibbonColors c = colorful();
    c.frame = Qt::white;
    c.frameText = QColor(0x44, 0x44, 0x44);
    c.tabText = QColor(0x44, 0x44, 0x44);
    c.tabHover = QColor(0xf3, 0xf3, 0xf3);
    c.tabSelected = Qt::white;
    c.page = Qt::white;
    c.pageBorder = QColor(0xe1, 0xe1, 0xe1);
    c.tabBorder = QColor(0xe1, 0xe1, 0xe1);
    return c;
}

RibbonColors darkGray()
{
    // buttonText, disabledText, popupBorder, galleryBorder, selectionBorder and the tooltip
    // colours stay as in colorful.
    RibbonColors c = colorful();
    c.frame = QColor(0x44, 0x44, 0x44);
    c.frameText = Qt::white;
    c.tabText = QColor(0xf0, 0xf0, 0xf0);
    c.tabHover = QColor(0x5a, 0x5a, 0x5a);
    c.tabSelected = QColor(0xb2, 0xb2, 0xb2);
    c.tabSelectedText = QColor(0x26, 0x26, 0x26);
    c.tabBorder = QColor(0x9a, 0x9a, 0x9a);
    c.page = QColor(0xb2, 0xb2, 0xb2);
    c.pageBorder = QColor(0x9a, 0x9a, 0x9a);
    c.groupSeparator = QColor(0x94, 0x94, 0x94);
    c.captionText = QColor(0x26, 0x26, 0x26);
    c.hoverFill = QColor(0xc8, 0xc8, 0xc8);
    c.hoverBorder = QColor(0xa0, 0xa0, 0xa0);
    c.pressedFill = QColor(0x99, 0x99, 0x99);
    c.checkedFill = QColor(0x9f, 0x9f, 0x9f);
    c.checkedBorder = QColor(0x80, 0x80, 0x80);
    c.popupBackground = QColor(0xd4, 0xd4, 0xd4);
    c.galleryBackground = QColor(0xd4, 0xd4, 0xd4);
    return c;
}

RibbonColors black()
{
    // Built from defaults, not from colorful, so any field left out here would stay an invalid
    // default QColor.
    RibbonColors c;
    c.frame = QColor(0x26, 0x26, 0x26);
    c.frameText = QColor(0xf0, 0xf0, 0xf0);
    c.tabText = QColor(0xe6, 0xe6, 0xe6);
    c.tabHover = QColor(0x3a, 0x3a, 0x3a);
    c.tabSelected = QColor(0x44, 0x44, 0x44);
    c.tabSelectedText = Qt::white;
    c.tabBorder = QColor(0x55, 0x55, 0x55);
    c.page = QColor(0x44, 0x44, 0x44);
    c.pageBorder = QColor(0x55, 0x55, 0x55);
    c.groupSeparator = QColor(0x5c, 0x5c, 0x5c);
    c.captionText = QColor(0xc8, 0xc8, 0xc8);
    c.buttonText = QColor(0xf0, 0xf0, 0xf0);
    c.disabledText = QColor(0x80, 0x80, 0x80);
    c.hoverFill = QColor(0x5e, 0x5e, 0x5e);
    c.hoverBorder = QColor(0x6e, 0x6e, 0x6e);
    c.pressedFill = QColor(0x76, 0x76, 0x76);
    c.checkedFill = QColor(0x6a, 0x6a, 0x6a);
    c.checkedBorder = QColor(0x8a, 0x8a, 0x8a);
    c.popupBackground = QColor(0x36, 0x36, 0x36);
    c.popupBorder = QColor(0x5c, 0x5c, 0x5c);
    c.galleryBackground = QColor(0x36, 0x36, 0x36);
    c.galleryBorder = QColor(0x5c, 0x5c, 0x5c);
    c.selectionBorder = QColor(0xd0, 0xd0, 0xd0);
    c.tipBackground = QColor(0x36, 0x36, 0x36);
    c.tipBorder = QColor(0x5c, 0x5c, 0x5c);
    c.tipText = QColor(0xf0, 0xf0, 0xf0);
    return c;
}

} // namespace

const RibbonColors& colorsForTheme(int theme)
{
    // A function-local static: the four sets are built on the first call and shared by every later
    // caller, which hold references to them. Index order is colorful, white, darkGray, black.
    static const RibbonColors themes[] = {colorful(), white(), darkGray(), black()};
    // Any theme outside 0 to 3 falls back to the first set.
    if (theme < 0 || theme > 3)
        theme = 0;
    return themes[theme];
}

int themeFor(const QWidget* w)
{
    // A null widget reads the application style.
    const QStyle* style = w ? w->style() : QApplication::style();
    // qobject_cast fails for any style other than Office2016Style or its subclasses, which then
    // get Colorful.
    if (const auto* office = qobject_cast<const Office2016Style*>(style))
        return office->theme();
    return Office2016Style::Colorful;
}

QColor contextColorValue(ContextColor color)
{
    switch (color) {
    case ContextColorGreen: return QColor(0x6a, 0xa8, 0x4f);
    case ContextColorBlue: return QColor(0x4a, 0x86, 0xc8);
    case ContextColorRed: return QColor(0xc8, 0x4a, 0x4a);
    case ContextColorYellow: return QColor(0xf0, 0xc0, 0x30);
    case ContextColorCyan: return QColor(0x3a, 0xb0, 0xc0);
    case ContextColorPurple: return QColor(0x8a, 0x5a, 0xb8);
    case ContextColorOrange: return QColor(0xe8, 0x8a, 0x30);
    // None, and any value outside the enumerators, yields an invalid QColor; callers such as
    // RibbonTab test isValid before painting.
    case ContextColorNone: break;
    }
    return QColor();
}

} // namespace Qtitan::detail

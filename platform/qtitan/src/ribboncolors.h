// Colours of the four kit themes. Widgets never hard-code a colour: they ask
// colorsFor(widget), which follows the theme of the style that draws them.
#pragma once

#include "qtitan/Qtitan.h"

#include <QColor>

class QWidget;

namespace Qtitan::detail {

struct RibbonColors {
    QColor frame;            // behind the tab row and the title strip
    QColor frameText;        // window title in the frame theme
    QColor tabText;
    QColor tabHover;
    QColor tabSelected;      // the selected tab, same as the page
    QColor tabSelectedText;
    QColor tabBorder;
    QColor page;
    QColor pageBorder;
    QColor groupSeparator;
    QColor captionText;
    QColor buttonText;
    QColor disabledText;
    QColor hoverFill;
    QColor hoverBorder;
    QColor pressedFill;
    QColor checkedFill;
    QColor checkedBorder;
    QColor popupBackground;
    QColor popupBorder;
    QColor galleryBackground;
    QColor galleryBorder;
    QColor selectionBorder;  // the checked item of a gallery
    QColor tipBackground;
    QColor tipBorder;
    QColor tipText;
};

const RibbonColors& colorsForTheme(int theme);

// The theme of the style that draws w (the application style without w):
// an Office 2016 style tells its own, any other style draws Colorful.
int themeFor(const QWidget* w);

inline const RibbonColors& colorsFor(const QWidget* w) { return colorsForTheme(themeFor(w)); }

QColor contextColorValue(ContextColor color);

} // namespace Qtitan::detail

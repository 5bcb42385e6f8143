// Drawing and measuring of ribbon buttons and gallery items, shared by the
// widgets (under any style) and the kit's styles, so they look the same
// either way.
#pragma once

#include <QRect>
#include <QSize>
#include <QStringList>

class QColor;
class QFontMetrics;
class QPainter;
class QStyleOptionToolButton;
class QWidget;

namespace Qtitan {
class StyleOptionGalleryItem;
}

namespace Qtitan::detail {

// A large button's text in one or two lines (a long text breaks at the space
// that balances the lines); the arrow of a menu goes after the last line.
QStringList largeButtonLines(const QString& text, const QFontMetrics& fm);

// Preferred size of a ribbon button for the option's style, text and features.
QSize ribbonButtonSize(const QStyleOptionToolButton& option, const QFontMetrics& fm);

// The part of a split button that opens its menu.
QRect ribbonButtonMenuRect(const QStyleOptionToolButton& option);

void paintRibbonButton(QPainter* painter, const QStyleOptionToolButton& option, const QWidget* widget);

// A gallery item: hovered or checked background, image inside the margins,
// caption under it when there is one.
void paintGalleryItem(QPainter* painter, const StyleOptionGalleryItem& option, const QWidget* widget);

void paintDownArrow(QPainter* painter, const QRect& rect, const QColor& color);
void paintUpArrow(QPainter* painter, const QRect& rect, const QColor& color);

QString stripMnemonic(QString text);

} // namespace Qtitan::detail

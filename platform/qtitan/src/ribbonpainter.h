// Drawing and measuring of ribbon buttons, shared by RibbonButton (under any
// style) and the kit's styles, so a button looks the same either way.
#pragma once

#include <QRect>
#include <QSize>
#include <QStringList>

class QColor;
class QFontMetrics;
class QPainter;
class QStyleOptionToolButton;
class QWidget;

namespace Qtitan::detail {

// A large button's text in one or two lines (a long text breaks at the space
// nearest its middle); the arrow of a menu goes after the last line.
QStringList largeButtonLines(const QString& text, const QFontMetrics& fm);

// Preferred size of a ribbon button for the option's style, text and features.
QSize ribbonButtonSize(const QStyleOptionToolButton& option, const QFontMetrics& fm);

// The part of a split button that opens its menu.
QRect ribbonButtonMenuRect(const QStyleOptionToolButton& option);

void paintRibbonButton(QPainter* painter, const QStyleOptionToolButton& option, const QWidget* widget);

void paintDownArrow(QPainter* painter, const QRect& rect, const QColor& color);
void paintUpArrow(QPainter* painter, const QRect& rect, const QColor& color);

QString stripMnemonic(QString text);

} // namespace Qtitan::detail

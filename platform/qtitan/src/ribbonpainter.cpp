/*
 * Measures and paints ribbon buttons and gallery items from style options alone, with colours
 * taken from colorsFor the widget. ribbonButtonSize, ribbonButtonMenuRect and paintRibbonButton
 * share one geometry, so measured sizes match what is painted. A large button puts its icon at the
 * top with up to two text lines beneath it. A small button lays out icon, text and arrow left to
 * right in one row. A split button's menu rect drives both its pressed fill and its hover fill.
 */
#include "ribbonpainter.h"

#include "qtitan/StyleOptionGalleryItem.h"
#include "ribboncolors.h"
#include "ribbonmetrics.h"

#include <QCursor>
#include <QFontMetrics>

#include <algorithm>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionToolButton>
#include <QWidget>

#include <climits>

namespace Qtitan::detail {

using M = RibbonMetrics;

QString stripMnemonic(QString text)
{
    // A doubled ampersand is first swapped for a marker character, so removing the single
    // ampersands spares it; it then returns as one literal ampersand. Example: "Save && &Close"
    // becomes "Save & Close".
    text.replace(QLatin1String("&&"), QString(QChar(0xE000)));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(0xE000), QLatin1Char('&'));
    return text;
}

QStringList largeButtonLines(const QString& text, const QFontMetrics& fm)
{
    const QString plain = stripMnemonic(text).simplified();
    // Stays on one line when there is no space or the text is no wider than twice the large
    // button's minimum width.
    if (!plain.contains(QLatin1Char(' ')) || fm.horizontalAdvance(plain) <= M::largeButtonMinWidth * 2)
        return {plain};
    // Break at the space that leaves the two lines closest in width.
    int best = -1;
    int bestWidth = INT_MAX;
    // Tries each space and keeps the one that makes the wider half narrowest; on a tie the
    // earliest space wins.
    for (int i = 0; i < plain.size(); ++i) {
        if (plain[i] != QLatin1Char(' '))
            continue;
        const int w = std::max(fm.horizontalAdvance(plain.left(i)), fm.horizontalAdvance(plain.mid(i + 1)));
        if (w < bestWidth) {
            bestWidth = w;
            best = i;
        }
    }
    // best is set here, because plain holds at least one space.
    return {plain.left(best), plain.mid(best + 1)};
}

namespace {

bool hasMenu(const QStyleOptionToolButton& o)
{
    return o.features & QStyleOptionToolButton::HasMenu;
}

bool isSplit(const QStyleOptionToolButton& o)
{
    return hasMenu(o) && (o.features & QStyleOptionToolButton::MenuButtonPopup);
}

bool isLarge(const QStyleOptionToolButton& o)
{
    return o.toolButtonStyle == Qt::ToolButtonTextUnderIcon;
}

int largeIconBottom(const QRect& r)
{
    // A 3-pixel gap above and below the large icon; the text starts here.
    return r.top() + 3 + M::largeIconSize + 3;
}

} // namespace

QSize ribbonButtonSize(const QStyleOptionToolButton& o, const QFontMetrics& fm)
{
    const QString text = stripMnemonic(o.text);
    if (isLarge(o)) {
        const QStringList lines = largeButtonLines(text, fm);
        int w = 0;
        for (int i = 0; i < lines.size(); ++i) {
            int lw = fm.horizontalAdvance(lines[i]);
            // With two lines the arrow follows the second line and widens it; with one line the
            // arrow gets a row of its own and adds no width.
            if (i == lines.size() - 1 && hasMenu(o) && lines.size() > 1)
                lw += M::menuArrowWidth;
            w = std::max(w, lw);
        }
        w = std::max(M::largeButtonMinWidth, w + 2 * M::buttonTextPadding);
        return QSize(w, M::groupContentHeight);
    }
    // Example: icon, text 40 wide and a menu: 3 + 19 + 1 + 40 + 4 + 12 = 79, which matches the x
    // positions used in painting.
    int w = 3;
    const bool showIcon = o.toolButtonStyle != Qt::ToolButtonTextOnly && !o.icon.isNull();
    const bool showText = o.toolButtonStyle != Qt::ToolButtonIconOnly && !text.isEmpty();
    // A button with no text to show still reserves the icon slot, even without an icon.
    if (showIcon || !showText)
        w += M::smallIconSize + 3;
    if (showText)
        w += (showIcon ? 1 : 2) + fm.horizontalAdvance(text) + M::buttonTextPadding;
    if (hasMenu(o))
        w += M::menuArrowWidth + 2;
    return QSize(w, M::rowHeight);
}

QRect ribbonButtonMenuRect(const QStyleOptionToolButton& o)
{
    // Non-split buttons give an empty rect, which callers test for.
    if (!isSplit(o))
        return QRect();
    const QRect r = o.rect;
    // On a large split button the menu part is everything below the icon, text lines included.
    if (isLarge(o))
        return QRect(r.left(), largeIconBottom(r), r.width(), r.bottom() - largeIconBottom(r) + 1);
    // On a small split button the menu part is a 12-pixel strip at the right, arrow included.
    return QRect(r.right() - M::menuArrowWidth - 1, r.top(), M::menuArrowWidth + 2, r.height());
}

namespace {

// A small filled triangle centred in rect, pointing down (dir 1) or up (-1).
void paintArrow(QPainter* p, const QRect& rect, const QColor& color, qreal dir)
{
    const QPointF c = QRectF(rect).center();
    QPainterPath path;
    // dir mirrors the triangle about the centre: a 7-pixel base 1.5 pixels off the centre, and the
    // tip 2 pixels the other way.
    path.moveTo(c.x() - 3.5, c.y() - 1.5 * dir);
    path.lineTo(c.x() + 3.5, c.y() - 1.5 * dir);
    path.lineTo(c.x(), c.y() + 2.0 * dir);
    path.closeSubpath();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->fillPath(path, color);
    p->restore();
}

} // namespace

void paintDownArrow(QPainter* p, const QRect& rect, const QColor& color)
{
    paintArrow(p, rect, color, 1);
}

void paintUpArrow(QPainter* p, const QRect& rect, const QColor& color)
{
    paintArrow(p, rect, color, -1);
}

void paintRibbonButton(QPainter* p, const QStyleOptionToolButton& o, const QWidget* widget)
{
    const RibbonColors& c = colorsFor(widget);
    const QRect r = o.rect;
    const bool enabled = o.state & QStyle::State_Enabled;
    const bool hover = enabled && (o.state & QStyle::State_MouseOver);
    const bool sunken = o.state & QStyle::State_Sunken;
    const bool checked = o.state & QStyle::State_On;
    const bool split = isSplit(o);
    const QRect menuRect = ribbonButtonMenuRect(o);
    const bool menuPressed = o.activeSubControls & QStyle::SC_ToolButtonMenu;

    QPoint cursor(-1, -1);
    // The cursor in widget coordinates, used only to tell whether the menu part of a split button
    // is hovered.
    if (widget)
        cursor = widget->mapFromGlobal(QCursor::pos());

    p->save();
    auto fill = [&](const QRect& area, const QColor& background, const QColor& border) {
        p->setPen(border);
        p->setBrush(background);
        p->drawRect(area.adjusted(0, 0, -1, -1));
    };
    // The checked fill goes first, so a pressed fill paints over it.
    if (checked)
        fill(r, c.checkedFill, c.checkedBorder);
    // Pressing the menu part counts as a press even when the button is not sunken.
    if (sunken || menuPressed) {
        if (split && !menuPressed && !menuRect.isEmpty())
            fill(r.adjusted(0, 0, 0, -(menuRect.height())), c.pressedFill, c.checkedBorder);
        else if (split && menuPressed)
            fill(menuRect, c.pressedFill, c.checkedBorder);
        else
            fill(r, c.pressedFill, c.checkedBorder);
    } else if (hover && !checked) {
        fill(r, c.hoverFill, c.hoverBorder);
        // The hovered menu part gets a lighter pressed fill. Otherwise a one-pixel line in the
        // hover border colour divides the two parts: horizontal on large buttons, vertical on
        // small ones.
        if (split && menuRect.contains(cursor))
            fill(menuRect, c.pressedFill.lighter(115), c.hoverBorder);
        else if (split && !menuRect.isEmpty())
            p->fillRect(isLarge(o) ? QRect(r.left() + 1, menuRect.top(), r.width() - 2, 1)
                                   : QRect(menuRect.left(), r.top() + 1, 1, r.height() - 2),
                        c.hoverBorder);
    }

    // The text takes the palette's button text colour, while the arrows take the theme's.
    const QColor textColor = enabled ? o.palette.color(QPalette::ButtonText) : c.disabledText;
    const QColor arrowColor = enabled ? c.buttonText : c.disabledText;
    const QIcon::Mode mode = !enabled ? QIcon::Disabled : QIcon::Normal;
    // A checked button paints its icon's On state.
    const QIcon::State state = checked ? QIcon::On : QIcon::Off;
    const QString text = stripMnemonic(o.text);
    p->setFont(o.font);
    const QFontMetrics fm(o.font);
    p->setPen(textColor);

    if (isLarge(o)) {
        const QRect iconRect(r.left() + (r.width() - M::largeIconSize) / 2, r.top() + 3, M::largeIconSize,
                             M::largeIconSize);
        o.icon.paint(p, iconRect, Qt::AlignCenter, mode, state);
        const QStringList lines = largeButtonLines(text, fm);
        int y = largeIconBottom(r);
        for (int i = 0; i < lines.size(); ++i) {
            const bool last = i == lines.size() - 1;
            int lw = fm.horizontalAdvance(lines[i]);
            const bool arrowHere = last && hasMenu(o) && lines.size() > 1;
            const int total = lw + (arrowHere ? M::menuArrowWidth : 0);
            // The line and its arrow are centred together as one unit.
            const int x = r.left() + (r.width() - total) / 2;
            p->drawText(QRect(x, y, lw, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
            if (arrowHere)
                paintDownArrow(p, QRect(x + lw, y, M::menuArrowWidth, fm.height()), arrowColor);
            y += fm.height();
        }
        // A one-line label leaves the arrow its own row, centred across the button.
        if (hasMenu(o) && lines.size() == 1)
            paintDownArrow(p, QRect(r.left(), y, r.width(), fm.height()), arrowColor);
    } else {
        int x = r.left() + 3;
        const bool showIcon = o.toolButtonStyle != Qt::ToolButtonTextOnly && !o.icon.isNull();
        const bool showText = o.toolButtonStyle != Qt::ToolButtonIconOnly && !text.isEmpty();
        if (showIcon || !showText) {
            const QRect iconRect(x, r.top() + (r.height() - M::smallIconSize) / 2, M::smallIconSize,
                                 M::smallIconSize);
            o.icon.paint(p, iconRect, Qt::AlignCenter, mode, state);
            x += M::smallIconSize + 3;
        }
        if (showText) {
            x += showIcon ? 1 : 2;
            // The text stops short of the arrow area.
            const int right = hasMenu(o) ? r.right() - M::menuArrowWidth - 2 : r.right();
            // A button given less than it asked (the account button of a
            // narrow window) ends its text with an ellipsis before the arrow.
            const QRect textRect(x, r.top(), right - x + 1, r.height());
            p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                        fm.elidedText(text, Qt::ElideRight, std::max(0, textRect.width())));
        }
        if (hasMenu(o))
            paintDownArrow(p, QRect(r.right() - M::menuArrowWidth - 1, r.top(), M::menuArrowWidth, r.height()),
                           arrowColor);
    }
    p->restore();
}

void paintGalleryItem(QPainter* p, const StyleOptionGalleryItem& o, const QWidget* widget)
{
    const RibbonColors& c = colorsFor(widget);
    const QRect r = o.rect;
    const bool enabled = o.state & QStyle::State_Enabled;
    p->save();
    // The 2-pixel selection border is inset by one so the pen stays inside the item; only
    // unchecked, enabled items show hover.
    if (o.state & QStyle::State_On) {
        p->fillRect(r, c.checkedFill);
        p->setPen(QPen(c.selectionBorder, 2));
        p->setBrush(Qt::NoBrush);
        p->drawRect(QRectF(r).adjusted(1, 1, -1, -1));
    } else if (enabled && (o.state & QStyle::State_MouseOver)) {
        p->fillRect(r, c.hoverFill);
        p->setPen(c.hoverBorder);
        p->drawRect(r.adjusted(0, 0, -1, -1));
    }
    // The caption takes the bottom rows inside the margins, elided to their width; the icon gets
    // what is left above it.
    QRect content = r.marginsRemoved(o.margins);
    if (!o.caption.isEmpty()) {
        const QFontMetrics& fm = o.fontMetrics;
        const int textHeight = fm.height();
        p->setPen(enabled ? c.buttonText : c.disabledText);
        if (widget)
            p->setFont(widget->font());
        p->drawText(QRect(content.left(), content.bottom() - textHeight + 1, content.width(), textHeight),
                    Qt::AlignCenter, fm.elidedText(o.caption, Qt::ElideRight, content.width()));
        // Takes the caption rows off before the icon is painted.
        content.setBottom(content.bottom() - textHeight);
    }
    if (!o.icon.isNull())
        o.icon.paint(p, content, Qt::AlignCenter, enabled ? QIcon::Normal : QIcon::Disabled);
    p->restore();
}

} // namespace Qtitan::detail

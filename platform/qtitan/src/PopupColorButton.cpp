/*
 * A tool button that shows a small icon over a colour swatch, with a drop-down arrow on its right,
 * and holds the colour it shows. setColor repaints and signals only on a real change. paintEvent
 * draws the pressed or hovered background, then the icon, swatch and arrow, in the ribbon colour
 * set and metrics.
 */
#include "qtitan/PopupColorButton.h"

#include "ribboncolors.h"
#include "ribbonmetrics.h"
#include "ribbonpainter.h"

#include <QPainter>
#include <QStyleOptionToolButton>

#include <cstdlib>

namespace Qtitan {

using M = detail::RibbonMetrics;

namespace {
constexpr int kArrowWidth = 12;
constexpr int kSwatchHeight = 4;
} // namespace

struct PopupColorButton::Private {
    QColor color = Qt::black;
};

PopupColorButton::PopupColorButton(QWidget* parent) : QToolButton(parent), d(std::make_unique<Private>())
{
    setAutoRaise(true);
    // Hover events are needed for State_MouseOver to reach paintEvent through initStyleOption.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

PopupColorButton::~PopupColorButton() = default;

QColor PopupColorButton::color() const
{
    return d->color;
}

void PopupColorButton::setColor(const QColor& color)
{
    if (d->color == color)
        return;
    d->color = color;
    update();
    emit colorChanged(color);
}

int PopupColorButton::arrowWidth()
{
    return kArrowWidth;
}

QSize PopupColorButton::sizeHint() const
{
    // Width is a 3-pixel margin, the icon, another 3 pixels and the arrow; with a 16-pixel icon
    // that is 3+16+3+12 = 34.
    return QSize(3 + M::smallIconSize + 3 + kArrowWidth, M::rowHeight);
}

void PopupColorButton::paintEvent(QPaintEvent*)
{
    const detail::RibbonColors& c = detail::colorsFor(this);
    QPainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QRect r = rect();
    // The arrow takes the rightmost columns: at width 34 (right edge 33) it spans 22..33.
    const QRect arrow(r.right() - kArrowWidth + 1, r.top(), kArrowWidth, r.height());
    // Pressed fills the whole button, hover draws a frame and a divider at the arrow's left edge,
    // and otherwise no background is drawn.
    if (isDown()) {
        p.fillRect(r, c.pressedFill);
    } else if ((option.state & QStyle::State_MouseOver) && isEnabled()) {
        p.setPen(c.hoverBorder);
        p.setBrush(c.hoverFill);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.drawLine(arrow.left(), r.top(), arrow.left(), r.bottom());
    }
    // Icon and swatch are centred as one block: top = (height − icon − swatch) / 2.
    const int iconTop = r.top() + (r.height() - M::smallIconSize - kSwatchHeight) / 2;
    // The icon is drawn 2 pixels shorter so the swatch sits directly beneath it, one pixel below
    // its bottom edge.
    const QRect iconRect(r.left() + 3, iconTop, M::smallIconSize, M::smallIconSize - 2);
    icon().paint(&p, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    const QRect swatch(iconRect.left(), iconRect.bottom() + 1, M::smallIconSize, kSwatchHeight);
    // While disabled the swatch shows the disabled text colour instead of the chosen colour.
    const QColor fill = isEnabled() ? d->color : c.disabledText;
    p.fillRect(swatch, fill);
    // A colour close to the panel's (black on the dark theme) would vanish:
    // such a swatch gets a frame in the text colour.
    if (std::abs(qGray(fill.rgb()) - qGray(c.page.rgb())) < 100) {
        p.setPen(isEnabled() ? c.buttonText : c.disabledText);
        p.setBrush(Qt::NoBrush);
        p.drawRect(swatch.adjusted(0, 0, -1, -1));
    }
    detail::paintDownArrow(&p, arrow, isEnabled() ? c.buttonText : c.disabledText);
}

} // namespace Qtitan

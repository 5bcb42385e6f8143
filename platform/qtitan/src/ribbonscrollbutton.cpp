#include "ribbonscrollbutton.h"

#include "ribboncolors.h"
#include "ribbonmetrics.h"

#include <QPainter>
#include <QPolygon>

namespace Qtitan::detail {

RibbonScrollButton::RibbonScrollButton(int direction, QWidget* parent) : QToolButton(parent), m_direction(direction)
{
    setCursor(Qt::ArrowCursor);
    setToolTip(direction < 0 ? tr("Scroll left") : tr("Scroll right"));
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    setAutoRepeat(true);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::clicked, this, [this] { emit scrollRequested(m_direction); });
}

QSize RibbonScrollButton::sizeHint() const
{
    return QSize(RibbonMetrics::pageScrollButtonWidth, RibbonMetrics::groupHeight);
}

void RibbonScrollButton::paintEvent(QPaintEvent*)
{
    const RibbonColors& c = colorsFor(this);
    QPainter p(this);
    const QRect r = rect();
    const bool hover = underMouse() || isDown();
    p.fillRect(r, hover ? c.hoverFill : c.page);
    p.setPen(hover ? c.hoverBorder : c.groupSeparator);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // A solid triangle, 4 pixels deep, pointing the way the groups come from.
    const QPoint m = r.center();
    const int s = m_direction < 0 ? -1 : 1;
    const QPolygon arrow({QPoint(m.x() - 2 * s, m.y() - 4), QPoint(m.x() + 2 * s, m.y()), QPoint(m.x() - 2 * s, m.y() + 4)});
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(c.buttonText);
    p.drawPolygon(arrow);
}

void RibbonScrollButton::hideEvent(QHideEvent* event)
{
    // Hidden while held (the page scrolled to its end): the release will
    // not come here, and a button left down would go on repeating.
    setDown(false);
    QToolButton::hideEvent(event);
}

} // namespace Qtitan::detail

#include "ribbonscrollbutton.h"

#include "ribboncolors.h"
#include "ribbonmetrics.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace Qtitan::detail {

RibbonScrollButton::RibbonScrollButton(int direction, QWidget* parent) : QWidget(parent), m_direction(direction)
{
    setCursor(Qt::ArrowCursor);
    setToolTip(direction < 0 ? tr("Scroll left") : tr("Scroll right"));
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
    p.fillRect(r, m_hover ? c.hoverFill : c.page);
    p.setPen(m_hover ? c.hoverBorder : c.groupSeparator);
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

void RibbonScrollButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    emit clicked(m_direction);
}

void RibbonScrollButton::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QWidget::enterEvent(event);
}

void RibbonScrollButton::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QWidget::leaveEvent(event);
}

} // namespace Qtitan::detail

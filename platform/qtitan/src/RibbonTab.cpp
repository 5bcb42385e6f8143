/*
 * A ribbon tab widget: it holds text, selection, hover and context colour, paints itself from the
 * current theme's colours and turns left presses and double clicks into tabClicked and
 * tabDoubleClicked signals carrying itself. Its size hint caches the measured text width, and
 * setText, font changes and style changes clear that cache so the next sizeHint measures again.
 */
#include "qtitan/RibbonTab.h"

#include "ribboncolors.h"
#include "ribbonmetrics.h"
#include "ribbonpainter.h"

#include <QMouseEvent>
#include <QPainter>

namespace Qtitan {

using M = detail::RibbonMetrics;

struct RibbonTab::Private {
    QString text;
    bool selected = false;
    bool hover = false;
    ContextColor contextColor = ContextColorNone;
    // The bar asks every tab for its size at each of its layouts.
    mutable int width = -1;
    // Counts real measurements, read through measureCount, so cache hits can be told apart from
    // re-measures.
    mutable int measures = 0;
};

RibbonTab::RibbonTab(const QString& text, QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    d->text = text;
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
}

RibbonTab::~RibbonTab() = default;

QString RibbonTab::text() const
{
    return d->text;
}

void RibbonTab::setText(const QString& text)
{
    if (d->text == text)
        return;
    d->text = text;
    // Drop the cached width and tell the layout, so the bar asks for the new size.
    d->width = -1;
    updateGeometry();
    update();
}

bool RibbonTab::isSelected() const
{
    return d->selected;
}

void RibbonTab::setSelected(bool selected)
{
    if (d->selected == selected)
        return;
    d->selected = selected;
    update();
}

ContextColor RibbonTab::contextColor() const
{
    return d->contextColor;
}

void RibbonTab::setContextColor(ContextColor color)
{
    if (d->contextColor == color)
        return;
    d->contextColor = color;
    update();
}

QSize RibbonTab::sizeHint() const
{
    if (d->width < 0) {
        ++d->measures;
        // Width is the advance of stripMnemonic's result plus padding on both sides, e.g. an
        // advance of 40 and a padding of 8 give 56; the height is fixed.
        d->width = fontMetrics().horizontalAdvance(detail::stripMnemonic(d->text)) + 2 * M::tabTextPadding;
    }
    return QSize(d->width, M::tabHeight);
}

int RibbonTab::measureCount() const
{
    return d->measures;
}

void RibbonTab::clicked()
{
    emit tabClicked(this);
}

void RibbonTab::dblClicked()
{
    emit tabDoubleClicked(this);
}

bool RibbonTab::event(QEvent* event)
{
    // Enter and Leave may come as plain mouse events sent from outside Qt's
    // own hover tracking, so only their type is read.
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        // The cached width depends on the font, so either change forces a new measure.
        d->width = -1;
        break;
    case QEvent::Enter:
    case QEvent::HoverEnter:
        if (!d->hover) {
            d->hover = true;
            update();
        }
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        if (d->hover) {
            d->hover = false;
            update();
        }
        break;
    default:
        break;
    }
    // Enter and Leave stop here, so QWidget's enterEvent and leaveEvent are not reached; hover
    // events go on to QWidget.
    if (event->type() == QEvent::Enter || event->type() == QEvent::Leave)
        return true;
    return QWidget::event(event);
}

void RibbonTab::paintEvent(QPaintEvent*)
{
    const detail::RibbonColors& c = detail::colorsFor(this);
    QPainter p(this);
    const QRect r = rect();
    const QColor context = detail::contextColorValue(d->contextColor);
    if (context.isValid() && !d->selected) {
        QColor wash = context;
        wash.setAlpha(70);
        p.fillRect(r, wash);
    }
    if (d->selected) {
        // The selected tab skips its top pixel row and draws borders on the left, top and right
        // only, leaving the bottom open.
        p.fillRect(r.adjusted(0, 1, 0, 0), c.tabSelected);
        p.setPen(c.tabBorder);
        p.drawLine(r.left(), r.top() + 1, r.left(), r.bottom());
        p.drawLine(r.left(), r.top() + 1, r.right(), r.top() + 1);
        p.drawLine(r.right(), r.top() + 1, r.right(), r.bottom());
    } else if (d->hover && isEnabled()) {
        p.fillRect(r.adjusted(0, 1, 0, 0), c.tabHover);
    }
    // The context band is painted after the fills so it sits on top along the tab's upper edge.
    if (context.isValid())
        p.fillRect(QRect(r.left(), r.top(), r.width(), M::contextBandHeight), context);
    p.setPen(d->selected ? c.tabSelectedText : c.tabText);
    p.setFont(font());
    // A tab narrowed for want of room elides its text.
    const QRect textRect = r.adjusted(2, 1, -2, 0);
    const QString text = fontMetrics().elidedText(detail::stripMnemonic(d->text), Qt::ElideRight, textRect.width());
    p.drawText(textRect, Qt::AlignCenter, text);
}

void RibbonTab::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        clicked();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void RibbonTab::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dblClicked();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace Qtitan

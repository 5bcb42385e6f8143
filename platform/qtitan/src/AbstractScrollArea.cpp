/*
 * A widget that owns a vertical scroll bar and places it itself. A subclass reports how tall its
 * content is through setContentHeight. placeScrollBar then works out the bar's range, page step
 * and visibility from that height, the widget's height, the policy and the suppression flag. It
 * reruns on each of those changes and on every resize. The wheel and scrollToValue move the bar,
 * and each change of the bar's value repaints the whole area.
 */
#include "qtitan/AbstractScrollArea.h"

#include <QScrollBar>
#include <QWheelEvent>

namespace Qtitan {

struct AbstractScrollArea::Private {
    // Starts with an empty range and hidden; placeScrollBar sizes and shows it once there is a
    // content height.
    QScrollBar* bar = nullptr;
    Qt::ScrollBarPolicy policy = Qt::ScrollBarAsNeeded;
    int contentHeight = 0;
    int step = 20;
    // When true, the bar stays hidden whatever the policy says.
    bool suppressed = false;
};

AbstractScrollArea::AbstractScrollArea(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    d->bar = new QScrollBar(Qt::Vertical, this);
    d->bar->setRange(0, 0);
    d->bar->hide();
    // Any change of the bar's value repaints the whole widget.
    connect(d->bar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
}

AbstractScrollArea::~AbstractScrollArea() = default;

QScrollBar* AbstractScrollArea::verticalScrollBar() const
{
    return d->bar;
}

Qt::ScrollBarPolicy AbstractScrollArea::verticalScrollBarPolicy() const
{
    return d->policy;
}

void AbstractScrollArea::setVerticalScrollBarPolicy(Qt::ScrollBarPolicy policy)
{
    // An unchanged policy returns early, so there is no bar relayout and no geometry update.
    if (d->policy == policy)
        return;
    d->policy = policy;
    placeScrollBar();
    updateGeometry();
}

bool AbstractScrollArea::isScrollBarShown() const
{
    if (d->suppressed || d->policy == Qt::ScrollBarAlwaysOff)
        return false;
    if (d->policy == Qt::ScrollBarAlwaysOn)
        return true;
    // With ScrollBarAsNeeded the bar shows only when the content is taller than the widget, e.g.
    // 300 against 250.
    return d->contentHeight > height();
}

QRect AbstractScrollArea::viewportRect() const
{
    QRect r = rect();
    if (isScrollBarShown())
        r.setRight(r.right() - d->bar->sizeHint().width());
    return r;
}

void AbstractScrollArea::setContentHeight(int height, int step)
{
    d->contentHeight = height;
    // Clamped to at least 1 so that a wheel notch always moves the bar.
    d->step = std::max(1, step);
    placeScrollBar();
}

int AbstractScrollArea::contentHeight() const
{
    return d->contentHeight;
}

void AbstractScrollArea::setScrollBarSuppressed(bool suppressed)
{
    d->suppressed = suppressed;
    placeScrollBar();
}

void AbstractScrollArea::placeScrollBar()
{
    const bool shown = isScrollBarShown();
    const int w = d->bar->sizeHint().width();
    // The bar is placed along the right edge even while hidden, so showing it later needs no new
    // geometry.
    d->bar->setGeometry(width() - w, 0, w, height());
    d->bar->setVisible(shown);
    const int page = viewportRect().height();
    d->bar->setPageStep(std::max(1, page));
    d->bar->setSingleStep(d->step);
    // The range is the overflow past the viewport: content 500 in a 200-high viewport gives
    // 0..300. Content that fits gives a maximum of 0, which wheelEvent treats as nothing to
    // scroll.
    d->bar->setRange(0, std::max(0, d->contentHeight - page));
}

void AbstractScrollArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeScrollBar();
}

void AbstractScrollArea::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0 || d->bar->maximum() == 0) {
        // Ignored so the wheel event can go on to the parent.
        event->ignore();
        return;
    }
    // One step per notch, however many pixels the content is high.
    const int steps = delta / 120 != 0 ? delta / 120 : (delta > 0 ? 1 : -1);
    // The delta is subtracted because a positive delta (wheel turned away) scrolls towards the
    // top; QScrollBar clamps the result to its range.
    scrollToValue(d->bar->value() - steps * d->step);
    event->accept();
}

void AbstractScrollArea::scrollToValue(int value)
{
    d->bar->setValue(value);
}

} // namespace Qtitan

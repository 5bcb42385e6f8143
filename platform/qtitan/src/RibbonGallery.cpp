/*
 * Shows the items of a RibbonGalleryGroup as a grid in a scroll area, with separators as
 * full-width headers and hidden items left out. Private holds the gallery's state and keeps the
 * layout made by detail::layoutGallery for the widget size it was made at; painting, hit tests and
 * item rectangles all read that one layout. Inside a RibbonGalleryControl only whole rows show,
 * and a column of up, down and more buttons scrolls by rows or opens the drop-down popup. A press
 * followed by a release in the same gallery is a click: it checks the item, emits itemClicked and
 * hides any enclosing menus. Galleries can share one group, and a per-group count decides when a
 * parentless group is deleted.
 */
#include "qtitan/RibbonGallery.h"

#include "qtitan/CommonStyle.h"
#include "qtitan/OfficePopupMenu.h"
#include "qtitan/RibbonGalleryControl.h"
#include "qtitan/RibbonGalleryGroup.h"
#include "qtitan/RibbonGalleryItem.h"
#include "qtitan/StyleOptionGalleryItem.h"
#include "qtitan/ToolTip.h"
#include "gallerylayout.h"
#include "openingpress.h"
#include "ribbonmetrics.h"
#include "ribboncolors.h"
#include "ribbonpainter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>
#include <QVariantAnimation>

#include <utility>

namespace Qtitan {

namespace {

// Used until setItemSize gives another size.
const QSize kDefaultItemSize(72, 56);

// Parentless groups belong to the galleries that show them: the last one to
// let go deletes the group. Counted here, per group, on the GUI thread.
QHash<RibbonGalleryGroup*, int>& users()
{
    static QHash<RibbonGalleryGroup*, int> counts;
    return counts;
}

void acquire(RibbonGalleryGroup* group)
{
    if (!group)
        return;
    // Only the first user connects to destroyed, so a group deleted by someone else takes its
    // count with it and leaves no stale key.
    if (users()[group]++ == 0)
        QObject::connect(group, &QObject::destroyed, [group]() { users().remove(group); });
}

void release(RibbonGalleryGroup* group)
{
    if (!group)
        return;
    // A group never acquired has no entry and is left alone.
    auto it = users().find(group);
    if (it == users().end())
        return;
    // With two galleries sharing a group the count is 2: the first release brings it to 1 and
    // returns; the second erases the entry and deletes the group only if it has no parent.
    if (--it.value() > 0)
        return;
    users().erase(it);
    if (!group->parent())
        delete group;
}

// The three stacked buttons of the column at the right of a gallery on the ribbon.
enum ButtonPart { NoButton, UpButton, DownButton, MoreButton };

} // namespace

struct RibbonGallery::Private {
    RibbonGallery* q;
    // Goes null on its own once the group is deleted, which every reader checks.
    QPointer<RibbonGalleryGroup> group;
    QSize itemSize = kDefaultItemSize;
    QMargins itemMargins = QMargins(2, 2, 2, 2);
    // 0 means sizeHint takes the height from the laid-out content.
    int rows = 0;
    // 0 means as many columns as fit the grid width.
    int columns = 0;
    bool labels = true;
    bool border = false;
    bool animation = true;
    // A QPointer, so a deleted item no longer counts as checked.
    QPointer<RibbonGalleryItem> checked;
    bool selectionHidden = false;
    QPointer<OfficePopupMenu> popup;
    // hover and pressed are item indices into the group, -1 for none.
    int hover = -1;
    int pressed = -1;
    // A press was made in this gallery and its release is still to come. As
    // in QMenu, only such a release is a click: it may land on another item
    // than the press did.
    bool pressedHere = false;
    // In a drop-down: the press on the arrow that opened it. The second
    // press of a double click there is part of that click, not one made in
    // the drop-down, wherever the drop-down lies.
    detail::OpeningPress opening;
    ButtonPart hoverButton = NoButton;
    detail::GalleryLayout layout;
    QSize layoutSize; // widget size the layout was made for
    // Made on the first animated scroll, owned by the gallery.
    QVariantAnimation* scroll = nullptr;

    bool inRibbon() const { return qobject_cast<RibbonGalleryControl*>(q->parentWidget()) != nullptr; }

    // Whole rows that fit on the ribbon.
    int ribbonRows() const
    {
        const QMargins m = q->margins();
        // The inner max guards the division. Example: height 60, margins 1 and 1, items 56 high:
        // 58 / 56 gives 1 row; a gallery shorter than one item still reports 1.
        return std::max(1, (q->height() - m.top() - m.bottom()) / std::max(1, itemSize.height()));
    }

    QRect gridRect() const
    {
        // Off the ribbon the grid is just the viewport less the margins.
        QRect r = q->viewportRect();
        if (!inRibbon())
            return r.marginsRemoved(q->margins());
        // On the ribbon only whole rows show, centred in the height.
        r.setRight(r.right() - detail::RibbonMetrics::galleryButtonColumnWidth);
        r = r.marginsRemoved(q->margins());
        const int h = ribbonRows() * itemSize.height();
        // Example: 58 pixels left and one row of 56: the grid starts 1 pixel lower and is 56 high;
        // if the rows are taller than the space, the offset is 0 and the height is clipped.
        return QRect(r.left(), r.top() + std::max(0, (r.height() - h) / 2), r.width(), std::min(h, r.height()));
    }

    QRect buttonRect(ButtonPart part) const
    {
        if (!inRibbon())
            return QRect();
        const QRect r = q->rect();
        // Each button takes a third of the height and More takes the rest, so rounding goes to
        // More. Example: height 64 gives up 0–20, down 21–41, more 42–63.
        const int h = r.height() / 3;
        // The +1 makes the column end on the widget's right edge.
        const int x = r.right() - detail::RibbonMetrics::galleryButtonColumnWidth + 1;
        switch (part) {
        case UpButton: return QRect(x, 0, detail::RibbonMetrics::galleryButtonColumnWidth, h);
        case DownButton: return QRect(x, h, detail::RibbonMetrics::galleryButtonColumnWidth, h);
        case MoreButton: return QRect(x, 2 * h, detail::RibbonMetrics::galleryButtonColumnWidth, r.height() - 2 * h);
        case NoButton: break;
        }
        return QRect();
    }

    ButtonPart buttonAt(const QPoint& pos) const
    {
        for (ButtonPart part : {UpButton, DownButton, MoreButton})
            if (buttonRect(part).contains(pos))
                return part;
        return NoButton;
    }

    int effectiveColumns(int width) const
    {
        // An explicit column count wins over the width.
        return columns > 0 ? columns : detail::fittingColumns(width, itemSize.width());
    }

    QList<detail::GalleryCell> cells() const
    {
        QList<detail::GalleryCell> result;
        if (!group)
            return result;
        for (int i = 0; i < group->itemCount(); ++i) {
            const RibbonGalleryItem* item = group->item(i);
            result.append(detail::GalleryCell{item->isSeparator(), item->isVisible()});
        }
        return result;
    }

    // A hidden widget gets no resize events; make sure the layout fits the
    // current size before it is read.
    void ensureLayout()
    {
        if (layoutSize != q->size())
            relayout();
    }

    void relayout()
    {
        // Recorded before laying out, so ensureLayout sees this size as current.
        layoutSize = q->size();
        const QRect grid = gridRect();
        layout = detail::layoutGallery(cells(), itemSize, effectiveColumns(grid.width()), grid.width(), labels);
        const QMargins m = q->margins();
        q->setContentHeight(layout.contentHeight + m.top() + m.bottom(), itemSize.height());
        q->setScrollBarSuppressed(inRibbon());
        if (inRibbon())
            q->verticalScrollBar()->setRange(0, std::max(0, layout.rows - ribbonRows()) * itemSize.height());
        q->update();
    }

    void scrollTo(int value)
    {
        QScrollBar* bar = q->verticalScrollBar();
        // Out-of-range targets stop at the ends, so pressing up at the top scrolls nowhere.
        value = std::clamp(value, bar->minimum(), bar->maximum());
        if (!animation) {
            bar->setValue(value);
            return;
        }
        if (!scroll) {
            scroll = new QVariantAnimation(q);
            scroll->setDuration(120);
            QObject::connect(scroll, &QVariantAnimation::valueChanged, q,
                             [bar](const QVariant& v) { bar->setValue(v.toInt()); });
        }
        // Stopping first makes a new request start from where a running scroll has got to rather
        // than jump.
        scroll->stop();
        scroll->setStartValue(bar->value());
        scroll->setEndValue(value);
        scroll->start();
    }

    bool isSecondPressOfOpening(const QMouseEvent* event) { return opening.takeSecondPress(event); }

    // The arrow's second click closes the drop-down, as it does when the
    // drop-down lies clear of the arrow; the press is not given again to the
    // arrow under it.
    void closeForTheArrow()
    {
        q->window()->setAttribute(Qt::WA_NoMouseReplay);
        closeMenus();
    }

    void openPopup(const QMouseEvent* event)
    {
        const auto galleries = popup->findChildren<RibbonGallery*>();
        // findChildren searches the whole popup, so galleries nested anywhere in it are prepared.
        for (RibbonGallery* gallery : galleries) {
            // Any press state left from an earlier opening is dropped before the popup shows.
            gallery->d->pressedHere = false;
            gallery->d->pressed = -1;
            gallery->d->opening.set(event);
        }
        // The menu's own entries (commands under the gallery) too.
        popup->d->opening.set(event);
        popup->setMinimumWidth(q->width());
        // The opener is stored as a QPointer, so readers of the property get null once this
        // gallery is gone.
        popup->setProperty("qtitan_openedBy", QVariant::fromValue(QPointer<QWidget>(q)));
        // Under the gallery, clear of the arrow, where the screen has room
        // (QMenu moves it where it has not).
        popup->popup(q->mapToGlobal(QPoint(0, q->height())));
    }

    void closeMenus()
    {
        // Each QMenu up the parent chain is hidden, so a click in a gallery inside a submenu
        // closes the whole chain.
        for (QWidget* w = q->parentWidget(); w; w = w->parentWidget()) {
            if (auto* menu = qobject_cast<QMenu*>(w))
                menu->hide();
        }
    }
};

RibbonGallery::RibbonGallery(QWidget* parent) : AbstractScrollArea(parent), d(std::make_unique<Private>())
{
    d->q = this;
    // Hover and mouse tracking make move events arrive with no button down, which drives the hover
    // highlight.
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

RibbonGallery::~RibbonGallery()
{
    // A group this gallery shares may die with a later gallery: stop hearing from it first.
    if (d->group)
        disconnect(d->group, nullptr, this, nullptr);
    // Drops this gallery's count; the last user of a parentless group deletes it here.
    release(d->group);
}

RibbonGalleryGroup* RibbonGallery::galleryGroup() const
{
    return d->group;
}

void RibbonGallery::setGalleryGroup(RibbonGalleryGroup* group)
{
    if (d->group == group)
        return;
    if (d->group)
        disconnect(d->group, nullptr, this, nullptr);
    RibbonGalleryGroup* old = d->group;
    d->group = group;
    // The checked item and the hover and pressed indices belong to the old group and are cleared.
    d->checked = nullptr;
    d->hover = d->pressed = -1;
    // The new group is counted before the old one is released; releasing may delete the old group.
    acquire(group);
    if (group) {
        connect(group, &RibbonGalleryGroup::itemsChanged, this, [this]() { d->relayout(); });
        // By the time destroyed is emitted the QPointer reads null, so the relayout finds no cells
        // and the gallery shows empty.
        connect(group, &QObject::destroyed, this, [this]() { d->relayout(); });
    }
    release(old);
    verticalScrollBar()->setValue(0);
    d->relayout();
    updateGeometry();
}

RibbonGalleryItem* RibbonGallery::item(int index) const
{
    return d->group ? d->group->item(index) : nullptr;
}

int RibbonGallery::itemCount() const
{
    return d->group ? d->group->itemCount() : 0;
}

QSize RibbonGallery::itemSize() const
{
    return d->itemSize;
}

void RibbonGallery::setItemSize(const QSize& size)
{
    // Empty sizes are refused, keeping the row and column arithmetic from dividing by zero.
    if (d->itemSize == size || size.isEmpty())
        return;
    d->itemSize = size;
    d->relayout();
    updateGeometry();
}

QMargins RibbonGallery::itemMargins() const
{
    return d->itemMargins;
}

void RibbonGallery::setItemMargins(const QMargins& margins)
{
    // The margins only go into each item's style option, so a repaint is enough and the layout
    // stays.
    d->itemMargins = margins;
    update();
}

int RibbonGallery::rowCount() const
{
    return d->rows;
}

void RibbonGallery::setRowCount(int rows)
{
    if (d->rows == rows)
        return;
    // Rows only feed sizeHint, so no relayout is needed; negative counts become 0.
    d->rows = std::max(0, rows);
    updateGeometry();
}

int RibbonGallery::columnCount() const
{
    // With no count set, reports the count fitted to the current grid width.
    return d->columns > 0 ? d->columns : d->effectiveColumns(d->gridRect().width());
}

void RibbonGallery::setColumnCount(int columns)
{
    if (d->columns == columns)
        return;
    d->columns = std::max(0, columns);
    d->relayout();
    updateGeometry();
}

bool RibbonGallery::isLabelsVisible() const
{
    return d->labels;
}

void RibbonGallery::setLabelsVisible(bool visible)
{
    if (d->labels == visible)
        return;
    d->labels = visible;
    d->relayout();
    updateGeometry();
}

bool RibbonGallery::isBorderVisible() const
{
    return d->border;
}

void RibbonGallery::setBorderVisible(bool visible)
{
    if (d->border == visible)
        return;
    d->border = visible;
    update();
}

bool RibbonGallery::isScrollAnimationEnabled() const
{
    return d->animation;
}

void RibbonGallery::setScrollAnimationEnabled(bool enabled)
{
    // Read at the next scroll; a scroll already running finishes.
    d->animation = enabled;
}

QMargins RibbonGallery::margins() const
{
    // Fixed one pixel on every side; all size and grid arithmetic goes through this.
    return QMargins(1, 1, 1, 1);
}

RibbonGalleryItem* RibbonGallery::checkedItem() const
{
    return d->checked;
}

void RibbonGallery::setCheckedItem(RibbonGalleryItem* item)
{
    // An item of another group, or any item when there is no group, is ignored; null unchecks.
    if (item && (!d->group || item->group() != d->group))
        return;
    d->checked = item;
    // Checking an item shows the selection again after hideSelection.
    d->selectionHidden = false;
    update();
}

int RibbonGallery::checkedIndex() const
{
    return d->checked && d->group ? d->group->indexOf(d->checked) : -1;
}

void RibbonGallery::setCheckedIndex(int index)
{
    setCheckedItem(item(index));
}

void RibbonGallery::hideSelection()
{
    d->selectionHidden = true;
    update();
}

bool RibbonGallery::isSelectionHidden() const
{
    return d->selectionHidden;
}

OfficePopupMenu* RibbonGallery::popupMenu() const
{
    return d->popup;
}

void RibbonGallery::setPopupMenu(OfficePopupMenu* menu)
{
    d->popup = menu;
    update();
}

void RibbonGallery::bestFit()
{
    const int width = d->gridRect().width();
    // Fixes the count to what fits now, so a later widening adds no columns until the count is
    // changed again.
    d->columns = detail::fittingColumns(width, d->itemSize.width());
    d->relayout();
    updateGeometry();
}

void RibbonGallery::updateLayout()
{
    d->relayout();
}

QRect RibbonGallery::itemRect(int index) const
{
    d->ensureLayout();
    // Out-of-range indices and cells the layout left null, such as hidden items, give an empty
    // rectangle.
    if (index < 0 || index >= d->layout.rects.size() || d->layout.rects[index].isNull())
        return QRect();
    const QRect grid = d->gridRect();
    // Layout rectangles are relative to the grid's corner and unscrolled; scrolling down by 56
    // moves every item up by 56.
    return d->layout.rects[index].translated(grid.left(), grid.top() - verticalScrollBar()->value());
}

RibbonGalleryItem* RibbonGallery::itemAt(const QPoint& pos) const
{
    // Points outside the grid, such as the button column or rows clipped off, hit nothing even
    // where an item's rectangle reaches.
    if (!d->gridRect().contains(pos))
        return nullptr;
    for (int i = 0; i < d->layout.rects.size(); ++i)
        if (itemRect(i).contains(pos))
            return item(i);
    return nullptr;
}

QSize RibbonGallery::sizeHint() const
{
    const QMargins m = margins();
    int columns = d->columns;
    if (columns <= 0)
        columns = std::clamp(itemCount(), 1, 5);
    int w = m.left() + columns * d->itemSize.width() + m.right();
    if (d->inRibbon())
        w += detail::RibbonMetrics::galleryButtonColumnWidth;
    else if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        w += verticalScrollBar()->sizeHint().width();
    int h;
    if (d->rows > 0) {
        h = d->rows * d->itemSize.height();
    } else {
        const int width = columns * d->itemSize.width();
        // Lays out at the hinted width without touching the kept layout, and never hints less than
        // one item's height.
        h = detail::layoutGallery(d->cells(), d->itemSize, columns, width, d->labels).contentHeight;
        h = std::max(h, d->itemSize.height());
    }
    return QSize(w, m.top() + h + m.bottom());
}

QSize RibbonGallery::minimumSizeHint() const
{
    const QMargins m = margins();
    // One item and the margins.
    return QSize(m.left() + d->itemSize.width() + m.right(), m.top() + d->itemSize.height() + m.bottom());
}

bool RibbonGallery::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        RibbonGalleryItem* it = itemAt(help->pos());
        if (it && !it->isSeparator() && !it->toolTip().isEmpty())
            ToolTip::showToolTip(help->globalPos(), it->toolTip(), QString(), QIcon(), this);
        else
            ToolTip::hideToolTip();
        // Handled here in all cases, so the base class shows no widget-wide tooltip over the
        // items.
        return true;
    }
    // Being placed in or out of a RibbonGalleryControl changes the grid and the button column, so
    // the layout is redone.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::StyleChange)
        d->relayout();
    if (event->type() == QEvent::ParentChange) {
        if (auto* control = qobject_cast<RibbonGalleryControl*>(parentWidget())) {
            QEvent request(QEvent::LayoutRequest);
            // Sent at once, so the control recomputes its layout with this gallery's new size
            // hint.
            QCoreApplication::sendEvent(control, &request);
        }
    }
    return AbstractScrollArea::event(event);
}

void RibbonGallery::paintEvent(QPaintEvent*)
{
    const detail::RibbonColors& c = detail::colorsFor(this);
    QPainter p(this);
    p.fillRect(rect(), c.galleryBackground);

    d->ensureLayout();
    const QRect grid = d->gridRect();
    p.save();
    // Widened by one pixel so the right and bottom edges of items on the grid's border are not
    // clipped.
    p.setClipRect(grid.adjusted(0, 0, 1, 1));
    for (int i = 0; i < d->layout.rects.size(); ++i) {
        const QRect r = itemRect(i);
        // Items scrolled out of the grid are skipped.
        if (r.isNull() || !r.intersects(grid))
            continue;
        RibbonGalleryItem* it = item(i);
        if (it->isSeparator()) {
            p.fillRect(r, c.page);
            QFont bold = font();
            bold.setBold(true);
            p.setFont(bold);
            p.setPen(c.buttonText);
            p.drawText(r.adjusted(6, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, it->caption());
            p.setFont(font());
            continue;
        }
        StyleOptionGalleryItem option;
        option.initFrom(this);
        option.rect = r;
        option.icon = it->icon();
        option.caption = it->caption();
        option.margins = d->itemMargins;
        // initFrom gives widget-wide hover and on states; they are cleared and then set per item.
        option.state &= ~(QStyle::State_MouseOver | QStyle::State_On);
        if (!it->isEnabled())
            option.state &= ~QStyle::State_Enabled;
        if (it == d->checked && !d->selectionHidden)
            option.state |= QStyle::State_On;
        if (i == d->hover)
            option.state |= QStyle::State_MouseOver;
        // The kit's styles draw the item element themselves (and may change
        // how); under any other style it is drawn directly.
        if (style()->inherits("Qtitan::CommonStyle"))
            style()->drawControl(QStyle::ControlElement(CommonStyle::CE_RibbonGalleryItem), &option, &p, this);
        else
            detail::paintGalleryItem(&p, option, this);
    }
    p.restore();

    if (d->inRibbon()) {
        // The column spans from the top of the up button to the bottom of the more button, with a
        // line on its left.
        const QRect column = d->buttonRect(UpButton).united(d->buttonRect(MoreButton));
        p.fillRect(column, c.page);
        p.setPen(c.galleryBorder);
        p.drawLine(column.topLeft(), column.bottomLeft());
        const QScrollBar* bar = verticalScrollBar();
        const struct {
            ButtonPart part;
            bool enabled;
        } buttons[] = {{UpButton, bar->value() > bar->minimum()},
                       {DownButton, bar->value() < bar->maximum()},
                       {MoreButton, d->popup != nullptr}};
        for (const auto& b : buttons) {
            const QRect r = d->buttonRect(b.part);
            if (b.enabled && isEnabled() && d->hoverButton == b.part)
                p.fillRect(r.adjusted(1, 0, 0, 0), c.hoverFill);
            const QColor arrow = b.enabled && isEnabled() ? c.buttonText : c.disabledText;
            if (b.part == UpButton) {
                detail::paintUpArrow(&p, r, arrow);
            } else {
                detail::paintDownArrow(&p, r, arrow);
                if (b.part == MoreButton)
                    p.fillRect(QRect(r.center().x() - 3, r.center().y() - 4, 7, 1), arrow);
            }
        }
    }
    if (d->border) {
        p.setPen(c.galleryBorder);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void RibbonGallery::resizeEvent(QResizeEvent* event)
{
    AbstractScrollArea::resizeEvent(event);
    // Keeps the layout in step with every size change; ensureLayout covers sizes a hidden widget
    // never hears of.
    d->relayout();
}

void RibbonGallery::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        AbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint pos = event->position().toPoint();
    const QScrollBar* bar = verticalScrollBar();
    switch (d->buttonAt(pos)) {
    case UpButton:
        // Each press scrolls by one item height; a press on a button makes no click.
        d->scrollTo(bar->value() - d->itemSize.height());
        return;
    case DownButton:
        d->scrollTo(bar->value() + d->itemSize.height());
        return;
    case MoreButton:
        // Returns without setting pressedHere, so the release of this press does not click an item
        // of the drop-down.
        if (d->popup)
            d->openPopup(event);
        return;
    case NoButton:
        break;
    }
    event->accept();
    if (d->isSecondPressOfOpening(event)) {
        d->closeForTheArrow();
        return;
    }
    d->pressedHere = true;
    RibbonGalleryItem* it = itemAt(pos);
    // Only an enabled, non-separator item counts as pressed; presses elsewhere still set
    // pressedHere.
    d->pressed = it && !it->isSeparator() && it->isEnabled() ? it->index() : -1;
    if (d->pressed >= 0)
        emit itemPressed(it);
}

void RibbonGallery::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The up and down buttons take each press of a double click; elsewhere
    // the press before it has decided already. A popup is given no press for
    // the second click of a double click, only this event.
    const ButtonPart part = d->buttonAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && (part == UpButton || part == DownButton)) {
        // Handled as a further press, so a double click on up or down scrolls two rows.
        mousePressEvent(event);
        return;
    }
    event->accept();
    if (event->button() == Qt::LeftButton && d->isSecondPressOfOpening(event))
        d->closeForTheArrow();
}

void RibbonGallery::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    RibbonGalleryItem* it = itemAt(pos);
    // Separators never highlight.
    const int hover = it && !it->isSeparator() ? it->index() : -1;
    const ButtonPart button = d->buttonAt(pos);
    // Repaints only when the hovered item or button changes.
    if (hover != d->hover || button != d->hoverButton) {
        d->hover = hover;
        d->hoverButton = button;
        update();
    }
    AbstractScrollArea::mouseMoveEvent(event);
}

void RibbonGallery::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        AbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    RibbonGalleryItem* it = itemAt(event->position().toPoint());
    // Cleared on every left release, click or not.
    d->pressed = -1;
    // A release whose press was made elsewhere is no click: the press on the
    // arrow that opened the drop-down, say, released over it.
    if (!std::exchange(d->pressedHere, false) || !it || it->isSeparator() || !it->isEnabled())
        return;
    setCheckedItem(it);
    // A slot on itemClicked may delete this gallery, for example with the popup around it; the
    // guard keeps the menu closing from using it.
    QPointer<RibbonGallery> self(this);
    emit itemClicked(it);
    if (self)
        d->closeMenus();
}

void RibbonGallery::wheelEvent(QWheelEvent* event)
{
    // Scrolling by wheel is left to the scroll area, without the animation.
    AbstractScrollArea::wheelEvent(event);
}

void RibbonGallery::scrollToValue(int value)
{
    // The public way to scroll, clamped and animated like the buttons.
    d->scrollTo(value);
}

void RibbonGallery::leaveEvent(QEvent* event)
{
    // Leaving the widget clears the item and button highlights.
    d->hover = -1;
    d->hoverButton = NoButton;
    update();
    AbstractScrollArea::leaveEvent(event);
}

} // namespace Qtitan

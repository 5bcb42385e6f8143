#include "qtitan/RibbonPage.h"

#include "qtitan/RibbonBar.h"
#include "qtitan/RibbonGroup.h"
#include "ribboncolors.h"
#include "ribbonlayout.h"
#include "ribbonmeasure.h"
#include "ribbonmetrics.h"
#include "ribbonscrollbutton.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>


namespace Qtitan {

using M = detail::RibbonMetrics;
using Def = RibbonControlSizeDefinition;

struct RibbonPage::Private {
    QString title;
    ContextColor contextColor = ContextColorNone;
    QString contextTitle;
    QString contextGroupName;
    QList<QPointer<RibbonGroup>> groups;
    bool inLayout = false;
    bool dirty = true;     // a change waits for the next layout
    bool posted = false;   // a layout request is on its way
    int layouts = 0;
    int hintWidth = -1;    // the width last reported to the bar
    // Groups that do not fit even at their smallest sizes scroll: the offset
    // of the first group, and the buttons at the ends (made when first needed).
    int scroll = 0;
    QList<int> placedWidths; // the groups' widths at the last layout
    detail::RibbonScrollButton* scrollLeft = nullptr;
    detail::RibbonScrollButton* scrollRight = nullptr;

    void prune()
    {
        groups.removeAll(nullptr);
    }

    void layout(RibbonPage* q);
    void placeScrollButtons(RibbonPage* q, int total);
};

RibbonPage::RibbonPage(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    // The page paints all of itself; pages lying under the current one are
    // then not painted at all.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

RibbonPage::RibbonPage(RibbonBar* bar, const QString& title) : RibbonPage(static_cast<QWidget*>(bar))
{
    d->title = title;
}

RibbonPage::~RibbonPage() = default;

RibbonBar* RibbonPage::ribbonBar() const
{
    // Minimised, the page sits in the bar's popup, one level further down.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* bar = qobject_cast<RibbonBar*>(w))
            return bar->pageIndex(const_cast<RibbonPage*>(this)) >= 0 ? bar : nullptr;
    }
    return nullptr;
}

QString RibbonPage::title() const
{
    return d->title;
}

void RibbonPage::setTitle(const QString& title)
{
    if (d->title == title)
        return;
    d->title = title;
    emit titleChanged(title);
}

RibbonGroup* RibbonPage::addGroup(const QString& title)
{
    return insertGroup(groupCount(), title);
}

RibbonGroup* RibbonPage::addGroup(const QIcon& icon, const QString& title)
{
    RibbonGroup* group = insertGroup(groupCount(), title);
    if (group)
        group->setIcon(icon);
    return group;
}

void RibbonPage::addGroup(RibbonGroup* group)
{
    insertGroup(groupCount(), group);
}

RibbonGroup* RibbonPage::insertGroup(int index, const QString& title)
{
    auto* group = new RibbonGroup(static_cast<QWidget*>(nullptr));
    group->setTitle(title);
    insertGroup(index, group);
    return group;
}

void RibbonPage::insertGroup(int index, RibbonGroup* group)
{
    if (!group)
        return;
    d->prune();
    // A group moving over from another page leaves that page first.
    if (RibbonPage* old = group->ribbonPage(); old && old != this)
        old->detachGroup(group);
    d->groups.removeAll(group);
    if (index < 0 || index > d->groups.size())
        index = int(d->groups.size());
    d->groups.insert(index, group);
    if (group->parentWidget() != this)
        group->setParent(this);
    group->show();
    invalidateLayout();
}

void RibbonPage::detachGroup(RibbonGroup* group)
{
    if (!group || !d->groups.removeAll(group))
        return;
    group->hide();
    group->setParent(nullptr);
    invalidateLayout();
}

void RibbonPage::removeGroup(RibbonGroup* group)
{
    if (!group || !d->groups.removeAll(group))
        return;
    delete group;
    invalidateLayout();
}

void RibbonPage::clearGroups()
{
    const QList<QPointer<RibbonGroup>> groups = d->groups;
    d->groups.clear();
    for (const auto& group : groups)
        delete group.data();
    invalidateLayout();
}

int RibbonPage::groupCount() const
{
    d->prune();
    return int(d->groups.size());
}

RibbonGroup* RibbonPage::group(int index) const
{
    d->prune();
    return index >= 0 && index < d->groups.size() ? d->groups[index].data() : nullptr;
}

int RibbonPage::groupIndex(RibbonGroup* group) const
{
    d->prune();
    return int(d->groups.indexOf(group));
}

QList<RibbonGroup*> RibbonPage::groups() const
{
    d->prune();
    QList<RibbonGroup*> result;
    for (const auto& group : d->groups)
        result.append(group);
    return result;
}

ContextColor RibbonPage::contextColor() const
{
    return d->contextColor;
}

void RibbonPage::setContextColor(ContextColor color)
{
    if (d->contextColor == color)
        return;
    d->contextColor = color;
    update();
    emit contextColorChanged();
}

QString RibbonPage::contextTitle() const
{
    return d->contextTitle;
}

void RibbonPage::setContextTitle(const QString& title)
{
    if (d->contextTitle == title)
        return;
    d->contextTitle = title;
    emit contextColorChanged();
}

QString RibbonPage::contextGroupName() const
{
    return d->contextGroupName;
}

void RibbonPage::setContextGroupName(const QString& name)
{
    d->contextGroupName = name;
}

QSize RibbonPage::sizeHint() const
{
    d->prune();
    int w = M::pageMarginLeft * 2;
    for (const auto& group : d->groups)
        w += group->sizeHint().width();
    return QSize(w, M::pageHeight);
}

void RibbonPage::updateLayout()
{
    d->dirty = true;
    layoutIfNeeded();
}

void RibbonPage::invalidateLayout()
{
    if (d->inLayout)
        return;
    d->dirty = true;
    if (d->posted)
        return;
    d->posted = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

void RibbonPage::layoutIfNeeded()
{
    if (d->dirty && !d->inLayout && detail::pageCanBeSeen(this))
        d->layout(this);
}

bool RibbonPage::isInLayout() const
{
    return d->inLayout;
}

int RibbonPage::layoutCount() const
{
    return d->layouts;
}

void RibbonPage::Private::layout(RibbonPage* q)
{
    inLayout = true;
    dirty = false;
    ++layouts;
    prune();
    const RibbonBar* bar = q->ribbonBar();
    const bool simplified = bar && bar->isSimplifiedModeEnabled();
    // Groups shrink from the right: first to small controls, then, when even
    // that does not fit, to a single button that opens the group.
    const QList<Def::GroupSize> levels =
        simplified ? QList<Def::GroupSize>{Def::GroupSmall}
                   : QList<Def::GroupSize>{Def::GroupLarge, Def::GroupSmall, Def::GroupPopup};
    // Widths per level as each group's size hint gives them there (a
    // subclass's additions included): the choice depends on the page's width
    // alone, not on what was laid out before. Measuring a group at its new
    // size can still make what it measures change (a button made on first
    // measure): then the page chooses again, once per level at most.
    int total = 0;
    for (int pass = 0; pass < int(levels.size()); ++pass) {
        QList<QList<int>> widths;
        for (const auto& group : groups) {
            QList<int> row;
            for (Def::GroupSize level : levels)
                row.append(group->sizeHintWidthAt(level));
            widths.append(row);
        }
        const QList<int> chosen = detail::reduceGroups(widths, q->width() - 2 * M::pageMarginLeft);
        total = 2 * M::pageMarginLeft;
        bool measured = true; // every group took the width it was chosen at
        placedWidths.clear();
        for (int i = 0; i < groups.size(); ++i) {
            RibbonGroup* group = groups[i];
            group->setCurrentSize(levels[chosen[i]]);
            // Whatever changed with the new size was caused by this pass: taken
            // in now, it does not ask for another layout.
            for (Def::GroupSize level : {Def::GroupLarge, Def::GroupSmall, Def::GroupPopup})
                group->widthAtSize(level);
            const int w = group->sizeHint().width();
            measured = measured && w == widths[i][chosen[i]];
            placedWidths.append(w);
            total += w;
        }
        if (total <= q->width() || measured)
            break;
    }
    scroll = detail::clampPageScroll(scroll, total, q->width());
    int x = M::pageMarginLeft - scroll;
    for (int i = 0; i < groups.size(); ++i) {
        RibbonGroup* group = groups[i];
        const QRect rect(x, M::pageMarginTop, placedWidths[i], M::groupHeight);
        const bool resized = group->size() != rect.size();
        group->setGeometry(rect);
        if (!resized) // a resized group places its controls itself
            group->updateLayout();
        x += placedWidths[i];
    }
    placeScrollButtons(q, total);
    // The bar sizes itself by the pages' size hints: tell it only when this
    // one changed.
    if (total != hintWidth) {
        hintWidth = total;
        q->updateGeometry();
    }
    inLayout = false;
}

void RibbonPage::Private::placeScrollButtons(RibbonPage* q, int total)
{
    const bool left = scroll > 0;
    const bool right = scroll < total - q->width();
    if ((left || right) && !scrollLeft) {
        scrollLeft = new detail::RibbonScrollButton(-1, q);
        scrollRight = new detail::RibbonScrollButton(1, q);
        for (detail::RibbonScrollButton* button : {scrollLeft, scrollRight})
            QObject::connect(button, &detail::RibbonScrollButton::scrollRequested, q, [this, q](int direction) {
                scroll = detail::pageScrollStep(placedWidths, scroll, q->width(), direction, M::pageMarginLeft,
                                                M::pageScrollButtonWidth);
                q->updateLayout();
            });
    }
    if (!scrollLeft)
        return;
    const int w = M::pageScrollButtonWidth;
    scrollLeft->setGeometry(0, M::pageMarginTop, w, M::groupHeight);
    scrollRight->setGeometry(q->width() - w, M::pageMarginTop, w, M::groupHeight);
    scrollLeft->setVisible(left);
    scrollRight->setVisible(right);
    // Over the groups they cover.
    scrollLeft->raise();
    scrollRight->raise();
}

bool RibbonPage::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        d->posted = false;
        layoutIfNeeded();
        return true;
    }
    return QWidget::event(event);
}

void RibbonPage::paintEvent(QPaintEvent*)
{
    const detail::RibbonColors& c = detail::colorsFor(this);
    QPainter p(this);
    p.fillRect(rect(), c.page);
    p.setPen(c.pageBorder);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
    if (d->contextColor != ContextColorNone) {
        // A faint wash of the context colour marks a contextual page.
        QColor wash = detail::contextColorValue(d->contextColor);
        wash.setAlpha(28);
        p.fillRect(rect().adjusted(0, 0, 0, -1), wash);
    }
}

void RibbonPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        updateLayout();
}

void RibbonPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Changes made while hidden sent no notice: look at everything again
    // (the groups' kept sizes make that cheap).
    updateLayout();
}

} // namespace Qtitan

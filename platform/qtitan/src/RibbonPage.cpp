#include "qtitan/RibbonPage.h"

#include "qtitan/RibbonBar.h"
#include "qtitan/RibbonGroup.h"
#include "ribboncolors.h"
#include "ribbonlayout.h"
#include "ribbonmeasure.h"
#include "ribbonmetrics.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>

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

    void prune()
    {
        groups.removeAll(nullptr);
    }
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
    updateLayout();
}

void RibbonPage::detachGroup(RibbonGroup* group)
{
    if (!group || !d->groups.removeAll(group))
        return;
    group->hide();
    group->setParent(nullptr);
    updateLayout();
}

void RibbonPage::removeGroup(RibbonGroup* group)
{
    if (!group || !d->groups.removeAll(group))
        return;
    delete group;
    updateLayout();
}

void RibbonPage::clearGroups()
{
    const QList<QPointer<RibbonGroup>> groups = d->groups;
    d->groups.clear();
    for (const auto& group : groups)
        delete group.data();
    updateLayout();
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
    if (d->inLayout)
        return;
    d->inLayout = true;
    d->prune();
    const RibbonBar* bar = ribbonBar();
    const bool simplified = bar && bar->isSimplifiedModeEnabled();
    // Groups shrink from the right: first to small controls, then, when even
    // that does not fit, to a single button that opens the group.
    const QList<Def::GroupSize> levels =
        simplified ? QList<Def::GroupSize>{Def::GroupSmall}
                   : QList<Def::GroupSize>{Def::GroupLarge, Def::GroupSmall, Def::GroupPopup};
    // Widths per level: the kit's measure plus whatever a subclass's size
    // hint adds at the group's current size.
    QList<QList<int>> widths;
    for (const auto& group : d->groups) {
        const int extra = group->sizeHint().width() - detail::groupWidthAt(group, group->currentSize());
        QList<int> row;
        for (Def::GroupSize level : levels)
            row.append(detail::groupWidthAt(group, level) + extra);
        widths.append(row);
    }
    const QList<int> chosen = detail::reduceGroups(widths, width() - 2 * M::pageMarginLeft);
    int x = M::pageMarginLeft;
    for (int i = 0; i < d->groups.size(); ++i) {
        RibbonGroup* group = d->groups[i];
        group->setCurrentSize(levels[chosen[i]]);
        const int w = group->sizeHint().width();
        group->setGeometry(x, M::pageMarginTop, w, M::groupHeight);
        x += w;
    }
    updateGeometry();
    d->inLayout = false;
}

bool RibbonPage::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        updateLayout();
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
    updateLayout();
}

} // namespace Qtitan

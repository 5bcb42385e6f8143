/*
 * Holds one gallery entry: values keyed by Qt item role, plus visible, enabled and separator
 * flags. Its group is simply its QObject parent. A setter that changes something calls notify,
 * which emits that group's itemsChanged so the galleries showing it can refresh.
 */
#include "qtitan/RibbonGalleryItem.h"

#include "qtitan/RibbonGalleryGroup.h"

#include <QMap>

namespace Qtitan {

struct RibbonGalleryItem::Private {
    QMap<int, QVariant> data;
    bool visible = true;
    bool enabled = true;
    bool separator = false;
};

RibbonGalleryItem::RibbonGalleryItem() : d(std::make_unique<Private>())
{
}

RibbonGalleryItem::~RibbonGalleryItem() = default;

namespace {

// Every change shows in the galleries of the item's group.
void notify(const RibbonGalleryItem* item)
{
    // An item without a group changes silently.
    if (RibbonGalleryGroup* group = item->group())
        emit group->itemsChanged();
}

} // namespace

RibbonGalleryGroup* RibbonGalleryItem::group() const
{
    // Null whenever the parent is missing or is not a RibbonGalleryGroup.
    return qobject_cast<RibbonGalleryGroup*>(parent());
}

int RibbonGalleryItem::index() const
{
    const RibbonGalleryGroup* g = group();
    // -1 when the item has no group.
    return g ? g->indexOf(this) : -1;
}

QVariant RibbonGalleryItem::data(int role) const
{
    // A role never set gives an invalid QVariant.
    return d->data.value(role);
}

void RibbonGalleryItem::setData(int role, const QVariant& value)
{
    // The contains check is needed because value() also returns an invalid QVariant for a missing
    // role. Only caption and icon changes notify; a new tooltip is stored without a signal.
    if (d->data.value(role) == value && d->data.contains(role))
        return;
    d->data.insert(role, value);
    if (role == Qt::DisplayRole || role == Qt::DecorationRole)
        notify(this);
}

QString RibbonGalleryItem::caption() const
{
    return data(Qt::DisplayRole).toString();
}

void RibbonGalleryItem::setCaption(const QString& caption)
{
    setData(Qt::DisplayRole, caption);
}

QIcon RibbonGalleryItem::icon() const
{
    return data(Qt::DecorationRole).value<QIcon>();
}

void RibbonGalleryItem::setIcon(const QIcon& icon)
{
    // The icon is always stored and announced, even when it is unchanged.
    d->data.insert(Qt::DecorationRole, QVariant::fromValue(icon));
    notify(this);
}

QString RibbonGalleryItem::toolTip() const
{
    return data(Qt::ToolTipRole).toString();
}

void RibbonGalleryItem::setToolTip(const QString& toolTip)
{
    setData(Qt::ToolTipRole, toolTip);
}

bool RibbonGalleryItem::isVisible() const
{
    return d->visible;
}

void RibbonGalleryItem::setVisible(bool visible)
{
    // An unchanged flag returns early without a signal, and the other two setters follow the same
    // rule.
    if (d->visible == visible)
        return;
    d->visible = visible;
    notify(this);
}

bool RibbonGalleryItem::isEnabled() const
{
    return d->enabled;
}

void RibbonGalleryItem::setEnabled(bool enabled)
{
    if (d->enabled == enabled)
        return;
    d->enabled = enabled;
    notify(this);
}

bool RibbonGalleryItem::isSeparator() const
{
    return d->separator;
}

void RibbonGalleryItem::setSeparator(bool separator)
{
    if (d->separator == separator)
        return;
    d->separator = separator;
    notify(this);
}

} // namespace Qtitan

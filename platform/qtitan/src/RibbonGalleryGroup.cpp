/*
 * Keeps an ordered list of RibbonGalleryItem objects that it owns as QObject children, and emits
 * itemsChanged after every add, move, removal or clear. addItem, addItemFromMap and addSeparator
 * all end in appendItem, which calls insertItem. insertItem takes the item away from its previous
 * group, parents it here and watches its destroyed signal, so an item deleted from outside drops
 * out of the list. cellFromMap cuts one fixed-size cell out of a sprite sheet, and that cell
 * becomes the item's icon.
 */
#include "qtitan/RibbonGalleryGroup.h"

#include "qtitan/RibbonGalleryItem.h"

#include <QBitmap>
#include <QPointer>

namespace Qtitan {

struct RibbonGalleryGroup::Private {
    QList<RibbonGalleryItem*> items;
};

RibbonGalleryGroup::RibbonGalleryGroup(QObject* parent) : QObject(parent), d(std::make_unique<Private>())
{
}

RibbonGalleryGroup::~RibbonGalleryGroup()
{
    // Items are children; take them out of the list first so nothing reads
    // a half-destroyed item through it.
    const QList<RibbonGalleryItem*> items = d->items;
    d->items.clear();
    qDeleteAll(items);
}

namespace {

// An invalid colour or a null pixmap comes back unchanged. Otherwise every pixel of that colour is
// masked out.
QPixmap withTransparency(QPixmap pixmap, const QColor& transparent)
{
    if (!transparent.isValid() || pixmap.isNull())
        return pixmap;
    pixmap.setMask(pixmap.createMaskFromColor(transparent, Qt::MaskInColor));
    return pixmap;
}

} // namespace

RibbonGalleryItem* RibbonGalleryGroup::addItem(const QString& caption, const QPixmap& pixmap,
                                               const QColor& transparentColor)
{
    auto* item = new RibbonGalleryItem;
    item->setCaption(caption);
    if (!pixmap.isNull())
        item->setIcon(QIcon(withTransparency(pixmap, transparentColor)));
    appendItem(item);
    return item;
}

RibbonGalleryItem* RibbonGalleryGroup::addItemFromMap(const QString& caption, int mapIndex, const QPixmap& map,
                                                      const QSize& mapItemSize, const QColor& transparentColor)
{
    return addItem(caption, cellFromMap(map, mapIndex, mapItemSize), transparentColor);
}

// Cells are numbered row by row. A map 100 wide with 32x32 cells has 3 columns, so index 4 is at
// column 1, row 1, giving the source (32,32,32,32). A negative index, an empty cell size or a cell
// outside the map gives a null pixmap, and addItem then sets no icon.
QPixmap RibbonGalleryGroup::cellFromMap(const QPixmap& map, int mapIndex, const QSize& mapItemSize)
{
    QPixmap cell;
    if (!map.isNull() && mapItemSize.width() > 0 && mapItemSize.height() > 0 && mapIndex >= 0) {
        const int columns = std::max(1, map.width() / mapItemSize.width());
        const QRect source(QPoint((mapIndex % columns) * mapItemSize.width(), (mapIndex / columns) * mapItemSize.height()),
                           mapItemSize);
        // A cell outside the sprite gives an empty item rather than garbage.
        if (map.rect().contains(source))
            cell = map.copy(source);
    }
    return cell;
}

RibbonGalleryItem* RibbonGalleryGroup::addSeparator(const QString& caption)
{
    auto* item = new RibbonGalleryItem;
    item->setCaption(caption);
    item->setSeparator(true);
    appendItem(item);
    return item;
}

void RibbonGalleryGroup::appendItem(RibbonGalleryItem* item)
{
    insertItem(int(d->items.size()), item);
}

void RibbonGalleryGroup::insertItem(int index, RibbonGalleryItem* item)
{
    // A null item, or one already in this group, is ignored, so an index cannot be used to reorder
    // an existing item.
    if (!item || d->items.contains(item))
        return;
    // The old group loses the item, drops its destroyed connection to it and announces its own
    // change before the item moves here.
    if (RibbonGalleryGroup* old = item->group()) {
        old->d->items.removeAll(item);
        disconnect(item, nullptr, old, nullptr);
        emit old->itemsChanged();
    }
    // An out-of-range index appends.
    if (index < 0 || index > d->items.size())
        index = int(d->items.size());
    d->items.insert(index, item);
    item->setParent(this);
    // The item is half destroyed when this runs: its pointer is compared,
    // never cast from the QObject that is going.
    connect(item, &QObject::destroyed, this, [this, item]() {
        // removeAll returns how many entries it took out, so the signal fires only for an item
        // that was still listed.
        if (d && d->items.removeAll(item))
            emit itemsChanged();
    });
    emit itemsChanged();
}

void RibbonGalleryGroup::removeItem(int index)
{
    if (index < 0 || index >= d->items.size())
        return;
    // The item is taken out of the list before it is deleted, so the destroyed handler finds
    // nothing to remove and exactly one signal is sent.
    delete d->items.takeAt(index);
    emit itemsChanged();
}

void RibbonGalleryGroup::clear()
{
    const QList<RibbonGalleryItem*> items = d->items;
    d->items.clear();
    for (RibbonGalleryItem* item : items) {
        // Disconnecting first keeps the destroyed handler from firing for each item, so the whole
        // clear sends a single signal.
        disconnect(item, nullptr, this, nullptr);
        delete item;
    }
    emit itemsChanged();
}

RibbonGalleryItem* RibbonGalleryGroup::item(int index) const
{
    // An out-of-range index gives null.
    return index >= 0 && index < d->items.size() ? d->items[index] : nullptr;
}

int RibbonGalleryGroup::itemCount() const
{
    return int(d->items.size());
}

int RibbonGalleryGroup::indexOf(const RibbonGalleryItem* item) const
{
    // Returns -1 when the item is not in this group.
    return int(d->items.indexOf(const_cast<RibbonGalleryItem*>(item)));
}

} // namespace Qtitan

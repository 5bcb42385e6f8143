// The items a gallery shows. A group may be shown by several galleries at
// once. Ownership: a group with a QObject parent belongs to it; a parentless
// group belongs to the galleries that show it and is deleted when the last
// of them lets go of it (is destroyed or shows another group). Deleting a
// group yourself is allowed: the galleries showing it then show nothing.
#pragma once

#include <QColor>
#include <QObject>
#include <QPixmap>

#include <memory>

#include "qtitan/Qtitan.h"

namespace Qtitan {

class RibbonGalleryItem;

class QUILLMAPQTITAN_EXPORT RibbonGalleryGroup : public QObject {
    Q_OBJECT
public:
    explicit RibbonGalleryGroup(QObject* parent = nullptr);
    ~RibbonGalleryGroup() override;

    // An item showing pixmap; pixels of transparentColor (when valid) become clear.
    RibbonGalleryItem* addItem(const QString& caption, const QPixmap& pixmap = QPixmap(),
                               const QColor& transparentColor = QColor());
    // An item showing cell mapIndex of map, a sprite of mapItemSize cells laid
    // out left to right, then top to bottom.
    RibbonGalleryItem* addItemFromMap(const QString& caption, int mapIndex, const QPixmap& map,
                                      const QSize& mapItemSize, const QColor& transparentColor = QColor());
    // Cell mapIndex of map as addItemFromMap cuts it; null when the cell lies
    // outside the map.
    static QPixmap cellFromMap(const QPixmap& map, int mapIndex, const QSize& mapItemSize);
    RibbonGalleryItem* addSeparator(const QString& caption);
    // Adopts item (appended).
    void appendItem(RibbonGalleryItem* item);
    void insertItem(int index, RibbonGalleryItem* item);
    // Deletes the item.
    void removeItem(int index);
    // Deletes every item.
    void clear();

    RibbonGalleryItem* item(int index) const;
    int itemCount() const;
    int indexOf(const RibbonGalleryItem* item) const;

Q_SIGNALS:
    // Items were added, removed or changed.
    void itemsChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace Qtitan

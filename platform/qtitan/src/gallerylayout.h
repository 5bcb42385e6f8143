// Pure layout of a gallery's items: a grid of equal cells, separators as
// full-width heading rows. Tested without widgets.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace Qtitan::detail {

struct GalleryCell {
    bool separator = false;
    bool visible = true;
};

struct GalleryLayout {
    QList<QRect> rects;     // one per cell, null for cells not shown
    int contentHeight = 0;
    int rows = 0;           // item rows (separator rows not counted)
};

constexpr int gallerySeparatorHeight = 19;

// Cells from (0, 0); width is the room for separator rows.
GalleryLayout layoutGallery(const QList<GalleryCell>& cells, const QSize& itemSize, int columns, int width,
                            bool labelsVisible);

// Columns of itemWidth that fit into width (at least one).
int fittingColumns(int width, int itemWidth);

} // namespace Qtitan::detail

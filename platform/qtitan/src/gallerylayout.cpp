/*
 * Places gallery cells on a grid of equal item cells, row by row, with visible separators as
 * full-width heading rows that close any open row; hidden cells, and separators when labels are
 * off, keep a null rect and take no space.
 */
#include "gallerylayout.h"

#include <algorithm>

namespace Qtitan::detail {

GalleryLayout layoutGallery(const QList<GalleryCell>& cells, const QSize& itemSize, int columns, int width,
                            bool labelsVisible)
{
    GalleryLayout result;
    result.rects.resize(cells.size());
    columns = std::max(1, columns);
    int y = 0;
    int column = 0; // next free column of the open row, 0 when no row is open
    for (int i = 0; i < cells.size(); ++i) {
        const GalleryCell& cell = cells[i];
        if (!cell.visible)
            continue;
        if (cell.separator) {
            if (!labelsVisible)
                continue;
            if (column > 0) {
                y += itemSize.height();
                column = 0;
            }
            result.rects[i] = QRect(0, y, std::max(width, columns * itemSize.width()), gallerySeparatorHeight);
            y += gallerySeparatorHeight;
            continue;
        }
        if (column == 0)
            ++result.rows;
        result.rects[i] = QRect(QPoint(column * itemSize.width(), y), itemSize);
        if (++column == columns) {
            column = 0;
            y += itemSize.height();
        }
    }
    // Close a half-filled last row: e.g. five items in two columns of height 20 give three rows
    // and a content height of 60.
    if (column > 0)
        y += itemSize.height();
    result.contentHeight = y;
    return result;
}

int fittingColumns(int width, int itemWidth)
{
    // Integer division rounds down; a zero or negative item width yields one column.
    return itemWidth > 0 ? std::max(1, width / itemWidth) : 1;
}

} // namespace Qtitan::detail

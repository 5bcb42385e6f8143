#include "ribbonlayout.h"

#include <algorithm>
#include <climits>

namespace Qtitan::detail {

ControlsLayout layoutControls(const QList<ControlSlot>& items, int contentHeight, int rowHeight,
                              int rowsPerColumn, int spacing)
{
    ControlsLayout result;
    result.rects.resize(items.size());
    int x = 0;
    bool anyColumn = false;
    QList<int> column; // indexes of the small controls of the open column

    auto startColumn = [&]() {
        if (anyColumn)
            x += spacing;
        anyColumn = true;
    };
    auto flush = [&]() {
        if (column.isEmpty())
            return;
        startColumn();
        int width = 0;
        for (int i : column)
            width = std::max(width, items[i].hint.width());
        const int n = int(column.size());
        const int gap = std::max(0, (contentHeight - n * rowHeight) / (n + 1));
        int y = n == rowsPerColumn ? 0 : gap;
        for (int i : column) {
            result.rects[i] = QRect(x, y, width, rowHeight);
            y += rowHeight + (n == rowsPerColumn ? 0 : gap);
        }
        x += width;
        column.clear();
    };

    for (int i = 0; i < items.size(); ++i) {
        const ControlSlot& item = items[i];
        if (item.columnBreak || item.tall) {
            flush();
            startColumn();
            const int h = item.columnBreak ? contentHeight : std::min(item.hint.height(), contentHeight);
            const int y = (contentHeight - h) / 2;
            result.rects[i] = QRect(x, y, item.hint.width(), h);
            x += item.hint.width();
            continue;
        }
        column.append(i);
        if (column.size() == rowsPerColumn)
            flush();
    }
    flush();
    result.width = x;
    return result;
}

QList<QRect> layoutTabs(const QList<int>& widths, int left, int top, int height, int spacing)
{
    QList<QRect> rects;
    int x = left;
    for (int w : widths) {
        rects.append(QRect(x, top, w, height));
        x += w + spacing;
    }
    return rects;
}

QList<int> reduceGroups(const QList<QList<int>>& widths, int available)
{
    QList<int> level(widths.size(), 0);
    auto total = [&]() {
        int sum = 0;
        for (int g = 0; g < widths.size(); ++g)
            sum += widths[g].isEmpty() ? 0 : widths[g][level[g]];
        return sum;
    };
    while (total() > available) {
        bool reduced = false;
        // The rightmost group that can still shrink gives way first; when every
        // group is at the same level, the next pass reduces them again.
        int minLevel = INT_MAX;
        for (int g = 0; g < widths.size(); ++g)
            if (level[g] + 1 < widths[g].size())
                minLevel = std::min(minLevel, level[g]);
        for (int g = int(widths.size()) - 1; g >= 0 && !reduced; --g) {
            if (level[g] == minLevel && level[g] + 1 < widths[g].size()) {
                ++level[g];
                reduced = true;
            }
        }
        if (!reduced)
            break;
    }
    return level;
}

} // namespace Qtitan::detail

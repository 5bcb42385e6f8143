/*
 * Holds the ribbon's widget-free arithmetic for placing a group's controls in columns, placing
 * tabs side by side, narrowing tabs to fit, choosing each group's reduction level and stepping a
 * page's scroll offset. Each function takes plain sizes and returns rects, widths, levels or
 * offsets, which callers apply to widgets.
 */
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

    // Spacing goes only between columns, never before the first.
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
        // Spare height splits into n + 1 equal gaps. Example: content 66, rows 22, n = 2: gap (66
        // - 44) / 3 = 7, so the rows sit at y 7 and 36.
        const int gap = std::max(0, (contentHeight - n * rowHeight) / (n + 1));
        // A full column has no gaps and stacks from y 0.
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
            // A column break takes the whole content height. A tall control keeps its own height,
            // capped at the content height, and is centred vertically.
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

QList<int> fitTabs(const QList<int>& widths, int available, int spacing, int minimum)
{
    const auto sumAt = [&](int cap) {
        int sum = widths.isEmpty() ? 0 : spacing * int(widths.size() - 1);
        // No tab grows, and none drops below minimum unless its own width is smaller. Example:
        // widths 100 and 30, minimum 36, cap 50: 50 and 30.
        for (int w : widths)
            sum += std::min(w, std::max(cap, std::min(w, minimum)));
        return sum;
    };
    int widest = 0;
    for (int w : widths)
        widest = std::max(widest, w);
    if (sumAt(widest) <= available)
        return widths;
    // The largest cap on the tabs' widths that fits.
    int low = minimum, high = widest;
    // sumAt never falls as cap rises, so a binary search finds the largest fitting cap. mid rounds
    // up so that low = mid always makes progress. When even minimum does not fit, low stays at
    // minimum.
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (sumAt(mid) <= available)
            low = mid;
        else
            high = mid - 1;
    }
    QList<int> result;
    for (int w : widths)
        result.append(std::min(w, std::max(low, std::min(w, minimum))));
    return result;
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
        // The lowest level among groups that can still shrink. Example: three groups with two
        // widths each are reduced in the order 2, then 1, then 0.
        for (int g = 0; g < widths.size(); ++g)
            if (level[g] + 1 < widths[g].size())
                minLevel = std::min(minLevel, level[g]);
        for (int g = int(widths.size()) - 1; g >= 0 && !reduced; --g) {
            if (level[g] == minLevel && level[g] + 1 < widths[g].size()) {
                ++level[g];
                reduced = true;
            }
        }
        // No group can shrink further, so the total may stay above available.
        if (!reduced)
            break;
    }
    return level;
}

int clampPageScroll(int offset, int total, int view)
{
    return std::clamp(offset, 0, std::max(0, total - view));
}

int pageScrollStep(const QList<int>& groupWidths, int offset, int view, int direction, int margin, int button)
{
    int total = 2 * margin;
    for (int w : groupWidths)
        total += w;
    int left = margin;
    int target = offset;
    for (int w : groupWidths) {
        const int right = left + w;
        // Example: view 300, button 13, offset 0, margin 4, widths 100, 150, 120: the right edges
        // are 104, 254, 374. 374 > 287 gives target 87, which is clamped to 378 - 300 = 78.
        if (direction > 0 && right > offset + view - button) {
            target = right - (view - button);
            break;
        }
        // No break: the target ends at the rightmost group whose left edge lies under the left
        // button. Example: offset 78: only left 4 < 91, so the target is -9, which is clamped to
        // 0.
        if (direction < 0 && left < offset + button)
            target = left - button;
        left = right;
    }
    // A step always moves while there is room: a group wider than the view
    // would otherwise keep the offset where it is.
    if (target == offset)
        target = offset + direction * std::max(1, view - 2 * button);
    return clampPageScroll(target, total, view);
}

} // namespace Qtitan::detail

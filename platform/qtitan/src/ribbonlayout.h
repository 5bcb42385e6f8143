// Pure layout arithmetic of the ribbon: where tabs, controls and groups go.
// No widgets here, so the numbers can be checked without painting anything.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>

namespace Qtitan::detail {

// One control of a group as the layout sees it.
struct ControlSlot {
    QSize hint;              // preferred size
    bool tall = false;       // takes a column of its own (large button, gallery, multi-row control)
    bool columnBreak = false; // ends the current column and stands as one
};

struct ControlsLayout {
    QList<QRect> rects;      // one per item, relative to the content's top-left
    int width = 0;           // width of all columns together
};

// Small controls stack in columns of up to rowsPerColumn rows, spread evenly
// over contentHeight; tall controls and column breaks get a column each.
ControlsLayout layoutControls(const QList<ControlSlot>& items, int contentHeight, int rowHeight,
                              int rowsPerColumn, int spacing);

// Tabs side by side from left, each as wide as given, all of one height.
QList<QRect> layoutTabs(const QList<int>& widths, int left, int top, int height, int spacing);

// Tab widths that fit into available (spacing between them included): when
// the preferred widths do not fit, the widest tabs give way first, none below
// minimum (or its own width when that is smaller). The result may still be
// wider than available when every tab is at its minimum.
QList<int> fitTabs(const QList<int>& widths, int available, int spacing, int minimum);

// widths[g][level] is group g's width at reduction level `level` (0 = full
// size, increasing levels are narrower or equal). Groups are reduced from
// the right, one level at a time, until the total fits into available or no
// group can shrink further. Returns the level chosen for every group.
QList<int> reduceGroups(const QList<QList<int>>& widths, int available);

// A page whose groups (total: their widths with the page's margins) are wider
// than the page (view) scrolls: the offset stays within 0 … total − view.
int clampPageScroll(int offset, int total, int view);

// The offset after one click on a page's scroll button. direction +1 brings
// the first group cut off at the right fully into view (beside the button),
// -1 the last group cut off at the left; groupWidths are the groups' widths
// from the page's left margin, button the scroll buttons' width.
int pageScrollStep(const QList<int>& groupWidths, int offset, int view, int direction, int margin, int button);

} // namespace Qtitan::detail

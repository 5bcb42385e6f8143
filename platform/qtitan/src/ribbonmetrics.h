// The one place that fixes the ribbon's sizes. Bar, tabs, pages, groups and
// controls all read these values, so the layout stays consistent and the
// numbers the tests check come from here.
#pragma once

namespace Qtitan::detail {

struct RibbonMetrics {
    static constexpr int tabHeight = 24;          // the row of page tabs
    static constexpr int tabTextPadding = 12;     // left and right of a tab's text
    static constexpr int tabSpacing = 2;
    static constexpr int tabMinWidth = 36;        // a tab narrowed for want of room
    static constexpr int tabRowIndent = 6;        // space before the first tab
    static constexpr int contextBandHeight = 3;   // tinted band on top of a contextual tab
    static constexpr int frameTitleHeight = 22;   // the title strip of the frame theme

    static constexpr int rowHeight = 22;          // one row of small controls
    static constexpr int rowsPerColumn = 3;
    static constexpr int groupContentHeight = rowHeight * rowsPerColumn;
    static constexpr int groupCaptionHeight = 17;
    static constexpr int galleryButtonColumnWidth = 15; // a gallery's up/down/more column
    static constexpr int groupMarginTop = 3;
    static constexpr int groupMarginSide = 4;
    static constexpr int groupHeight = groupMarginTop + groupContentHeight + 2 + groupCaptionHeight;

    static constexpr int pageMarginTop = 2;
    static constexpr int pageMarginBottom = 3;
    static constexpr int pageMarginLeft = 4;
    static constexpr int groupSeparatorWidth = 1;
    static constexpr int pageScrollButtonWidth = 13; // at an end of a page whose groups do not fit
    static constexpr int pageHeight = pageMarginTop + groupHeight + pageMarginBottom;

    static constexpr int largeIconSize = 32;
    static constexpr int smallIconSize = 16;
    static constexpr int largeButtonMinWidth = 42;
    static constexpr int buttonTextPadding = 4;
    static constexpr int menuArrowWidth = 10;     // drop-down arrow of a small button
    static constexpr int columnBreakWidth = 7;

    static constexpr int defaultControlsSpacing = 2;
};

} // namespace Qtitan::detail

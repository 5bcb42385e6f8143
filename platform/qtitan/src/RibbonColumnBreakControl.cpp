/*
 * Draws a thin vertical separator inside a ribbon group. Its size is fixed by the column-break
 * width and the group content height, and isTall always reports true.
 */
#include "qtitan/RibbonColumnBreakControl.h"

#include "ribboncolors.h"
#include "ribbonmetrics.h"

#include <QPainter>

namespace Qtitan {

RibbonColumnBreakControl::RibbonColumnBreakControl(RibbonGroup* parentGroup) : RibbonControl(parentGroup)
{
}

RibbonColumnBreakControl::~RibbonColumnBreakControl() = default;

QSize RibbonColumnBreakControl::sizeHint() const
{
    return QSize(detail::RibbonMetrics::columnBreakWidth, detail::RibbonMetrics::groupContentHeight);
}

bool RibbonColumnBreakControl::isTall() const
{
    return true;
}

void RibbonColumnBreakControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int x = width() / 2;
    p.setPen(detail::colorsFor(this).groupSeparator);
    // The line is inset 4 pixels at the top and 5 at the bottom. At a height of 60 it runs from y
    // 4 to y 55, on the control's middle column.
    p.drawLine(x, 4, x, height() - 5);
}

} // namespace Qtitan

/*
 * A tall ribbon control whose size hint comes from its layout when one is set, else falls back to
 * a large button's minimum width by one row height.
 */
#include "qtitan/RibbonToolBarControl.h"

#include "ribbonmetrics.h"

#include <QLayout>

namespace Qtitan {

RibbonToolBarControl::RibbonToolBarControl(RibbonGroup* parentGroup) : RibbonControl(parentGroup)
{
}

RibbonToolBarControl::~RibbonToolBarControl() = default;

QSize RibbonToolBarControl::sizeHint() const
{
    if (layout())
        return layout()->sizeHint();
    return QSize(detail::RibbonMetrics::largeButtonMinWidth, detail::RibbonMetrics::rowHeight);
}

bool RibbonToolBarControl::isTall() const
{
    return true;
}

} // namespace Qtitan

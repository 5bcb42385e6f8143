/*
 * Holds, for one control and one group size, the image size and the minimum and maximum item
 * counts to use. It lives as a child QObject of that control. Each setter emits changed only when
 * the value really differs, so setting the same value again causes no relayout.
 */
#include "qtitan/RibbonControlSizeDefinition.h"

#include "qtitan/RibbonControl.h"

namespace Qtitan {

struct RibbonControlSizeDefinition::Private {
    GroupSize groupSize;
    ControlImageSize imageSize = ImageNone;
    // Both counts start at -1, which is below any real item count.
    int minimumItemCount = -1;
    int maximumItemCount = -1;
};

RibbonControlSizeDefinition::RibbonControlSizeDefinition(RibbonControl* control, GroupSize size)
    : QObject(control), d(std::make_unique<Private>())
{
    d->groupSize = size;
}

RibbonControlSizeDefinition::~RibbonControlSizeDefinition() = default;

RibbonControlSizeDefinition::GroupSize RibbonControlSizeDefinition::groupSize() const
{
    return d->groupSize;
}

RibbonControlSizeDefinition::ControlImageSize RibbonControlSizeDefinition::imageSize() const
{
    return d->imageSize;
}

void RibbonControlSizeDefinition::setImageSize(ControlImageSize size)
{
    // The equality check matters: every emit makes the control re-apply its image size and the
    // group lay out again.
    if (d->imageSize == size)
        return;
    d->imageSize = size;
    emit changed();
}

int RibbonControlSizeDefinition::minimumItemCount() const
{
    return d->minimumItemCount;
}

void RibbonControlSizeDefinition::setMinimumItemCount(int count)
{
    if (d->minimumItemCount == count)
        return;
    d->minimumItemCount = count;
    emit changed();
}

int RibbonControlSizeDefinition::maximumItemCount() const
{
    return d->maximumItemCount;
}

void RibbonControlSizeDefinition::setMaximumItemCount(int count)
{
    if (d->maximumItemCount == count)
        return;
    d->maximumItemCount = count;
    emit changed();
}

} // namespace Qtitan

/*
 * Wraps a single RibbonGallery child so it can sit in a ribbon group as a tall control with no
 * image at any group size. Its width comes from the gallery: the item count for the current group
 * size, times the item width, plus margins and the gallery's button column. Whenever the gallery
 * asks for a layout or the control is resized, the gallery is stretched over the contents rect,
 * and on a layout request the parent group is relaid out too.
 */
#include "qtitan/RibbonGalleryControl.h"

#include "qtitan/RibbonGallery.h"
#include "qtitan/RibbonGroup.h"
#include "ribbonmetrics.h"

#include <QEvent>


namespace Qtitan {

using Def = RibbonControlSizeDefinition;

namespace {
constexpr int kDefaultItemCount = 3;
} // namespace

RibbonGalleryControl::RibbonGalleryControl(RibbonGroup* parentGroup) : RibbonControl(parentGroup)
{
    // Every group size, popup included, turns the image off, so the size definitions never reserve
    // room for an icon.
    for (Def::GroupSize size : {Def::GroupLarge, Def::GroupMedium, Def::GroupSmall, Def::GroupPopup})
        sizeDefinition(size)->setImageSize(Def::ImageNone);
}

RibbonGalleryControl::~RibbonGalleryControl() = default;

RibbonGallery* RibbonGalleryControl::widget() const
{
    // Only a direct child counts, and the result is null until a gallery has been added.
    return findChild<RibbonGallery*>(QString(), Qt::FindDirectChildrenOnly);
}

QSize RibbonGalleryControl::sizeHint() const
{
    return sizeHintAt(currentSize());
}

QSize RibbonGalleryControl::sizeHintAt(Def::GroupSize size) const
{
    const RibbonGallery* gallery = widget();
    const QMargins cm = contentsMargins();
    if (!gallery)
        return QSize(detail::RibbonMetrics::largeButtonMinWidth, detail::RibbonMetrics::groupContentHeight);
    const Def* def = sizeDefinition(size);
    const bool large = size == Def::GroupLarge || size == Def::GroupMedium;
    // Large and Medium use the maximum item count, Small and Popup the minimum; zero or less falls
    // back to 3. For example, 3 items 60 wide with gallery margins of 2 each side and no contents
    // margins give 2 + 180 + 2 plus the button column.
    int count = large ? def->maximumItemCount() : def->minimumItemCount();
    if (count <= 0)
        count = kDefaultItemCount;
    const QMargins m = gallery->margins();
    const int w = cm.left() + m.left() + count * gallery->itemSize().width() + m.right() + detail::RibbonMetrics::galleryButtonColumnWidth + cm.right();
    return QSize(w, detail::RibbonMetrics::groupContentHeight);
}

bool RibbonGalleryControl::isTall() const
{
    return true;
}

bool RibbonGalleryControl::event(QEvent* event)
{
    // The gallery asks for a layout when it arrives and whenever its size
    // hint changes.
    if (event->type() == QEvent::LayoutRequest) {
        placeGallery();
        updateGeometry();
        if (RibbonGroup* group = parentGroup())
            group->updateLayout();
        // The event is consumed here and never reaches RibbonControl::event.
        return true;
    }
    return RibbonControl::event(event);
}

void RibbonGalleryControl::resizeEvent(QResizeEvent* event)
{
    RibbonControl::resizeEvent(event);
    // The base handler runs first, then the gallery is refitted to the new contents rect.
    placeGallery();
}

void RibbonGalleryControl::placeGallery()
{
    if (RibbonGallery* gallery = widget())
        gallery->setGeometry(contentsRect());
}

} // namespace Qtitan

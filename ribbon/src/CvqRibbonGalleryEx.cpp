/*
 * Wraps the kit gallery's click and wheel handling and trims its margins. After a click, a
 * checkable gallery copies its check to the popup gallery of its drop-down, which it finds through
 * GalleryPopupMenu: by item when both galleries share a gallery group, and by index otherwise. A
 * non-checkable gallery instead clears its check and selection. Wheel events reach the kit only
 * when they have a nonzero delta and no phase or a beginning phase.
 */
#include "CvqRibbonGalleryEx.h"

#include "GalleryPopupMenu.h"

#include <qtitan/RibbonGalleryItem.h>

#include <QPointer>
#include <QWheelEvent>

#include <cstdlib>

namespace Quillmap {

CvqRibbonGalleryEx::CvqRibbonGalleryEx(QWidget* parent)
    : Qtitan::RibbonGallery(parent)
{
}

CvqRibbonGalleryEx::~CvqRibbonGalleryEx() = default;

void CvqRibbonGalleryEx::setCheckable(bool checkable)
{
    m_checkable = checkable;
}

bool CvqRibbonGalleryEx::isCheckable() const
{
    return m_checkable;
}

QMargins CvqRibbonGalleryEx::margins() const
{
    // Only the vertical margins are zeroed; left and right keep the kit's values.
    QMargins m = Qtitan::RibbonGallery::margins();
    m.setTop(0);
    m.setBottom(0);
    return m;
}

void CvqRibbonGalleryEx::mouseReleaseEvent(QMouseEvent* event)
{
    // The click may remove this gallery (the host rebuilds, the menu closes): keep a guard.
    QPointer<CvqRibbonGalleryEx> self(this);
    Qtitan::RibbonGallery::mouseReleaseEvent(event);
    // The base handler may have destroyed this gallery, so no member may be touched after that.
    if (!self)
        return;
    if (m_checkable) {
        auto* popup = qobject_cast<GalleryPopupMenu*>(popupMenu());
        Qtitan::RibbonGallery* other = popup ? popup->popupGallery() : nullptr;
        // With no drop-down, or a drop-down whose gallery is this very gallery, there is nothing
        // to mirror.
        if (!other || other == this)
            return;
        // A shared group takes the item itself; a separate one (map styles) the same position.
        if (other->galleryGroup() == galleryGroup())
            other->setCheckedItem(checkedItem());
        else
            other->setCheckedIndex(checkedIndex());
    } else {
        // Index -1 leaves no checked item, so a click on the list leaves no mark.
        setCheckedIndex(-1);
        hideSelection();
    }
}

void CvqRibbonGalleryEx::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    // The larger axis decides, with ties going to y: a delta of (120, -30) gives 120, and (40, 40)
    // gives 40 from y.
    const int dominant = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    const Qt::ScrollPhase phase = event->phase();
    // Continuing, ending and momentum events are accepted without scrolling, so they also stop
    // here rather than reaching a parent; a zero delta is swallowed the same way.
    if (dominant == 0 || phase == Qt::ScrollUpdate || phase == Qt::ScrollEnd || phase == Qt::ScrollMomentum) {
        event->accept();
        return;
    }
    Qtitan::RibbonGallery::wheelEvent(event);
}

} // namespace Quillmap

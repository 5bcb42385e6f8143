// The ribbon control that holds a gallery on a ribbon group. The gallery is
// whichever RibbonGallery is made a child of the control. Its width follows
// the item counts of the size definitions: the maximum at large group sizes,
// the minimum at small ones.
#pragma once

#include "qtitan/RibbonControl.h"

namespace Qtitan {

class RibbonGallery;

class QUILLMAPQTITAN_EXPORT RibbonGalleryControl : public RibbonControl {
    Q_OBJECT
public:
    explicit RibbonGalleryControl(RibbonGroup* parentGroup = nullptr);
    ~RibbonGalleryControl() override;

    RibbonGallery* widget() const;

    QSize sizeHint() const override;
    QSize sizeHintAt(RibbonControlSizeDefinition::GroupSize size) const override;
    bool isTall() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeGallery();
};

} // namespace Qtitan

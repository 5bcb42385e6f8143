// The ribbon's gallery: a kit gallery that may keep a check mark (the map
// styles) or act as a plain command list (no mark after a click), keeps the
// check mark of its drop-down gallery in step with its own, ignores the
// continuing part of scroll gestures and has no top or bottom margin.
// Thread: main thread only.
#pragma once

#include "ribbondeck_export.h"

#include <qtitan/RibbonGallery.h>

namespace Quillmap {

class RIBBONDECK_EXPORT CvqRibbonGalleryEx : public Qtitan::RibbonGallery {
    Q_OBJECT
public:
    explicit CvqRibbonGalleryEx(QWidget* parent = nullptr);
    ~CvqRibbonGalleryEx() override;

    void setCheckable(bool checkable);
    bool isCheckable() const;

    QMargins margins() const override;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool m_checkable = false;
};

} // namespace Quillmap

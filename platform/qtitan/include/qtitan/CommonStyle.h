// The kit's base style: a proxy over a desktop style (Fusion unless given
// another) that draws the ribbon's own elements, ribbon buttons and gallery
// items, and leaves everything else to the desktop style. Takes ownership of
// the style it wraps.
#pragma once

#include <QProxyStyle>

#include "qtitan/Qtitan.h"

namespace Qtitan {

class QUILLMAPQTITAN_EXPORT CommonStyle : public QProxyStyle {
    Q_OBJECT
public:
    // The kit's own control elements.
    enum ControlElementEx {
        CE_RibbonGalleryItem = QStyle::CE_CustomBase + 10 // option: StyleOptionGalleryItem
    };

    CommonStyle();
    explicit CommonStyle(QStyle* baseStyle);
    ~CommonStyle() override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget = nullptr) const override;
};

} // namespace Qtitan

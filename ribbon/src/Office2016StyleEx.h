// The application style of the ribbon: the kit's Office 2016 style with a
// few drawing decisions of our own (no hover left on tool buttons the cursor
// has left, icons fitted to their rectangles, the account button's white
// text, standard palettes for combo boxes and scroll bars, no focus frames,
// tool-bar separators as thin lines). Push buttons are drawn by the
// platform's native style given to the constructor, which this style keeps
// as a child and deletes with itself.
// Thread: main thread only.
#pragma once

#include "ribbondeck_export.h"

#include <qtitan/Office2016Style.h>

#include <QPointer>

namespace Quillmap {

class RIBBONDECK_EXPORT Office2016StyleEx : public Qtitan::Office2016Style {
    Q_OBJECT
public:
    explicit Office2016StyleEx(QStyle* baseStyle);
    ~Office2016StyleEx() override;

    QStyle* nativeStyle() const;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                           const QWidget* widget = nullptr) const override;

private:
    QPointer<QStyle> m_baseStyle;
};

} // namespace Quillmap

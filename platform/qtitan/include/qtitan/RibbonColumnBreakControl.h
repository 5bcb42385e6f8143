// A column break in a ribbon group: ends the current column of small
// controls and draws a thin vertical line in a column of its own.
#pragma once

#include "qtitan/RibbonControl.h"

namespace Qtitan {

class QUILLMAPQTITAN_EXPORT RibbonColumnBreakControl : public RibbonControl {
    Q_OBJECT
public:
    explicit RibbonColumnBreakControl(RibbonGroup* parentGroup = nullptr);
    ~RibbonColumnBreakControl() override;

    QSize sizeHint() const override;
    bool isTall() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Qtitan

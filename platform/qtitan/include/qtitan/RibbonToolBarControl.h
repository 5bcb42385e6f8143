// A compound ribbon control: a panel whose subclass arranges its own widgets
// (usually in rows with a QLayout). Its size follows its layout.
#pragma once

#include "qtitan/RibbonControl.h"

namespace Qtitan {

class QUILLMAPQTITAN_EXPORT RibbonToolBarControl : public RibbonControl {
    Q_OBJECT
public:
    explicit RibbonToolBarControl(RibbonGroup* parentGroup = nullptr);
    ~RibbonToolBarControl() override;

    QSize sizeHint() const override;
    bool isTall() const override;
};

} // namespace Qtitan

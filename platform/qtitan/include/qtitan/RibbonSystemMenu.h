// The menu of the ribbon's application button. Event handling outside the
// kit recognises it (and everything inside it) by its class name.
#pragma once

#include "qtitan/OfficePopupMenu.h"

namespace Qtitan {

class QUILLMAPQTITAN_EXPORT RibbonSystemMenu : public OfficePopupMenu {
    Q_OBJECT
public:
    explicit RibbonSystemMenu(QWidget* parent = nullptr);
    ~RibbonSystemMenu() override;
};

} // namespace Qtitan

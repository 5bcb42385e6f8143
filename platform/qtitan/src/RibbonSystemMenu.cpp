/*
 * An office popup menu used as the system menu, adding nothing of its own.
 */
#include "qtitan/RibbonSystemMenu.h"

namespace Qtitan {

RibbonSystemMenu::RibbonSystemMenu(QWidget* parent) : OfficePopupMenu(parent)
{
}

RibbonSystemMenu::~RibbonSystemMenu() = default;

} // namespace Qtitan

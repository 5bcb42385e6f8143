// Measuring ribbon controls and groups at a size they are not shown at, so a
// page can choose group sizes without switching anything back and forth.
#pragma once

#include "qtitan/RibbonControlSizeDefinition.h"
#include "ribbonlayout.h"

#include <QStyleOptionToolButton>

class QToolButton;

namespace Qtitan {
class RibbonControl;
class RibbonGroup;
class RibbonPage;
}

namespace Qtitan::detail {

// Index of a group size in per-size tables (0 to 3).
inline int sizeSlot(RibbonControlSizeDefinition::GroupSize size)
{
    using Def = RibbonControlSizeDefinition;
    return size == Def::GroupLarge ? 0 : size == Def::GroupMedium ? 1 : size == Def::GroupSmall ? 2 : 3;
}

// The style option of button as if it had the given tool-button style.
QStyleOptionToolButton toolButtonOption(const QToolButton* button, Qt::ToolButtonStyle style);

// What control wants at group size `size`.
QSize controlHintAt(const RibbonControl* control, RibbonControlSizeDefinition::GroupSize size);

// The group's controls laid out at size: rects relative to the content area.
ControlsLayout groupControlsLayout(const RibbonGroup* group, RibbonControlSizeDefinition::GroupSize size);

// The kit's own width of group at size: controls, margins, caption.
int groupWidthAt(const RibbonGroup* group, RibbonControlSizeDefinition::GroupSize size);

// True when page can be seen and so fitted now: shown, with a width, and on
// top of its bar's other pages. Pages that cannot be seen are not measured.
bool pageCanBeSeen(const RibbonPage* page);

} // namespace Qtitan::detail

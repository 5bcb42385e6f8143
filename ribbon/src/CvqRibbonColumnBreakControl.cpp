/*
 * A column break that keeps its place in the base class's layout but skips painting its line when
 * constructed with hideLine true.
 */
#include "CvqRibbonColumnBreakControl.h"

namespace Quillmap {

CvqRibbonColumnBreakControl::CvqRibbonColumnBreakControl(bool hideLine, Qtitan::RibbonGroup* group)
    : Qtitan::RibbonColumnBreakControl(group)
    , m_hideLine(hideLine)
{
}

void CvqRibbonColumnBreakControl::paintEvent(QPaintEvent* event)
{
    if (!m_hideLine)
        Qtitan::RibbonColumnBreakControl::paintEvent(event);
}

} // namespace Quillmap

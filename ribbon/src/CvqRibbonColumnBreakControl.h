// A column break inside a ribbon group that can be invisible: it always takes
// its place in the layout, and draws its line only when hideLine is false.
#pragma once

#include "ribbondeck_export.h"

#include <qtitan/RibbonColumnBreakControl.h>

namespace Quillmap {

class RIBBONDECK_EXPORT CvqRibbonColumnBreakControl : public Qtitan::RibbonColumnBreakControl {
    Q_OBJECT
public:
    CvqRibbonColumnBreakControl(bool hideLine, Qtitan::RibbonGroup* group);

    bool hidesLine() const { return m_hideLine; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hideLine = false;
};

} // namespace Quillmap

// Owner of the application style of the ribbon: one per process, held in
// qtRibbonStyle from the first ribbon set-up to ClearDataInQtitanRibbon(). It
// keeps the appearance mode the ribbon was last laid out for.
//
// Until the kit's Office style is available this owner installs no style of
// its own and only records the mode: widgets keep the platform style.
#pragma once

#include "ribbondeck_export.h"

namespace Quillmap {

class RIBBONDECK_EXPORT QtitanRibbonStyleEx {
public:
    enum EAppearanceMode { NotSet = 0, Light = 1, Dark = 2 };

    QtitanRibbonStyleEx();
    virtual ~QtitanRibbonStyleEx();
    QtitanRibbonStyleEx(const QtitanRibbonStyleEx&) = delete;
    QtitanRibbonStyleEx& operator=(const QtitanRibbonStyleEx&) = delete;

    void init();
    void setAppearanceMode(EAppearanceMode mode);
    EAppearanceMode getAppearanceMode() const;

private:
    EAppearanceMode m_appearanceMode = NotSet;
};

} // namespace Quillmap

extern "C" {
// The process's style owner; null before the first ribbon set-up.
RIBBONDECK_EXPORT extern Quillmap::QtitanRibbonStyleEx* qtRibbonStyle;
}

// Owner of the application style of the ribbon: one per process, held in
// qtRibbonStyle from the first ribbon set-up to ClearDataInQtitanRibbon(). It
// installs an Office2016StyleEx as the application style (or keeps the one
// already installed) and switches its theme with the appearance: Colorful
// for light, Black for dark.
//
// Ownership: owners made while the style is installed share it; it is
// deleted exactly once, by whichever happens first: the last owner's
// destruction (which hands the application a plain style in its place) or
// the application replacing it. An owner whose style is gone deletes nothing
// and installs a fresh style when next asked to switch the appearance.
// Thread: main thread only.
#pragma once

#include "ribbondeck_export.h"

#include <QPointer>

namespace Quillmap {

class Office2016StyleEx;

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
    Office2016StyleEx* style() const;

private:
    EAppearanceMode m_appearanceMode = NotSet;
    QPointer<Office2016StyleEx> m_style;
};

} // namespace Quillmap

extern "C" {
// The process's style owner; null before the first ribbon set-up.
RIBBONDECK_EXPORT extern Quillmap::QtitanRibbonStyleEx* qtRibbonStyle;
}

#include "QtitanRibbonStyleEx.h"

namespace Quillmap {

QtitanRibbonStyleEx::QtitanRibbonStyleEx()
{
    init();
}

QtitanRibbonStyleEx::~QtitanRibbonStyleEx() = default;

void QtitanRibbonStyleEx::init() {}

void QtitanRibbonStyleEx::setAppearanceMode(EAppearanceMode mode)
{
    m_appearanceMode = mode;
}

QtitanRibbonStyleEx::EAppearanceMode QtitanRibbonStyleEx::getAppearanceMode() const
{
    return m_appearanceMode;
}

} // namespace Quillmap

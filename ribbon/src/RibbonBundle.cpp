#include "RibbonBundle.h"

#include "ribbondeck/RibbonDataVocabulary.h"

#include <cocoa/bundle.h>

namespace Quillmap {

cocoa::Bundle* ribbonBundle()
{
    return cocoa::Bundle::bundleWithIdentifier(bundleIdentifier);
}

} // namespace Quillmap

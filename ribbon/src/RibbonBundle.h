// The framework's own bundle: every description, image and localised string
// of the ribbon is looked up through the bundle with the exported identifier.
#pragma once

#include "ribbondeck_export.h"

#include <QStringList>

namespace cocoa {
class Bundle;
}

namespace Quillmap {

// Null when no bundle with that identifier is installed; lookups then fail
// softly (null images, ids shown as themselves). Where the host registered
// it, $QUILLMAP_BUNDLE_PATH or <program>/../share/quillmap/bundles come
// first; then the bundle folders beside this library (libraryBundleFolders()).
cocoa::Bundle* ribbonBundle();

// The bundle folders relative to the folder this library was loaded from:
// where the install rules put the bundle, and the build tree's
// <lib>/../share/quillmap/bundles. Empty when the library's path is unknown.
RIBBONDECK_EXPORT QStringList libraryBundleFolders();

} // namespace Quillmap

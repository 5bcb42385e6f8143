// The framework's own bundle: every description, image and localised string
// of the ribbon is looked up through the bundle with the exported identifier.
#pragma once

namespace cocoa {
class Bundle;
}

namespace Quillmap {

// Null when no bundle with that identifier is installed; lookups then fail
// softly (null images, ids shown as themselves).
cocoa::Bundle* ribbonBundle();

} // namespace Quillmap

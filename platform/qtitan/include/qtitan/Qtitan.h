// Shared declarations of the ribbon kit: the export macro and the enumerations
// that more than one kit class uses.
#pragma once

#include "quillmapqtitan_export.h"

namespace Qtitan {

// Colour of a contextual page: its tab and the band above it are tinted.
enum ContextColor {
    ContextColorNone = 0,
    ContextColorGreen = 1,
    ContextColorBlue = 2,
    ContextColorRed = 3,
    ContextColorYellow = 4,
    ContextColorCyan = 5,
    ContextColorPurple = 6,
    ContextColorOrange = 7
};

} // namespace Qtitan

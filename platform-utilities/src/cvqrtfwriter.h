// Writes a document's text and character styles as RTF that CvqRtfReader
// reads back to the same text and runs: a font table of the families used, a
// colour table of the colours used, one group per run, hyperlink fields for
// linked runs. Characters outside ASCII are written as \uN with a "?"
// fallback. Sizes are written in half points; colours without their alpha.
#pragma once

#include "cvqrtfdocument.h"

class CvqRtfWriter {
public:
    static QString write(const CvqRtfDocument& document);
};

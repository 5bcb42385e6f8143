// An RTF reader for text and character formatting: font and colour tables,
// bold, italic, underline, strike-through, sizes, \'hh in the document's or
// the font's code page, \uN with \ucN fallbacks, skipped \* and other
// non-text destinations, and HYPERLINK fields.
//
// The input comes from outside: the reader never reads past the end of the
// text, keeps at most kMaxDepth nested groups (deeper groups are skipped
// whole), ignores font and colour numbers its tables do not hold, and uses
// memory proportional to the input.
#pragma once

#include "cvqrtfdocument.h"

#include <QStringView>

#include <optional>

class CvqRtfReader {
public:
    static constexpr int kMaxDepth = 200;

    // The document, or nothing when text does not begin with "{\rtf".
    static std::optional<CvqRtfDocument> read(QStringView text);
};

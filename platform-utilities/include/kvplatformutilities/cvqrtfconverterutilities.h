// Rich text (RTF) to plain text and per-character formats, and back.
//
// The RTF is read by our own reader (fonts, colours, bold, italic, underline,
// strike-through, sizes, code-page and Unicode escapes, hyperlink fields); it
// treats its input as untrusted. No shared state: every function runs on the
// caller's thread. Formats appended to a caller's array belong to the caller.
#pragma once

#include "kvplatformutilities_export.h"

#include <kvutilities/cvqcharformat.h>
#include <tarnwick/cstring.h>

class KVPLATFORMUTILITIES_EXPORT CvqRtfConverterUtilities {
public:
    // The plain text of rtf; appends one new format per UTF-16 unit of it to
    // formats (when not null). Text that is not RTF gives an empty text and no
    // formats. When formats cannot grow, AtlThrow(ATL_E_OUTOFMEMORY) is raised;
    // the formats appended until then stay in the array.
    static CString ConvertFromRtfToCharFormats(const CString& rtf, CvqCharFormatArray* formats);
    // The plain text of rtf with HYPERLINK "address" in front of each linked
    // stretch of text.
    static CString ConvertFromRtfToPlainText(const CString& rtf);
    // An RTF document of text, character i formatted by formats[i]; a
    // character without a format (formats null or shorter than the text, or a
    // null item) takes defaultFormat, or Helvetica 12 black when that is null.
    // With applyDefaultToAll every character takes defaultFormat.
    static CString ConvertFromCharFormatsToRtf(const CString& text, CvqCharFormatArray* formats,
                                               CvqCharFormat* defaultFormat, bool applyDefaultToAll);
    // Appends text to the document rtf, character i formatted by
    // formats[firstFormat + i] (Helvetica 12 black where there is none). rtf
    // becomes one RTF document holding the text, character formats and links
    // it held before (an empty rtf starts a new one; text that is not RTF is
    // kept as plain text), followed by text.
    static void AppendFromCharFormatsToRtf(CString& rtf, const CString& text, CvqCharFormatArray* formats,
                                           unsigned long firstFormat);
    // text begins with "{\rtf1".
    static bool IsRtfText(const CString& text);
};

// Reads the input as RTF (each byte one character, as RTF is 7-bit text with
// escapes), writes the text and formats it read back as RTF, reads that
// again, and appends to it.
#include "kvplatformutilities/cvqrtfconverterutilities.h"

#include <tarnwick/cobject.h>

#include "../qt_quiet.h"

#include <cstddef>
#include <cstdint>

namespace {

// Owns the formats a conversion appends.
struct Formats {
    CvqCharFormatArray array;
    ~Formats() { array.DeleteAll(); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    silenceQtMessages();
    using R = CvqRtfConverterUtilities;
    const CString rtf(QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size)));
    try {
        R::IsRtfText(rtf);
        R::ConvertFromRtfToPlainText(rtf);
        Formats formats;
        const CString text = R::ConvertFromRtfToCharFormats(rtf, &formats.array);
        const CString written = R::ConvertFromCharFormatsToRtf(text, &formats.array, nullptr, false);
        Formats again;
        R::ConvertFromRtfToCharFormats(written, &again.array);
        CString appended = rtf;
        R::AppendFromCharFormatsToRtf(appended, text, &formats.array, 0);
        R::ConvertFromRtfToPlainText(appended);
    } catch (const CAtlException&) {
        // Running out of memory for the formats is reported by an exception.
    }
    return 0;
}

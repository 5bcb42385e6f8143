/*
 * Converts between RTF strings and arrays holding one CvqCharFormat per UTF-16 unit of text, going
 * through CvqRtfDocument. CvqRtfReader turns RTF into text plus style runs, and CvqRtfWriter turns
 * runs back into RTF. The helpers translate between the two shapes: styleOf maps one format to a
 * run style, and append merges consecutive characters of equal style into one run.
 */
#include "kvplatformutilities/cvqrtfconverterutilities.h"

#include "cvqrtfreader.h"
#include "cvqrtfwriter.h"

#include <memory>

namespace {

// Used in both directions: a colour equal to this counts as no colour when building styles, and an
// uncoloured run is given this colour when building formats.
constexpr std::uint32_t kOpaqueBlack = 0xFF000000;

// Input that does not start with "{\rtf" yields an empty document, so the conversions then return
// empty text and add no formats.
CvqRtfDocument readOrEmpty(const CString& rtf)
{
    std::optional<CvqRtfDocument> doc = CvqRtfReader::read(rtf.ToQString());
    return doc ? std::move(*doc) : CvqRtfDocument();
}

// A null format gives the CvqRtfStyle defaults: Helvetica, 12 points, no colour, no link.
CvqRtfStyle styleOf(const CvqCharFormat* format)
{
    CvqRtfStyle style;
    if (!format)
        return style;
    style.family = format->GetFamily().ToQString();
    style.size = format->GetSize();
    style.bold = format->IsBold();
    style.italic = format->IsItalic();
    style.underline = format->IsUnderline();
    style.strikethrough = format->IsStrikethrough();
    // Opaque black is what a run without a colour reads as.
    style.hasColor = format->GetColor() != kOpaqueBlack;
    style.argb = format->GetColor();
    return style;
}

// Extends the last run when the style is equal, otherwise opens a run at the current text length.
// Example: 'a','b' plain then 'c' bold gives runs {0,2} and {2,1}.
void append(CvqRtfDocument& doc, QChar c, const CvqRtfStyle& style)
{
    if (doc.runs.empty() || !(doc.runs.back().style == style))
        doc.runs.push_back({static_cast<int>(doc.text.size()), 0, style});
    doc.text += c;
    ++doc.runs.back().length;
}

// A null array or an index past the count gives nullptr, which the callers replace with a default
// style.
const CvqCharFormat* formatAt(const CvqCharFormatArray* formats, std::size_t index)
{
    return formats && index < formats->GetCount() ? formats->GetAt(index) : nullptr;
}

} // namespace

// Adds one format per UTF-16 unit of the text, in order, so a run of length 3 adds three identical
// formats; the array is appended to, not cleared. Links are not carried into the formats.
CString CvqRtfConverterUtilities::ConvertFromRtfToCharFormats(const CString& rtf, CvqCharFormatArray* formats)
{
    const CvqRtfDocument doc = readOrEmpty(rtf);
    if (formats) {
        for (const CvqRtfRun& run : doc.runs) {
            const CvqRtfStyle& s = run.style;
            for (int i = 0; i < run.length; ++i) {
                // The unique_ptr owns the format until Add returns, so an exception from Add
                // deletes it; release only then hands it to the array.
                auto format = std::make_unique<CvqCharFormat>();
                format->SetFormat(s.hasColor ? s.argb : kOpaqueBlack, s.size, s.bold, s.underline, s.italic,
                                  s.strikethrough, CString(s.family));
                formats->Add(format.get()); // throws when full; the format is then ours to delete
                format.release();
            }
        }
    }
    return CString(doc.text);
}

// Writes each run's text in order. A linked run is preceded by HYPERLINK "address" when its link
// differs from the previous run's. An unlinked run resets previousLink, so the same address after
// plain text gets a second marker.
CString CvqRtfConverterUtilities::ConvertFromRtfToPlainText(const CString& rtf)
{
    const CvqRtfDocument doc = readOrEmpty(rtf);
    QString text;
    text.reserve(doc.text.size());
    QString previousLink;
    for (const CvqRtfRun& run : doc.runs) {
        // One marker per linked stretch, even when its style changes inside.
        if (!run.style.link.isEmpty() && run.style.link != previousLink)
            text += QStringLiteral("HYPERLINK \"%1\"").arg(run.style.link);
        previousLink = run.style.link;
        text += QStringView(doc.text).mid(run.start, run.length);
    }
    return CString(text);
}

// With applyDefaultToAll the array is ignored. Otherwise each character whose format is missing or
// null takes defaultFormat's style, or the CvqRtfStyle defaults when defaultFormat is null.
CString CvqRtfConverterUtilities::ConvertFromCharFormatsToRtf(const CString& text, CvqCharFormatArray* formats,
                                                              CvqCharFormat* defaultFormat, bool applyDefaultToAll)
{
    const CvqRtfStyle fallback = styleOf(defaultFormat);
    CvqRtfDocument doc;
    const QString& chars = text.ToQString();
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const CvqCharFormat* own = applyDefaultToAll ? nullptr : formatAt(formats, static_cast<std::size_t>(i));
        append(doc, chars[i], own ? styleOf(own) : fallback);
    }
    return CString(CvqRtfWriter::write(doc));
}

// The existing rtf is parsed and kept. If it is not RTF, its characters become default-styled
// text. text[i] takes formats[firstFormat + i]; a missing one gives the CvqRtfStyle defaults. The
// whole document is then written again into rtf.
void CvqRtfConverterUtilities::AppendFromCharFormatsToRtf(CString& rtf, const CString& text,
                                                          CvqCharFormatArray* formats, unsigned long firstFormat)
{
    CvqRtfDocument doc;
    if (std::optional<CvqRtfDocument> existing = CvqRtfReader::read(rtf.ToQString())) {
        doc = std::move(*existing);
    } else {
        for (const QChar c : rtf.ToQString())
            append(doc, c, CvqRtfStyle());
    }
    const QString& chars = text.ToQString();
    for (qsizetype i = 0; i < chars.size(); ++i)
        append(doc, chars[i], styleOf(formatAt(formats, firstFormat + static_cast<std::size_t>(i))));
    rtf = CString(CvqRtfWriter::write(doc));
}

// Requires the "{\rtf1" prefix, while CvqRtfReader::read accepts any text starting with "{\rtf".
bool CvqRtfConverterUtilities::IsRtfText(const CString& text)
{
    return !text.IsEmpty() && text.ToQString().startsWith(QLatin1String("{\\rtf1"));
}

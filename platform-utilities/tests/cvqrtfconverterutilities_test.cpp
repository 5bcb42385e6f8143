#include <gtest/gtest.h>

#include "kvplatformutilities/cvqrtfconverterutilities.h"

#include <testsupport.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using R = CvqRtfConverterUtilities;

CString fixture(const char* name)
{
    const QByteArray bytes = testsupport::readFile(
        testsupport::sourcePath(QStringLiteral("platform-utilities/tests/data/rtf/") + QString::fromUtf8(name)));
    EXPECT_FALSE(bytes.isEmpty()) << name;
    return CString(QString::fromUtf8(bytes));
}

// Owns the formats a conversion appends.
struct Formats {
    CvqCharFormatArray array;
    ~Formats() { array.DeleteAll(); }
    const CvqCharFormat& at(std::size_t i) const { return *array.GetAt(i); }
    std::size_t count() const { return array.GetCount(); }
};

CvqCharFormat makeFormat(unsigned int argb, float size, bool bold, bool underline, bool italic, bool strike,
                         const char* family)
{
    CvqCharFormat f;
    f.SetFormat(argb, size, bold, underline, italic, strike, CString(family));
    return f;
}

TEST(CvqRtfConverterUtilities, IsRtfText)
{
    EXPECT_FALSE(R::IsRtfText(CString()));
    EXPECT_TRUE(R::IsRtfText("{\\rtf1\\ansi x}"));
    EXPECT_FALSE(R::IsRtfText(" {\\rtf1\\ansi x}"));
    EXPECT_FALSE(R::IsRtfText("{\\RTF1 x}"));
    EXPECT_FALSE(R::IsRtfText("{\\rtf"));
}

TEST(CvqRtfConverterUtilities, BoldRedHelveticaHello)
{
    Formats formats;
    EXPECT_EQ(R::ConvertFromRtfToCharFormats(fixture("hello-bold-red.rtf"), &formats.array), CString("Hello"));
    ASSERT_EQ(formats.count(), 5u);
    const CvqCharFormat expected = makeFormat(0xFFFF0000, 12, true, false, false, false, "Helvetica");
    for (std::size_t i = 0; i < formats.count(); ++i)
        EXPECT_EQ(formats.at(i), expected) << i;
    EXPECT_EQ(R::ConvertFromRtfToPlainText(fixture("hello-bold-red.rtf")), CString("Hello"));
}

TEST(CvqRtfConverterUtilities, LinkMarkersStandInFrontOfEachLink)
{
    const CString text = R::ConvertFromRtfToPlainText(fixture("two-links.rtf"));
    // The second marker lands in the right place although the first lengthened the text;
    // the first link's text changes style inside and still gets one marker.
    EXPECT_EQ(text, CString("Visit HYPERLINK \"https://example.com/a\"Site and "
                            "HYPERLINK \"https://example.org/b?x=1&y=2\"Other now."));
    Formats formats;
    EXPECT_EQ(R::ConvertFromRtfToCharFormats(fixture("two-links.rtf"), &formats.array),
              CString("Visit Site and Other now."));
    ASSERT_EQ(formats.count(), 25u);
    EXPECT_EQ(formats.at(0), makeFormat(0xFF000000, 12, false, false, false, false, "Helvetica"));
    EXPECT_EQ(formats.at(6), makeFormat(0xFF0000FF, 12, false, true, false, false, "Helvetica")); // S
    EXPECT_EQ(formats.at(8), makeFormat(0xFF0000FF, 12, true, true, false, false, "Helvetica"));  // t
    EXPECT_EQ(formats.at(15), makeFormat(0xFF0000FF, 12, false, true, false, false, "Arial"));    // O
    EXPECT_EQ(formats.at(20), makeFormat(0xFF000000, 12, false, false, false, false, "Helvetica"));
}

TEST(CvqRtfConverterUtilities, FieldPartsMarkedAsOptionalDestinations)
{
    struct Case { const char* rtf; const char* text; };
    const Case cases[] = {
        // The result marked with \*, as several word processors write links.
        {"{\\rtf1 Go {\\field{\\*\\fldinst HYPERLINK \"https://a.example/\"}{\\*\\fldrslt Site}} now}",
         "Go HYPERLINK \"https://a.example/\"Site now"},
        {"{\\rtf1 {\\field{\\*\\fldinst{HYPERLINK \"u\"}}{\\*\\fldrslt{\\ul Si}{\\b te}}}}",
         "HYPERLINK \"u\"Site"},
        // A result that is not a link keeps its text and gets no marker.
        {"{\\rtf1 {\\field{\\*\\fldinst PAGE}{\\*\\fldrslt 7}}}", "7"},
        // Inside a skipped destination the field parts bring no text back.
        {"{\\rtf1 A{\\*\\generator g{\\*\\fldrslt hidden}}{\\info{\\*\\fldrslt x}{\\*\\fldinst y}}B}", "AB"},
        {"{\\rtf1 A{\\*\\unknown{\\field{\\*\\fldinst HYPERLINK \"v\"}{\\*\\fldrslt hidden}}}B}", "AB"},
        {"{\\rtf1{\\fonttbl{\\f0 Arial{\\*\\fldrslt x};}}\\f0 C}", "C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R::ConvertFromRtfToPlainText(CString(c.rtf)), CString(c.text)) << c.rtf;

    // The font table entry above is not lengthened by the skipped group.
    Formats formats;
    R::ConvertFromRtfToCharFormats("{\\rtf1{\\fonttbl{\\f0 Arial{\\*\\fldrslt x};}}\\f0 C}", &formats.array);
    ASSERT_EQ(formats.count(), 1u);
    EXPECT_EQ(formats.at(0).GetFamily(), CString("Arial"));
}

TEST(CvqRtfConverterUtilities, UnicodeFallbackCount)
{
    struct Case { const char* rtf; QString text; };
    const Case cases[] = {
        {"{\\rtf1 \\u960?x}", QStringLiteral(u"πx")},         // one by default
        {"{\\rtf1 \\uc0\\u960 x}", QStringLiteral(u"πx")},     // none
        {"{\\rtf1 \\uc2\\u960??x}", QStringLiteral(u"πx")},
        {"{\\rtf1 \\uc2\\uc\\u960?x}", QStringLiteral(u"πx")}, // a bare \uc is one, not zero
        {"{\\rtf1 \\uc \\u960?x}", QStringLiteral(u"πx")},
        {"{\\rtf1 {\\uc2 \\u960??}\\u960?x}", QStringLiteral(u"ππx")}, // the count ends with its group
    };
    for (const Case& c : cases)
        EXPECT_EQ(R::ConvertFromRtfToPlainText(CString(c.rtf)).ToQString(), c.text) << c.rtf;
}

TEST(CvqRtfConverterUtilities, UnicodeAndCodePageEscapes)
{
    Formats formats;
    const CString text = R::ConvertFromRtfToCharFormats(fixture("escapes.rtf"), &formats.array);
    EXPECT_EQ(text.ToQString(), QString::fromUtf8("café € € 你😀 При 日本\nend"));
    EXPECT_EQ(formats.count(), static_cast<std::size_t>(text.GetLength())); // one per UTF-16 unit
    EXPECT_EQ(formats.at(0).GetFamily(), CString("Times"));
    EXPECT_EQ(formats.at(static_cast<std::size_t>(text.Find(u'П'))).GetFamily(), CString("Arial Cyr"));
}

TEST(CvqRtfConverterUtilities, SkippedDestinationsAndSpecialCharacters)
{
    const CString text = R::ConvertFromRtfToPlainText(fixture("skipped.rtf"));
    EXPECT_EQ(text.ToQString(), QStringLiteral("AB\tC") + QChar(0x2028) + u'D' + QChar(0x00A0) + u'E'
                                    + QChar(0x2014) + QStringLiteral("F{G}H\\I"));
}

// A table nested in a cell, as word processors write it: its cells and rows
// end as the outer table's do (a cell with a tab, a row with a line break),
// and the text kept for readers without nested tables is not read.
TEST(CvqRtfConverterUtilities, NestedTableCellsAndRows)
{
    Formats formats;
    const CString text = R::ConvertFromRtfToCharFormats(fixture("nested-table.rtf"), &formats.array);
    EXPECT_EQ(text.ToQString(), QStringLiteral("A\tB\t\nC\t\n"));
    EXPECT_EQ(formats.count(), static_cast<std::size_t>(text.GetLength()));
    EXPECT_EQ(R::ConvertFromRtfToPlainText(fixture("nested-table.rtf")), text);

    struct Case { const char* rtf; const char* text; };
    const Case cases[] = {
        // Text and groups inside the row properties stay unread; only the row end counts.
        {R"({\rtf1 X\nestcell{\*\nesttableprops\trowd hidden{\b more}\cellx10\nestrow}Y})", "X\t\nY"},
        {R"({\rtf1 {\nonesttables fallback\par {\b text}}Z})", "Z"},
        // A row end outside the properties group is a row end too.
        {R"({\rtf1 P\nestcell\nestrow Q})", "P\t\nQ"},
        // An unknown marked group inside the properties stays skipped.
        {R"({\rtf1 {\*\nesttableprops{\*\unknown \nestrow}\nestrow}R})", "\nR"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(R::ConvertFromRtfToPlainText(c.rtf), CString(c.text)) << c.rtf;
}

TEST(CvqRtfConverterUtilities, NonRtfInputGivesNothing)
{
    for (const char* input : {"", "Hello plain", " {\\rtf1 Hello}", "{\\pict x}", "rtf1"}) {
        Formats formats;
        EXPECT_EQ(R::ConvertFromRtfToCharFormats(input, &formats.array), CString()) << input;
        EXPECT_EQ(formats.count(), 0u);
        EXPECT_EQ(R::ConvertFromRtfToPlainText(input), CString());
    }
    // A null array is allowed: only the text comes back.
    EXPECT_EQ(R::ConvertFromRtfToCharFormats("{\\rtf1 Hi}", nullptr), CString("Hi"));
}

TEST(CvqRtfConverterUtilities, OutsideInputIsHandledSafely)
{
    struct Case { std::string rtf; QString text; };
    const Case cases[] = {
        {"{\\rtf1 abc\\'4", "abc"},          // truncated hex escape
        {"{\\rtf1 abc\\'", "abc"},
        {"{\\rtf1 abc\\'zz", "abczz"},       // not hex: the escape alone is dropped
        {"{\\rtf1 abc\\'4z}", "abcz"},
        {"{\\rtf1 abc\\", "abc"},            // lone backslash
        {"{\\rtf1 abc\\u", "abc"},           // \u without a number
        {"{\\rtf1 abc\\u-", "abc-"},
        {"{\\rtf1 abc\\u99999999999999999999 d", "abc"}, // out of range: no character, fallback skipped
        {"{\\rtf1 abc\\bin999999999 xyz}", "abc"}, // binary data longer than the text
        {"{\\rtf1 a{\\b b", "ab"},           // unclosed groups
        {"{\\rtf1 a}}}}b", "a"},            // extra closing braces end the document
        {"{\\rtf1 a\\uc999\\u65 bcdefghijklmnopqrstu}", "aArstu"}, // fallback count capped at 16
    };
    for (const Case& c : cases)
        EXPECT_EQ(R::ConvertFromRtfToPlainText(CString(c.rtf.c_str())).ToQString(), c.text) << c.rtf;

    // Font and colour numbers the tables do not hold are ignored.
    Formats formats;
    R::ConvertFromRtfToCharFormats("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                                   "\\f0\\cf1 A\\f7\\cf9 B\\cf-1\\f-3 C}",
                                   &formats.array);
    ASSERT_EQ(formats.count(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(formats.at(i), makeFormat(0xFFFF0000, 12, false, false, false, false, "Arial")) << i;
}

TEST(CvqRtfConverterUtilities, FamilyFromTheFontTableName)
{
    struct Case { const char* name; const char* family; };
    const Case cases[] = {
        {"Helvetica-Bold", "Helvetica"},
        {"Helvetica-BoldOblique", "Helvetica"},
        {"Arial-BoldItalicMT", "Arial-BoldItalicMT"}, // not a style suffix we know
        {"Name\\tab -Bold", "Name"},                 // no white space left behind
        {"  Spaced  ", "Spaced"},
        {"Caf\\'e9 \\u960?", "Café π"},
    };
    for (const Case& c : cases) {
        Formats formats;
        const std::string rtf = std::string("{\\rtf1{\\fonttbl{\\f0 ") + c.name + ";}}\\f0 x}";
        R::ConvertFromRtfToCharFormats(CString(rtf.c_str()), &formats.array);
        ASSERT_EQ(formats.count(), 1u) << rtf;
        EXPECT_EQ(formats.at(0).GetFamily(), CString(c.family)) << rtf;
    }
}

TEST(CvqRtfConverterUtilities, GroupNestingIsBounded)
{
    // Far deeper than any document: nothing deeper than the limit is read, and
    // the reader neither recurses nor keeps a state per brace.
    const std::string deep = "{\\rtf1 a" + std::string(200000, '{') + "x" + std::string(200000, '}') + "b}";
    EXPECT_EQ(R::ConvertFromRtfToPlainText(CString(deep.c_str())), CString("ab"));
    const std::string shallow = "{\\rtf1 a" + std::string(50, '{') + "x" + std::string(50, '}') + "b}";
    EXPECT_EQ(R::ConvertFromRtfToPlainText(CString(shallow.c_str())), CString("axb"));
}

TEST(CvqRtfConverterUtilities, FullArrayRaisesOutOfMemoryAndKeepsWhatWasAppended)
{
    Formats formats;
    formats.array.SetMaxCount(3);
    try {
        R::ConvertFromRtfToCharFormats("{\\rtf1 Hello}", &formats.array);
        FAIL() << "no exception";
    } catch (const CAtlException& e) {
        EXPECT_EQ(e.m_hr, -108);
    }
    EXPECT_EQ(formats.count(), 3u);
}

struct StyledText {
    QString text;
    std::vector<CvqCharFormat> formats;
};

StyledText sampleText()
{
    StyledText s;
    const auto add = [&](const QString& part, const CvqCharFormat& f) {
        s.text += part;
        s.formats.insert(s.formats.end(), static_cast<std::size_t>(part.size()), f);
    };
    add(QStringLiteral("Plain {braces} \\ back"), makeFormat(0xFF000000, 12, false, false, false, false, "Helvetica"));
    add(QStringLiteral(" bold red\n"), makeFormat(0xFFFF0000, 14, true, false, false, false, "Times New Roman"));
    add(QString::fromUtf8("ünï 😀 日本\ttab"), makeFormat(0xFF123456, 10.5f, false, true, true, false, "Odd;Name"));
    add(QStringLiteral("strike") + QChar(0x2028) + u'\x01',
        makeFormat(0xFF00FF00, 9, true, true, true, true, "Helvetica"));
    add(QStringLiteral(" again"), makeFormat(0xFFFF0000, 14, true, false, false, false, "Times New Roman"));
    // A family outside ASCII is written with \u escapes inside the font table.
    add(QStringLiteral(" sans"), makeFormat(0xFF000000, 12, false, false, false, false, "Grüße Sans"));
    return s;
}

TEST(CvqRtfConverterUtilities, CharFormatsRoundTripThroughRtf)
{
    const StyledText sample = sampleText();
    Formats in;
    for (const CvqCharFormat& f : sample.formats)
        in.array.Add(new CvqCharFormat(f));
    const CString rtf = R::ConvertFromCharFormatsToRtf(CString(sample.text), &in.array, nullptr, false);
    EXPECT_TRUE(R::IsRtfText(rtf));
    EXPECT_NE(rtf, CString("TO BE PORTED"));

    Formats out;
    EXPECT_EQ(R::ConvertFromRtfToCharFormats(rtf, &out.array).ToQString(), sample.text);
    ASSERT_EQ(out.count(), sample.formats.size());
    for (std::size_t i = 0; i < out.count(); ++i)
        EXPECT_EQ(out.at(i), sample.formats[i]) << i << " of " << rtf.ToUtf8();
}

TEST(CvqRtfConverterUtilities, DefaultFormatFillsMissingFormats)
{
    const CvqCharFormat def = makeFormat(0xFF0000FF, 20, false, false, true, false, "Courier");
    const CvqCharFormat own = makeFormat(0xFFFF0000, 8, true, false, false, false, "Arial");
    Formats in;
    in.array.Add(new CvqCharFormat(own));
    in.array.Add(nullptr);
    CvqCharFormat defCopy = def;

    Formats out;
    R::ConvertFromRtfToCharFormats(R::ConvertFromCharFormatsToRtf("abc", &in.array, &defCopy, false), &out.array);
    ASSERT_EQ(out.count(), 3u);
    EXPECT_EQ(out.at(0), own);
    EXPECT_EQ(out.at(1), def); // null item
    EXPECT_EQ(out.at(2), def); // beyond the array

    Formats all;
    R::ConvertFromRtfToCharFormats(R::ConvertFromCharFormatsToRtf("abc", &in.array, &defCopy, true), &all.array);
    ASSERT_EQ(all.count(), 3u);
    EXPECT_EQ(all.at(0), def);

    Formats none;
    R::ConvertFromRtfToCharFormats(R::ConvertFromCharFormatsToRtf("a", nullptr, nullptr, false), &none.array);
    ASSERT_EQ(none.count(), 1u);
    EXPECT_EQ(none.at(0), makeFormat(0xFF000000, 12, false, false, false, false, "Helvetica"));
    EXPECT_TRUE(R::IsRtfText(R::ConvertFromCharFormatsToRtf(CString(), nullptr, nullptr, false)));
}

TEST(CvqRtfConverterUtilities, AppendKeepsTheDocumentAndAddsFormattedText)
{
    const CvqCharFormat bold = makeFormat(0xFF000000, 12, true, false, false, false, "Helvetica");
    const CvqCharFormat red = makeFormat(0xFFFF0000, 16, false, false, false, false, "Arial");
    Formats formats;
    formats.array.Add(new CvqCharFormat(bold));
    formats.array.Add(new CvqCharFormat(red));
    formats.array.Add(new CvqCharFormat(red));

    CString rtf = fixture("two-links.rtf");
    R::AppendFromCharFormatsToRtf(rtf, " ok", &formats.array, 0);
    EXPECT_EQ(R::ConvertFromRtfToPlainText(rtf),
              CString("Visit HYPERLINK \"https://example.com/a\"Site and "
                      "HYPERLINK \"https://example.org/b?x=1&y=2\"Other now. ok"));
    Formats out;
    R::ConvertFromRtfToCharFormats(rtf, &out.array);
    ASSERT_EQ(out.count(), 28u);
    EXPECT_EQ(out.at(25), bold);
    EXPECT_EQ(out.at(27), red);

    CString fresh;
    R::AppendFromCharFormatsToRtf(fresh, "xy", &formats.array, 1); // formats from the second on
    Formats freshOut;
    EXPECT_EQ(R::ConvertFromRtfToCharFormats(fresh, &freshOut.array), CString("xy"));
    ASSERT_EQ(freshOut.count(), 2u);
    EXPECT_EQ(freshOut.at(0), red);

    CString plain("not rtf ");
    R::AppendFromCharFormatsToRtf(plain, "z", nullptr, 0);
    EXPECT_EQ(R::ConvertFromRtfToPlainText(plain), CString("not rtf z"));
}

// A bounded random run over the reader: mutated fixtures and token soup, a
// fixed seed and count so every run is the same and short.
TEST(CvqRtfConverterUtilities, RandomInputNeverBreaksTheReader)
{
    std::vector<std::string> seeds;
    for (const char* name : {"hello-bold-red.rtf", "two-links.rtf", "escapes.rtf", "skipped.rtf"})
        seeds.push_back(fixture(name).ToUtf8());
    const char* const tokens[] = {"{", "}", "\\", "\\'", "\\'8", "\\'e9", "\\u", "\\u-", "\\u65535", "\\uc",
                                  "\\uc0", "\\*", "\\field", "\\fldinst", "\\fldrslt", "HYPERLINK \"", "\"",
                                  "\\fonttbl", "\\colortbl", "\\f", "\\f1", "\\fcharset128", "\\cf", "\\cf2",
                                  "\\red", "\\bin", "\\bin3", ";", " ", "x", "\\par", "\\b", "\\fs", "-", "9",
                                  "\\ansicpg932", "\\plain", "\r\n", "\xc3\xa9", "\\deff5", "\\pict"};
    std::mt19937 rng(20261216);
    for (int iteration = 0; iteration < 3000; ++iteration) {
        std::string input;
        if (iteration % 2 == 0) {
            input = seeds[rng() % seeds.size()];
            const int edits = 1 + static_cast<int>(rng() % 8);
            for (int e = 0; e < edits && !input.empty(); ++e) {
                const std::size_t pos = rng() % input.size();
                switch (rng() % 3) {
                case 0: input.erase(pos, 1 + rng() % 4); break;
                case 1: input.insert(pos, tokens[rng() % std::size(tokens)]); break;
                default: input[pos] = static_cast<char>(rng() % 128); break;
                }
            }
        } else {
            input = "{\\rtf1";
            const int count = static_cast<int>(rng() % 200);
            for (int t = 0; t < count; ++t)
                input += tokens[rng() % std::size(tokens)];
        }
        const CString rtf = CString::FromUtf8(input.data(), static_cast<std::ptrdiff_t>(input.size()));
        Formats formats;
        const CString text = R::ConvertFromRtfToCharFormats(rtf, &formats.array);
        ASSERT_EQ(formats.count(), static_cast<std::size_t>(text.GetLength())) << input;
        ASSERT_GE(R::ConvertFromRtfToPlainText(rtf).GetLength(), text.GetLength()) << input;
        // What we write from what we read reads back to the same text.
        const CString again = R::ConvertFromCharFormatsToRtf(text, &formats.array, nullptr, false);
        ASSERT_EQ(R::ConvertFromRtfToCharFormats(again, nullptr), text) << input;
    }
}

} // namespace

/*
 * Fixes the string class's edge behaviour. Indexes and counts outside the string are clamped, not
 * read, and search, replace, trim and tokenize calls return documented counts and positions.
 * Formatting checks each argument's type, and conversion to UTF-8 and to file-system bytes keeps
 * every name's bytes through a round trip.
 */
#include <gtest/gtest.h>

#include <tarnwick/cstring.h>

TEST(CString, IndexesAreClampedAndNeverReadPastTheEnd)
{
    const CString s(u"abc");
    // Index 3 is one past the last unit of "abc"; both it and -1 yield NUL rather than a read
    // outside the string.
    EXPECT_EQ(s.GetAt(3), u'\0');
    EXPECT_EQ(s.GetAt(-1), u'\0');
    EXPECT_EQ(s.Left(10), CString("abc"));
    EXPECT_EQ(s.Right(-2), CString(""));
    EXPECT_EQ(s.Mid(5), CString(""));
    EXPECT_EQ(s.Mid(1, 50), CString("bc"));
    // A start position beyond the end gives -1 instead of a match.
    EXPECT_EQ(s.Find(CString("c"), 10), -1);
    EXPECT_EQ(s.Find(u'a', 3), -1);
}

TEST(CString, SearchReplaceAndTrim)
{
    CString s("a&b&&c");
    EXPECT_EQ(s.Find(CString("&&")), 3);
    EXPECT_EQ(s.ReverseFind(u'&'), 4);
    EXPECT_EQ(s.FindOneOf(CString("cb"), 0), 2);
    // Replace returns the number of replacements: 3 here, the && counting as two, and the & inside
    // each inserted &amp; is not searched again.
    EXPECT_EQ(s.Replace(CString("&"), CString("&amp;")), 3);
    EXPECT_EQ(s, CString("a&amp;b&amp;&amp;c"));
    // An empty search string replaces nothing and returns 0.
    EXPECT_EQ(s.Replace(CString(""), CString("x")), 0);

    CString t("  x y \n");
    EXPECT_EQ(CString(t).Trim(), CString("x y"));
    EXPECT_EQ(CString(t).TrimLeft(), CString("x y \n"));
    EXPECT_EQ(CString("//a//").Trim(CString("/")), CString("a"));
    CString d("abcdef");
    // Delete returns the new length: 6 minus the 2 removed units is 4.
    EXPECT_EQ(d.Delete(1, 2), 4);
    EXPECT_EQ(d, CString("adef"));
    // A start past the end removes nothing, so the length stays 4.
    EXPECT_EQ(d.Delete(9, 2), 4);
}

TEST(CString, CompareAndCaseAreByUnit)
{
    EXPECT_LT(CString("a").Compare(CString("b")), 0);
    EXPECT_EQ(CString("ÄbC").CompareNoCase(CString("äBc")), 0);
    EXPECT_EQ(CString("ÄB").MakeLower(), CString("äb"));
}

TEST(CString, TokenizeSkipsEmptyTokensAndEndsWithMinusOne)
{
    const CString s(";a;;bc;");
    int pos = 0;
    EXPECT_EQ(s.Tokenize(CString(";"), pos), CString("a"));
    EXPECT_EQ(s.Tokenize(CString(";"), pos), CString("bc"));
    // Once the tokens run out, Tokenize returns empty and sets pos to -1, and later calls keep
    // returning empty.
    EXPECT_EQ(s.Tokenize(CString(";"), pos), CString(""));
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(s.Tokenize(CString(";"), pos), CString(""));
}

TEST(CString, FormatIsTypeSafe)
{
    struct Row { CString got; const char* want; };
    CString name("Zoë %d");
    // The last three rows show that missing arguments print as nothing, a CString given for %d
    // prints 0 while an int given for %s prints nothing, and an unknown or trailing % is copied as
    // written.
    const Row rows[] = {
        {CString::FormatList(CString("%d-%d-%d|%d:%d:%d"), std::array<CFormatArg, 6>{3, 5, 2024, 14, 7, 9}.data(), 6), "3-5-2024|14:7:9"},
        {[&] { CString s; s.Format(CString("%s %s"), name, CString("x")); return s; }(), "Zoë %d x"},
        {[&] { CString s; s.Format(CString("%.0f|%5.2f|%x|%X|%05d|%-3d|"), 12.7, 3.14159, 255u, 255, 42, 7); return s; }(), "13| 3.14|ff|FF|00042|7  |"},
        {[&] { CString s; s.Format(CString("100%% %c"), u'é'); return s; }(), "100% é"},
        // Too few arguments or a wrong type: nothing read that was not given.
        {[&] { CString s; s.Format(CString("%s|%d|%s")); return s; }(), "||"},
        {[&] { CString s; s.Format(CString("%d|%s"), name, 5); return s; }(), "0|"},
        {[&] { CString s; s.Format(CString("%q %")); return s; }(), "%q %"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.got, CString(row.want)) << row.want;
}

TEST(CString, Utf8AndUtf16RoundTrip)
{
    const CString s = CString::FromUtf8("Grüße 🌍");
    EXPECT_EQ(s.GetLength(), 8);   // the emoji is two UTF-16 units
    EXPECT_EQ(s.ToUtf8(), std::string("Grüße 🌍"));
    // The pointer from GetString converts back to an equal string.
    EXPECT_EQ(CString(s.GetString()), s);
}

// File names of any bytes come back as the same bytes; valid UTF-8 is text.
TEST(CString, FileSystemNamesKeepTheirBytes)
{
    const std::string names[] = {
        "plain", "Grüße 🌍", "bad\xff\xfename", "\x80", "\xc3", "\xc3(", "caf\xe9",          // Latin-1
        "\xe2\x82", "\xe2\x82\xac\xe2", "\xc0\xaf", "\xe0\x80\xaf",                            // cut, overlong
        "\xed\xa0\x80\xed\xb0\x80", "\xed\xb2\x80", "\xf4\x90\x80\x80", "\xf8\x88\x80\x80\x80", // surrogates, too large
        "\xef\xbf\xbd", "\xf0\x9f\x8c\x8d\xff",
    };
    for (const std::string& bytes : names) {
        const CString name = CString::FromFileSystem(bytes);
        // Every name must come back byte for byte, and a second conversion must give the same
        // string, so the mapping is stable both ways.
        EXPECT_EQ(name.ToFileSystem(), bytes) << name.ToUtf8();
        EXPECT_EQ(CString::FromFileSystem(name.ToFileSystem()), name);
    }
    EXPECT_EQ(CString::FromFileSystem("Grüße 🌍"), CString::FromUtf8("Grüße 🌍"));
    // Each stray byte is one unit of its own, so names still compare and split.
    const CString odd = CString::FromFileSystem("bad\xff\xfename");
    // 3 units for "bad", one each for the two stray bytes, and 4 for "name" make 9.
    EXPECT_EQ(odd.GetLength(), 9);
    EXPECT_EQ(odd.Left(3), CString("bad"));
    EXPECT_EQ(odd.Mid(5), CString("name"));
    // Different byte sequences must give unequal strings, even when one of them is valid text.
    EXPECT_NE(CString::FromFileSystem("caf\xe9"), CString::FromFileSystem("caf\xc3\xa9"));
    // Lone surrogates that stand for no byte are written as U+FFFD.
    EXPECT_EQ(CString(QString(QChar(0xD800))).ToFileSystem(), "\xef\xbf\xbd");
}

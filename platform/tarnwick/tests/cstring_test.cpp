#include <tarnwick/cstring.h>

#include <gtest/gtest.h>

TEST(CString, IndexesAreClampedAndNeverReadPastTheEnd)
{
    const CString s(u"abc");
    EXPECT_EQ(s.GetAt(3), u'\0');
    EXPECT_EQ(s.GetAt(-1), u'\0');
    EXPECT_EQ(s.Left(10), CString("abc"));
    EXPECT_EQ(s.Right(-2), CString(""));
    EXPECT_EQ(s.Mid(5), CString(""));
    EXPECT_EQ(s.Mid(1, 50), CString("bc"));
    EXPECT_EQ(s.Find(CString("c"), 10), -1);
    EXPECT_EQ(s.Find(u'a', 3), -1);
}

TEST(CString, SearchReplaceAndTrim)
{
    CString s("a&b&&c");
    EXPECT_EQ(s.Find(CString("&&")), 3);
    EXPECT_EQ(s.ReverseFind(u'&'), 4);
    EXPECT_EQ(s.FindOneOf(CString("cb"), 0), 2);
    EXPECT_EQ(s.Replace(CString("&"), CString("&amp;")), 3);
    EXPECT_EQ(s, CString("a&amp;b&amp;&amp;c"));
    EXPECT_EQ(s.Replace(CString(""), CString("x")), 0);

    CString t("  x y \n");
    EXPECT_EQ(CString(t).Trim(), CString("x y"));
    EXPECT_EQ(CString(t).TrimLeft(), CString("x y \n"));
    EXPECT_EQ(CString("//a//").Trim(CString("/")), CString("a"));
    CString d("abcdef");
    EXPECT_EQ(d.Delete(1, 2), 4);
    EXPECT_EQ(d, CString("adef"));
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
    EXPECT_EQ(s.Tokenize(CString(";"), pos), CString(""));
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(s.Tokenize(CString(";"), pos), CString(""));
}

TEST(CString, FormatIsTypeSafe)
{
    struct Row { CString got; const char* want; };
    CString name("Zoë %d");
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
    EXPECT_EQ(CString(s.GetString()), s);
}

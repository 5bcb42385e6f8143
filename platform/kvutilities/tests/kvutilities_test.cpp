/*
 * Unit tests for the kvutilities helpers: case-insensitive search, CR/LF removal, UTF-8 round
 * trips, environment-variable lookup and expansion, locale-independent number parsing, the first
 * weekday, and the size limit of a character-format array. Tests that change global state
 * (environment, default QLocale) set it themselves first.
 */
#include <gtest/gtest.h>

#include <kvutilities/cvqcharformat.h>
#include <kvutilities/cvqlocaleutilities.h>
#include <kvutilities/cvqstringconversionutilities.h>
#include <kvutilities/cvqstringutilities.h>

#include <QLocale>

#include <cstdlib>

TEST(CvqStringUtilities, SearchLineBreaksAndUtf8)
{
    EXPECT_EQ(CvqStringUtilities::FindCaseInsensitive(CString("xxHTTP:"), CString("http:")), 2);
    EXPECT_EQ(CvqStringUtilities::FindCaseInsensitive(CString("abc"), CString("d")), -1);
    EXPECT_EQ(CvqStringUtilities::RemoveCRLF(CString("a\r\nb\n")), CString("ab"));
    // "é" is one character; its UTF-8 form is two bytes, the first 0xC3.
    const CString bytes = CvqStringUtilities::UnicodeToUtf8(CString("é"));
    EXPECT_EQ(bytes.GetLength(), 2);
    EXPECT_EQ(bytes.GetAt(0), u'\xC3');
    EXPECT_EQ(CvqStringUtilities::Utf8ToUnicode(bytes), CString("é"));
}

TEST(CvqStringUtilities, EnvironmentVariableReferences)
{
    setenv("KV_TEST_HOME", "/home/zoë", 1);
    unsetenv("KV_TEST_UNSET");
    struct Row { const char* path; int pos; const char* name; const char* replaced; };
    // Each row holds a path, the expected index of its first variable reference (-1 when none),
    // that name, and the expanded result; an unset variable is left as written.
    const Row rows[] = {
        {"$KV_TEST_HOME/docs", 0, "KV_TEST_HOME", "/home/zoë/docs"},
        {"${KV_TEST_HOME}x", 0, "KV_TEST_HOME", "/home/zoëx"},
        {"/a/$KV_TEST_UNSET/b", 3, "KV_TEST_UNSET", "/a/$KV_TEST_UNSET/b"},
        {"/price $5 and ${} and $", -1, "", "/price $5 and ${} and $"},
    };
    for (const Row& row : rows) {
        CString name;
        EXPECT_EQ(CvqStringUtilities::FindEnvironmentVariable(CString(row.path), name), row.pos) << row.path;
        EXPECT_EQ(name, CString(row.name)) << row.path;
        EXPECT_EQ(CvqStringUtilities::ReplaceEnvironmentVariables(CString(row.path)), CString(row.replaced)) << row.path;
    }
    // The "%d" inside the argument is copied as text, not formatted again.
    EXPECT_EQ(CvqStringUtilities::Format(CString("%s (%d)"), CString("a%d"), 2), CString("a%d (2)"));
}

TEST(CvqStringConversionUtilities, NumbersAreLocaleIndependent)
{
    // German uses a decimal comma, so this checks that parsing ignores the default locale.
    QLocale::setDefault(QLocale(QLocale::German));
    double v = -1;
    EXPECT_TRUE(CvqStringConversionUtilities::StringToDouble(CString(" 12.7 "), v));
    EXPECT_DOUBLE_EQ(v, 12.7);
    // A failed parse leaves v at its previous value.
    EXPECT_FALSE(CvqStringConversionUtilities::StringToDouble(CString("12,7x"), v));
    EXPECT_DOUBLE_EQ(v, 12.7);
    QLocale::setDefault(QLocale::c());
}

TEST(CvqLocaleUtilities, FirstDayOfWeekIsSundayBased)
{
    const int first = CvqLocaleUtilities::GetFirstDayOfWeek();
    EXPECT_GE(first, 1);
    EXPECT_LE(first, 7);
}

TEST(CvqCharFormatArray, FullArrayThrowsOutOfMemoryAndKeepsItsItems)
{
    CvqCharFormatArray formats;
    formats.SetMaxCount(2);
    for (int i = 0; i < 2; ++i) {
        auto* f = new CvqCharFormat;
        f->SetFormat(0xFF112233u, 12.f, true, false, true, false, CString("Serif"));
        formats.Add(f);
    }
    long code = 0;
    auto* extra = new CvqCharFormat;
    try {
        // A third Add over the maximum of two throws; the array does not take extra, so the test
        // deletes it.
        formats.Add(extra);
    } catch (const CAtlException& e) {
        code = e.m_hr;
    }
    delete extra;
    EXPECT_EQ(code, ATL_E_OUTOFMEMORY);
    EXPECT_EQ(code, -108);
    EXPECT_EQ(formats.GetCount(), 2u);
    EXPECT_TRUE(formats[1]->IsItalic());
    formats.DeleteAll();
    EXPECT_TRUE(formats.IsEmpty());
}

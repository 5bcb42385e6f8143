/*
 * Tests CvqGuid text conversion over CFUUIDBytes. The first three groups print their 4, 2 and 2
 * bytes reversed, and the last eight in order, in upper case. StringToGuid accepts plain, braced
 * and lower-case text and gives the null GUID for anything else. A default-constructed CvqGuid
 * holds a fresh non-null value.
 */
#include <gtest/gtest.h>

#include <kvplatformutilities/cvqguid.h>

namespace {
// Bytes 1 to 16 make each reversal visible: 01 02 03 04 prints as 04030201.
const CFUUIDBytes kSample{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
}

TEST(CvqGuid, TextIsInTextOrderOfTheWindowsLayout)
{
    EXPECT_EQ(CvqGuid::GuidToString(kSample), CString("04030201-0605-0807-090A-0B0C0D0E0F10"));
    EXPECT_EQ(CvqGuid::GuidToStringWithBraces(kSample), CString("{04030201-0605-0807-090A-0B0C0D0E0F10}"));
    EXPECT_EQ(CvqGuid::GuidToString(CvqGuid::c_nullGuid), CString("00000000-0000-0000-0000-000000000000"));
    EXPECT_TRUE(CvqGuid::IsNullGuid(CvqGuid::c_nullGuid));
    EXPECT_EQ(CString(CvqGuid(kSample)), CString("04030201-0605-0807-090A-0B0C0D0E0F10"));
}

TEST(CvqGuid, ParsesPlainBracedAndLowerCaseText)
{
    for (const char* text : {"04030201-0605-0807-090A-0B0C0D0E0F10", "{04030201-0605-0807-090A-0B0C0D0E0F10}",
                             "04030201-0605-0807-090a-0b0c0d0e0f10"})
        EXPECT_TRUE(CvqGuid::AreGuidsEqual(CvqGuid::StringToGuid(CString(text)), kSample)) << text;
}

TEST(CvqGuid, BadTextGivesTheNullGuid)
{
    // Covers a short last group, trailing text, a wrong separator, a non-hex digit, and
    // parentheses instead of braces.
    for (const char* text : {"", "{", "{}", "not a guid", "04030201-0605-0807-090A-0B0C0D0E0F1",
                             "04030201-0605-0807-090A-0B0C0D0E0F10X", "04030201+0605-0807-090A-0B0C0D0E0F10",
                             "0403020G-0605-0807-090A-0B0C0D0E0F10", "(04030201-0605-0807-090A-0B0C0D0E0F10)"})
        EXPECT_TRUE(CvqGuid(CString(text)).IsNull()) << text;
}

TEST(CvqGuid, NewGuidsDifferAndRoundTrip)
{
    const CvqGuid a;
    const CvqGuid b;
    EXPECT_FALSE(a.IsNull());
    EXPECT_FALSE(CvqGuid::AreGuidsEqual(a.Bytes(), b.Bytes()));
    for (const CFUUIDBytes& g : {a.Bytes(), b.Bytes(), kSample}) {
        EXPECT_TRUE(CvqGuid::AreGuidsEqual(CvqGuid::StringToGuid(CvqGuid::GuidToString(g)), g));
        EXPECT_TRUE(CvqGuid::AreGuidsEqual(CvqGuid::StringToGuid(CvqGuid::GuidToStringWithBraces(g)), g));
    }
    CFUUIDBytes last = kSample;
    // Only the final byte differs, so AreGuidsEqual is expected to compare all sixteen.
    last.byte15 = 17;
    EXPECT_FALSE(CvqGuid::AreGuidsEqual(kSample, last));
}

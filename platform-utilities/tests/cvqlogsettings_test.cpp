/*
 * Tests how CvqLogSettings reads an XML settings file. Each case writes its XML into a temporary
 * folder through settingsFrom, builds the settings from that path and checks the reported
 * switches, level and category lists. The cases fix which elements count: direct children with the
 * ls: prefix, only the first of each switch, and only exact text. They also check that malformed,
 * missing or unreadable input yields the defaults, and that external or runaway entities never
 * reach the values.
 */
#include <gtest/gtest.h>

#include <kvplatformutilities/cvqlogsettings.h>

#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

// One row's expected readings. The level is compared as an int; 6 is the default, which the
// missing-file test shows equals LogDebug.
struct Expect {
    bool enabled;
    bool stdOut;
    bool all;
    int level;
};

// Overwrites settings.xml in dir, so inside a loop each row reads only its own text. A failed
// write is reported, but the settings are still built from the path.
CvqLogSettings settingsFrom(const QTemporaryDir& dir, const QByteArray& xml)
{
    const QString path = dir.filePath("settings.xml");
    EXPECT_TRUE(testsupport::writeFile(path, xml));
    return CvqLogSettings(CString(path));
}

} // namespace

TEST(CvqLogSettings, ReadsTheFirstOfEachSwitchAndExactTextsOnly)
{
    struct Row { const char* name; QByteArray xml; Expect expect; };
    // A parse error discards values read before it, as the malformed rows show. Character
    // references are decoded before comparison, so tr&#117;e counts as true, and LogEmergency
    // reads as 0.
    const Row rows[] = {
        {"defaults of an empty root", "<LogSettings/>", {false, false, false, 6}},
        {"enable and echo", "<r><ls:Enable>true</ls:Enable><ls:StdOut>true</ls:StdOut></r>", {true, true, false, 6}},
        {"no trimming", "<r><ls:Enable>\ntrue\n</ls:Enable><ls:StdOut> true</ls:StdOut></r>", {false, false, false, 6}},
        {"case matters", "<r><ls:Enable>True</ls:Enable></r>", {false, false, false, 6}},
        {"first level counts", "<r><ls:Level>LogWarning</ls:Level><ls:Level>LogError</ls:Level></r>", {false, false, false, 3}},
        {"first enable counts", "<r><ls:Enable>false</ls:Enable><ls:Enable>true</ls:Enable></r>", {false, false, false, 6}},
        {"unknown level keeps 6", "<r><ls:Level>LogVerbose</ls:Level></r>", {false, false, false, 6}},
        {"star includes all", "<r><ls:IncludeCategory>*</ls:IncludeCategory></r>", {false, false, true, 6}},
        {"only direct children", "<r><x><ls:Enable>true</ls:Enable></x></r>", {false, false, false, 6}},
        {"without prefix no match", "<r><Enable>true</Enable></r>", {false, false, false, 6}},
        {"declared namespace", "<ls:r xmlns:ls=\"urn:x\"><ls:Enable>true</ls:Enable><ls:Level>LogEmergency</ls:Level></ls:r>", {true, false, false, 0}},
        {"malformed gives defaults", "<r><ls:Enable>true</ls:Enable><ls:Level>LogError</ls:Level>", {false, false, false, 6}},
        {"text after root gives defaults", "<r><ls:Enable>true</ls:Enable></r><r2/>", {false, false, false, 6}},
        {"entities of the text", "<r><ls:Enable>tr&#117;e</ls:Enable></r>", {true, false, false, 6}},
    };
    QTemporaryDir dir;
    for (const Row& row : rows) {
        const CvqLogSettings s = settingsFrom(dir, row.xml);
        EXPECT_EQ(s.IsEnabled(), row.expect.enabled) << row.name;
        EXPECT_EQ(s.IsStdOut(), row.expect.stdOut) << row.name;
        EXPECT_EQ(s.IncludesAllCategories(), row.expect.all) << row.name;
        EXPECT_EQ(int(s.GetLevel()), row.expect.level) << row.name;
    }
}

TEST(CvqLogSettings, CategoriesAreExactAndExclusionIsSeparate)
{
    QTemporaryDir dir;
    // Cache is both included and excluded: the two lists are answered separately, and "*" in
    // ExcludeCategory is a plain name.
    const CvqLogSettings s = settingsFrom(dir,
        "<r><ls:IncludeCategory>Cache</ls:IncludeCategory><ls:IncludeCategory>General</ls:IncludeCategory>"
        "<ls:ExcludeCategory>Cache</ls:ExcludeCategory><ls:ExcludeCategory>*</ls:ExcludeCategory></r>");
    EXPECT_TRUE(s.IsCategoryIncluded(CString("General")));
    EXPECT_FALSE(s.IsCategoryIncluded(CString("general")));
    EXPECT_TRUE(s.IsCategoryIncluded(CString("Cache")));
    EXPECT_TRUE(s.IsCategoryExcluded(CString("Cache")));
    EXPECT_TRUE(s.IsCategoryExcluded(CString("*")));     // no wildcard meaning here
    EXPECT_FALSE(s.IsCategoryExcluded(CString("COM")));
    EXPECT_FALSE(s.IncludesAllCategories());
}

TEST(CvqLogSettings, MissingFileOrFolderGivesDefaults)
{
    QTemporaryDir dir;
    // A file that does not exist, a folder, and an empty path: each must give the defaults without
    // throwing.
    for (const QString& path : {dir.filePath("none.xml"), dir.path(), QString()}) {
        const CvqLogSettings s{CString(path)};
        EXPECT_FALSE(s.IsEnabled());
        EXPECT_EQ(s.GetLevel(), CvqLogWriter::LogDebug);
        EXPECT_FALSE(s.IsCategoryIncluded(CString("General")));
    }
}

TEST(CvqLogSettings, LoadsNoExternalEntityAndStopsEntityBombs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("secret.txt"), "true"));
    // The entity names a file holding "true". Had it been loaded, Enable would read true and
    // category "true" would be included.
    const QByteArray external = "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + dir.filePath("secret.txt").toUtf8()
        + "\">]><r><ls:Enable>&x;</ls:Enable><ls:IncludeCategory>&x;</ls:IncludeCategory></r>";
    const CvqLogSettings s = settingsFrom(dir, external);
    EXPECT_FALSE(s.IsEnabled());
    EXPECT_FALSE(s.IsCategoryIncluded(CString("true")));

    // Each level references the one below ten times: a0 is 10 characters, a1 is 100, and a9 would
    // be 10^10. The expected false Enable shows that the whole document falls back to defaults.
    QByteArray bomb = "<!DOCTYPE r [<!ENTITY a0 \"xxxxxxxxxx\">";
    for (int i = 1; i < 10; ++i)
        bomb += QStringLiteral("<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">").arg(i).arg(i - 1).toUtf8();
    bomb += "]><r><ls:Enable>true</ls:Enable><ls:IncludeCategory>&a9;</ls:IncludeCategory></r>";
    QElapsedTimer timer;
    timer.start();
    const CvqLogSettings b = settingsFrom(dir, bomb);
    EXPECT_FALSE(b.IsEnabled());
    // Five seconds only catches an expansion that actually ran.
    EXPECT_LT(timer.elapsed(), 5000);
}

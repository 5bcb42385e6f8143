/*
 * Tests the path helpers of CvqPathUtilities against expected results. They cover string edits of
 * paths, relative and absolute conversion, URL escaping, name checks, unique names, file
 * attributes, special folders and CopyDirectory. Most cases are tables of input and wanted output,
 * checked in one loop so a failure prints the input that broke. Tests that touch the disk each
 * work in their own QTemporaryDir. The few global changes (environment variables, the current
 * folder, a folder's mode) are set inside a single test, and the latter two are put back before it
 * ends. Two local helpers list a tree by its raw bytes so CopyDirectory results can be compared
 * without going through Qt.
 */
#include <gtest/gtest.h>

#include <kvplatformutilities/cvqpathutilities.h>
#include <kvplatformutilities/secfilesystem.h>

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
// Gives the temporary folder itself when relative is empty, or the path of relative inside it, as
// a CString. Tests use it to build paths they pass to and expect back from the utilities.
CString in(const QTemporaryDir& dir, const QString& relative = {})
{
    return CString(relative.isEmpty() ? dir.path() : dir.filePath(relative));
}
} // namespace

TEST(CvqPathUtilities, PartsOfPaths)
{
    // got is computed when the table is built, so each in-place mutator is applied first to its
    // own variable below and only the result goes into the table.
    struct Row { CString got; const char* want; };
    CString slashed("/a/b");
    CvqPathUtilities::AssureTrailingSlash(&slashed);
    CString empty;
    CvqPathUtilities::AssureTrailingSlash(&empty);
    CString stripped("/a/b//");
    CvqPathUtilities::StripTrailingSlash(&stripped);
    CString normalized(" \\a\\b ");
    CvqPathUtilities::NormalizePath(&normalized);
    CString target;
    CvqPathUtilities::AssignDirString(CString("x"), target);
    CString spaces("  a b  ");
    CvqPathUtilities::TrimSpaces(spaces, false, true);
    // Mixed separators are expected to count as one kind. For example, "/a/b\\c\\//" gives the
    // last component "c", and a dot inside a folder name such as "d.v1" is not taken as the file's
    // extension.
    const Row rows[] = {
        {CvqPathUtilities::DirectoryFromFolderPath(CString("/a/b\\c\\//")), "c"},
        {CvqPathUtilities::DirectoryFromFolderPath(CString("plain/")), "plain"},
        {CvqPathUtilities::AppendToPath(CString(""), CString("n")), "n"},
        {CvqPathUtilities::AppendToPath(CString("/f/"), CString("n")), "/f/n"},
        {CvqPathUtilities::AppendToPath(CString("/f"), CString("n")), "/f/n"},
        {slashed, "/a/b/"},
        {empty, ""},
        {stripped, "/a/b/"},
        {normalized, "/a/b/"},
        {target, "x/"},
        {spaces, "  a b"},
        {CvqPathUtilities::NormalizedPath(CString("a\\b\\"), CvqPathUtilities::RemoveTrailingChar), "a/b"},
        {CvqPathUtilities::NormalizedPath(CString("a\\b"), CvqPathUtilities::AddTrailingChar), "a/b/"},
        {CvqPathUtilities::NormalizedPath(CString("a\\b\\"), CvqPathUtilities::KeepTrailingChar), "a/b/"},
        {CvqPathUtilities::AddExtension(CString("a"), CString("txt")), "a.txt"},
        {CvqPathUtilities::AddExtension(CString("a"), CString(".txt")), "a.txt"},
        {CvqPathUtilities::AddExtension(CString("a"), CString("")), "a"},
        {CvqPathUtilities::ReplaceExtension(CString("/d.v1/file"), CString("xml")), "/d.v1/file.xml"},
        {CvqPathUtilities::ReplaceExtension(CString("/d.v1/file.map"), CString(".xml")), "/d.v1/file.xml"},
        {CvqPathUtilities::ReplaceExtension(CString("C:\\d.v1\\file"), CString("")), "C:\\d.v1\\file"},
        {CvqPathUtilities::GetExtensionFromFileName(CString("/x/.rc")), "rc"},
        {CvqPathUtilities::FileWithoutExtensionFromFilename(CString("/x/.rc")), ""},
        {CvqPathUtilities::GetExtensionFromFileName(CString("a.")), ""},
        {CvqPathUtilities::PathFromFilename(CString("/x/y.z")), "/x/"},
        {CvqPathUtilities::GetLowercaseLongPath(CString("/Zoë/ÄB")), "/zoë/äb"},
    };
    // The wanted text is streamed into the failure message, so a failing row names itself.
    for (const Row& row : rows)
        EXPECT_EQ(row.got, CString(row.want)) << row.want;
    // The extension match is expected to ignore case and a leading dot in the wanted extension.
    EXPECT_TRUE(CvqPathUtilities::HasExtension(CString("a.TXT"), CString(".txt")));
    EXPECT_FALSE(CvqPathUtilities::HasExtension(CString("t"), CString(".txt")));

    struct Quote { const char* text; const char* quoted; };
    // Expected quoting: an empty text becomes a pair of quotes, a lone quote is wrapped, text with
    // a space is wrapped, and text that already begins with a quote is left as it is.
    for (const Quote& q : {Quote{"", "\"\""}, Quote{"\"", "\"\"\""}, Quote{"a b", "\"a b\""}, Quote{"\"a", "\"a"}}) {
        CString text(q.text);
        CvqPathUtilities::QuotePath(text);
        EXPECT_EQ(text, CString(q.quoted)) << q.text;
    }
    CString quoted("\"a b\"");
    EXPECT_TRUE(CvqPathUtilities::UnquotePath(quoted));
    EXPECT_EQ(quoted, CString("a b"));
    // The first unquote removed the quotes, so the text is no longer quoted and a second call
    // reports false.
    EXPECT_FALSE(CvqPathUtilities::UnquotePath(quoted));
}

TEST(CvqPathUtilities, RelativePathsMatchWholeComponents)
{
    // Each row gives the target, the base it is measured from, and the relative path wanted; "."
    // means the target is the base itself.
    struct Row { const char* target; const char* base; const char* relative; };
    const Row rows[] = {
        {"/a/b", "/a/b", "."},
        {"/a/b/", "/a/b", "."},
        {"/a/sib/f.txt", "/a/b", "../sib/f.txt"},
        {"/a", "/a/b/c", "../.."},
        {"/a/bc/f", "/a/b", "../bc/f"},
        {"/A/B/f", "/a/b", "f"},
        {"/a/Zoe\u0301/f", "/a/Zo\u00e9", "f"},   // canonically equal forms
        {"http://srv/a/x.html", "http://SRV/a/b/", "../x.html"},
        {"https://srv/a/x", "http://srv/a/", "https://srv/a/x"},
        {"http://other/a/x", "http://srv/a/", "http://other/a/x"},
        {"/local/x", "http://srv/a/", "/local/x"},
    };
    // Taken together, the rows require that components match whole and ignore case, and that a
    // server name in an address ignores case. A different scheme or server, or a local path
    // against an address base, returns the target unchanged.
    for (const Row& row : rows)
        EXPECT_EQ(CvqPathUtilities::CalcRelativePathname(CString(row.target), CString(row.base)), CString(row.relative))
            << row.target << " from " << row.base;

    // Rows for AbsoluteToRelativeFilename: "/a/bc/x" from "/a/b" stays absolute because "bc" is
    // not the folder "b". An empty base leaves every path as given.
    struct Abs { const char* path; const char* base; const char* result; };
    for (const Abs& r : {Abs{"/a/b/c", "/a/b", "c"}, Abs{"/a/b/c", "/a/b/", "c"}, Abs{"/a/bc/x", "/a/b", "/a/bc/x"},
                         Abs{"/a/b", "/a/b", ""}, Abs{"rel", "", "rel"}, Abs{"/a/b", "", "/a/b"},
                         Abs{"//a", "", "//a"}, Abs{"/", "", "/"}, Abs{"", "", ""}})
        EXPECT_EQ(CvqPathUtilities::AbsoluteToRelativeFilename(CString(r.path), CString(r.base)), CString(r.result)) << r.path;

    // "x/../y" under "/base" resolves to "/base/y". An absolute path keeps its own root and only
    // loses the doubled slash.
    EXPECT_EQ(CvqPathUtilities::RelativeToAbsoluteFilename(CString("x/../y"), CString("/base")), CString("/base/y"));
    EXPECT_EQ(CvqPathUtilities::RelativeToAbsoluteFilename(CString("/abs//z"), CString("/base")), CString("/abs/z"));
    EXPECT_EQ(CvqPathUtilities::RelativeToAbsoluteFilename(CString("HTTP://h/x"), CString("/base")), CString("HTTP://h/x"));
    EXPECT_TRUE(CvqPathUtilities::IsAbsoluteFilename(CString("https://h")));
    // A scheme counts only at the start of the text, so "a/http:" is relative.
    EXPECT_FALSE(CvqPathUtilities::IsAbsoluteFilename(CString("a/http:")));
    // Equality is expected after "." is removed, a trailing slash is dropped and case is ignored.
    EXPECT_TRUE(CvqPathUtilities::AreFilenamesEqual(CString("/A/./b"), CString("/a/B/")));
}

// ".." above the root stays at the root.
TEST(CvqPathUtilities, DotDotAboveTheRootStaysAtTheRoot)
{
    // "..a" and "..b" are ordinary names, not "..". In "/a/..b/../c" the ".." removes "..b",
    // leaving "/a/c".
    struct Row { const char* path; const char* absolute; };
    for (const Row& r : {Row{"/../a", "/a"}, Row{"/a/b/../../..", "/"}, Row{"/..", "/"}, Row{"/../..//../x/./y", "/x/y"},
                         Row{"/a/../../b/..", "/"}, Row{"/..a/b", "/..a/b"}, Row{"/a/..b/../c", "/a/c"}})
        EXPECT_EQ(CvqPathUtilities::GetAbsolutePath(CString(r.path)), CString(r.absolute)) << r.path;

    // Rows check that a relative path that climbs past the base's root stops at "/". For example,
    // "../../a" from "/x" gives "/a".
    struct Rel { const char* path; const char* base; const char* absolute; };
    for (const Rel& r : {Rel{"../a", "/", "/a"}, Rel{"../../a", "/x", "/a"}, Rel{"../..", "/x/y", "/"},
                         Rel{"/../a", "/x", "/a"}})
        EXPECT_EQ(CvqPathUtilities::RelativeToAbsoluteFilename(CString(r.path), CString(r.base)), CString(r.absolute))
            << r.path << " from " << r.base;
}

// The path below the base as RelativeToAbsoluteFilename resolves both
// (repeated slashes, "." and ".." taken out, as os.path.relpath does), or the
// path unchanged: never a path that leads to another file.
TEST(CvqPathUtilities, AbsoluteToRelativeSlashCases)
{
    // Rows where the result stays unchanged are those whose resolved path is not at or below the
    // resolved base. "/a/../b" resolves to "/b", and "/ab" only shares characters with "/a". A
    // relative path against an absolute base, or the reverse, also stays unchanged, as does an
    // address with a doubled slash.
    struct Row { const char* path; const char* base; const char* result; };
    const Row rows[] = {
        {"/a//b", "/a/", "b"},
        {"/a", "/a/", ""},
        {"/a/", "/a/", ""},
        {"/a/", "/a", ""},
        {"/a//b", "/a", "b"},
        {"/a//b//c", "/a", "b/c"},
        {"/a///b", "/a", "b"},
        {"/a///b", "/a/", "b"},
        {"/a/b//", "/a/", "b/"},
        {"/a/b", "/a//", "b"},
        {"/a/./b", "/a", "b"},
        {"/a/x/../b", "/a", "b"},
        {"/a/b", "/a/x/..", "b"},
        {"/a/b/c", "/a/./b/", "c"},
        {"/a/b", "/a/b/c/..", ""},
        {"/a/../b", "/a", "/a/../b"},
        {"/a", "/", "a"},
        {"//a", "/", "a"},
        {"/", "/", ""},
        {"/../a", "/", "a"},
        {"/ab", "/a", "/ab"},
        {"/ab", "/a/", "/ab"},
        {"a/b", "a", "b"},
        {"a//b/./c", "a/", "b/c"},
        {"./a/b", "a", "b"},
        {"../a/b", "../a", "b"},
        {"a/b", "/a", "a/b"},
        {"/a/b", "a", "/a/b"},
        {"~/x", "", "~/x"},
        {"http://h/a//x", "http://h/a", "http://h/a//x"},
        {"http://h/a/x", "http://h/a", "x"},
        {"http://h/a/x", "http://h/a/", "x"},
    };
    // The base is named in the message too, since many rows share a path.
    for (const Row& r : rows)
        EXPECT_EQ(CvqPathUtilities::AbsoluteToRelativeFilename(CString(r.path), CString(r.base)), CString(r.result))
            << r.path << " from " << r.base;

    // A base of "~" is expected to stand for the home folder, so a path written with the home
    // folder spelled out still relativises against it.
    const CString home = CString(QDir::homePath());
    EXPECT_EQ(CvqPathUtilities::AbsoluteToRelativeFilename(CString("~/x/y"), CString("~")), CString("x/y"));
    EXPECT_EQ(CvqPathUtilities::AbsoluteToRelativeFilename(home + CString("/x"), CString("~/")), CString("x"));
}

// Every pair of paths and bases built from slashes, "." and "..": the result
// is the path unchanged or a relative path that RelativeToAbsoluteFilename
// takes back to the same file; and a path that lies at or below its base
// (as both resolve) is given in its shortest relative form.
TEST(CvqPathUtilities, AbsoluteToRelativeLeadsBackToTheSameFile)
{
    // There are 12 heads, 11 tails and 13 bases, including doubled slashes, "." and "..", relative
    // and empty forms, and "/ab", which only shares a prefix with "/a".
    const QStringList heads{"/a", "/a/", "/a//", "/a///", "/a/./", "/a/x/../", "//a/", "/", "", "a/", "./a/", "/ab/"};
    const QStringList tails{"", "b", "b/", "b//c", "./b", "x/../b", "../b", "b/./c/..", "..", "bc", "b/../../c"};
    const QStringList bases{"/a", "/a/", "/a//", "/a/.", "/a/x/..", "/a/b", "/", "", "a", "a/", "./a", "/ab", "//a"};
    int checked = 0;
    int relativised = 0;
    for (const QString& head : heads)
        for (const QString& tail : tails)
            for (const QString& baseText : bases) {
                const CString path(head + tail);
                const CString base(baseText);
                // what records the full case for every failure message in this iteration.
                const CString result = CvqPathUtilities::AbsoluteToRelativeFilename(path, base);
                const std::string what = (head + tail).toStdString() + " from \"" + baseText.toStdString() + "\" gives "
                    + result.ToUtf8();
                ++checked;
                // An unchanged result is always allowed, so only changed results are checked
                // further.
                if (result == path)
                    continue;
                ++relativised;
                // A changed result must be relative, otherwise it would be read as a different
                // absolute file.
                EXPECT_FALSE(result.ToQString().startsWith(u'/')) << what;
                // Round trip: resolving the result against the same base must reach the file the
                // original path names.
                EXPECT_EQ(CvqPathUtilities::RelativeToAbsoluteFilename(result, base),
                          CvqPathUtilities::GetAbsolutePath(path)) << what;
                // In its shortest form: ".." only where a relative path climbs above its base.
                const QStringList parts = result.ToQString().split(u'/');
                // Each component must not be "." and may be ".." only in the leading run. It may
                // be empty only as the last component, from a trailing slash. So "../b" passes,
                // while "b/../c" or "b//c" fails.
                for (qsizetype i = 0; i < parts.size(); ++i)
                    EXPECT_TRUE(parts[i] != "." && (parts[i] != ".." || i == 0 || parts[i - 1] == "..")
                                && (!parts[i].isEmpty() || i == parts.size() - 1))
                        << what;
            }
    // Every combination was visited: 12 × 11 × 13 = 1716 cases.
    EXPECT_EQ(checked, 12 * 11 * 13);
    // Guards against AbsoluteToRelativeFilename returning every path unchanged, which would pass
    // all the checks above vacuously.
    EXPECT_GT(relativised, 300);

    // Absolute paths at or below an absolute base are always relativised.
    for (const QString& head : heads)
        for (const QString& tail : tails)
            for (const QString& baseText : bases) {
                const QString path = head + tail;
                // Only absolute paths against absolute bases are checked here. Relative mixes are
                // allowed to stay unchanged.
                if (!path.startsWith(u'/') || !baseText.startsWith(u'/'))
                    continue;
                const QString full = CvqPathUtilities::GetAbsolutePath(CString(path)).ToQString();
                const QString folder = CvqPathUtilities::GetAbsolutePath(CString(baseText)).ToQString();
                // The "/" root gets no extra slash, so that "//" is never the prefix. For example,
                // full "/ab" against folder "/a" fails the "/a/" prefix test and is skipped.
                if (full != folder && !full.startsWith(folder == u"/" ? folder : folder + u'/'))
                    continue;
                // For each remaining case the path must be turned into a relative form.
                EXPECT_NE(CvqPathUtilities::AbsoluteToRelativeFilename(CString(path), CString(baseText)), CString(path))
                    << path.toStdString() << " from " << baseText.toStdString();
            }
}

// A folder named "~" below a relative base is a folder like any other; with
// no base, a result that began with it would name the home folder.
TEST(CvqPathUtilities, AbsoluteToRelativeOfAFolderNamedTilde)
{
    // Each pair is a path and its base. Most use an empty base, where a result starting with "~"
    // would be read as the home folder.
    const char* const cases[][2] = {
        {"./~/b", ""}, {"./~", ""}, {".//~/", ""}, {"a/../~/c", ""}, {"./~/b", "."}, {"b/~", "b"}, {"/a/~/b", "/a"}, {"~/~", "~"},
    };
    for (const auto& c : cases) {
        const CString path(c[0]);
        const CString base(c[1]);
        const CString result = CvqPathUtilities::AbsoluteToRelativeFilename(path, base);
        // Leaving the path unchanged is accepted. A changed result must resolve back to the same
        // file.
        if (result != path) {
            EXPECT_EQ(CvqPathUtilities::RelativeToAbsoluteFilename(result, base), CvqPathUtilities::GetAbsolutePath(path))
                << c[0] << " from \"" << c[1] << "\" gives " << result.ToUtf8();
        }
    }
    // With an absolute base, "~" below it carries no home meaning, so the path is expected to be
    // relativised.
    EXPECT_NE(CvqPathUtilities::AbsoluteToRelativeFilename(CString("/a/~/b"), CString("/a")), CString("/a/~/b"));
}

TEST(CvqPathUtilities, AddressesAndEscaping)
{
    // Each row gives an address and the expected HTTPS flag, server and path. Without a scheme the
    // first component is taken as the server; a single component is taken as the path alone.
    struct Parts { const char* address; bool https; const char* server; const char* path; };
    for (const Parts& p : {Parts{"HTTPS://srv.example/a/b/", true, "srv.example", "a/b"},
                           Parts{"http://srv", false, "", "srv"}, Parts{"srv/a", false, "srv", "a"},
                           Parts{"plain", false, "", "plain"}}) {
        // Outputs start with values opposite to or different from the expected ones, so the test
        // proves the call writes all three. It also proves the server is cleared to empty where a
        // row expects that.
        bool https = !p.https;
        CString server("old");
        CString path;
        CvqPathUtilities::ExtractServerParts(CString(p.address), https, server, path);
        EXPECT_EQ(https, p.https) << p.address;
        EXPECT_EQ(server, CString(p.server)) << p.address;
        EXPECT_EQ(path, CString(p.path)) << p.address;
    }
    // The match ignores case and returns the index where the scheme starts: in "x HTTPS:" that is
    // 2, after "x" and the space. No match gives -1.
    EXPECT_EQ(CvqPathUtilities::FindHttpsPath(CString("x HTTPS:")), 2);
    EXPECT_EQ(CvqPathUtilities::FindHttpPath(CString("none")), -1);

    struct Url { const char* path; const char* url; const char* back; };
    const Url rows[] = {
        {"/home/zoë/a b#1%.txt", "/home/zo%C3%AB/a%20b%231%25.txt", "/home/zoë/a b#1%.txt"},
        {"C:\\Users\\zoë\\x.txt", "file:///C:/Users/zo%C3%AB/x.txt", "C:\\Users\\zoë\\x.txt"},
        {"\\\\server\\share\\f", "file://server/share/f", "\\\\server\\share\\f"},
        {"/a/b:c;d=e?f@g~h", "/a/b:c;d=e?f@g~h", "/a/b:c;d=e?f@g~h"},
    };
    for (const Url& row : rows) {
        // Both encoding modes must give the same URL and the same path back for these rows.
        for (bool utf8 : {false, true}) {
            CString text(row.path);
            CvqPathUtilities::PathToUrl(text, utf8);
            EXPECT_EQ(text, CString(row.url)) << row.path;
            CvqPathUtilities::UrlToPath(text, utf8);
            EXPECT_EQ(text, CString(row.back)) << row.path;
        }
    }
    // Malformed escapes stay as written: "%zz" has non-hex digits, "%4" ends after one digit, and
    // the other two are also expected to pass through unchanged.
    for (const char* unchanged : {"abc%zz", "abc%4", "%C3", "%+1"}) {
        CString text(unchanged);
        CvqPathUtilities::UnescapeReservedUrlCharacters(&text);
        EXPECT_EQ(text, CString(unchanged)) << unchanged;
    }
    CString fileUrl("file:///home/x%20y");
    // A file URL loses its scheme and has its escapes decoded on the way back to a path.
    CvqPathUtilities::UrlToPath(fileUrl, false);
    EXPECT_EQ(fileUrl, CString("/home/x y"));
}

TEST(CvqPathUtilities, CharactersOfNames)
{
    // Spaces, an apostrophe, parentheses and non-ASCII letters are all valid in a filename.
    EXPECT_TRUE(CvqPathUtilities::DoesFilenameUseOnlyValidCharacters(CString("Zoë's map (1).qm")));
    for (const char* bad : {"a*b", "a/b", "a\\b", "a:b", "a?b", "a\"b", "a|b", "a<b", "a>b"})
        EXPECT_FALSE(CvqPathUtilities::DoesFilenameUseOnlyValidCharacters(CString(bad))) << bad;
    // A path may hold separators and a drive colon, but "?" is still rejected.
    EXPECT_TRUE(CvqPathUtilities::DoesPathUseOnlyValidCharacters(CString("C:\\a/b")));
    EXPECT_FALSE(CvqPathUtilities::DoesPathUseOnlyValidCharacters(CString("/a/b?")));
    CString name("a:b*c\r\nd");
    // Expected: ":" and "*" each become ".", and the carriage return and line feed are dropped, so
    // "a:b*c\r\nd" becomes "a.b.cd".
    CvqPathUtilities::RemoveInvalidCharsFromFilename(name, 0);
    EXPECT_EQ(name, CString("a.b.cd"));
    CString folder("x/y");
    CvqPathUtilities::RemoveInvalidCharsFromFolderName(folder);
    EXPECT_EQ(folder, CString("x.y"));
    CString custom("a-b_c");
    // Every character listed in the second argument is replaced by the given character: "a-b_c"
    // becomes "a b c".
    CvqPathUtilities::RemoveCharsFromFilename(custom, CString("-_"), u' ');
    EXPECT_EQ(custom, CString("a b c"));
}

TEST(CvqPathUtilities, EnvironmentVariablePaths)
{
    // The last argument 1 makes setenv overwrite any value left from an earlier run.
    setenv("QM_PATH_TEST_DIR", "/srv/maps", 1);
    setenv("QM_PATH_TEST_REL", "maps", 1);
    unsetenv("QM_PATH_TEST_UNSET");
    struct Row { const char* path; bool result; };
    // Only a variable at the very start whose value is an absolute path gives true. A relative
    // value, a variable later in the path, or an unset variable gives false.
    for (const Row& row : {Row{"$QM_PATH_TEST_DIR/x", true}, Row{"${QM_PATH_TEST_DIR}", true},
                           Row{"$QM_PATH_TEST_REL/x", false}, Row{"/a/$QM_PATH_TEST_DIR", false},
                           Row{"$QM_PATH_TEST_UNSET/x", false}, Row{"/plain", false}})
        EXPECT_EQ(CvqPathUtilities::IsEnvironmentVariablePath(CString(row.path)), row.result) << row.path;
}

TEST(CvqPathUtilities, UniqueNamesTakeCallerTextLiterally)
{
    QTemporaryDir dir;
    // The names hold "%" sequences so the test can show they are used as plain text and never as a
    // format.
    for (const char* name : {"foo.txt", "foo (2).txt", "50%d%s.txt", "folder%n", "foo"})
        ASSERT_TRUE(testsupport::writeFile(dir.filePath(name), ""));
    const CString folder = in(dir);
    // "foo.txt" and "foo (2).txt" both exist, so the first free number is 3. The same holds for
    // "foo" once ".txt" is added.
    EXPECT_EQ(CvqPathUtilities::MakeNameUnique(folder, CString("foo.txt"), CString("txt")), CString("foo (3).txt"));
    EXPECT_EQ(CvqPathUtilities::MakeNameUnique(folder, CString("foo"), CString("txt")), CString("foo (3).txt"));
    EXPECT_EQ(CvqPathUtilities::MakeNameUnique(folder, CString("new.txt"), CString("txt")), CString("new.txt"));
    EXPECT_EQ(CvqPathUtilities::MakeNameUnique(folder, CString("50%d%s.txt"), CString("txt")), CString("50%d%s (2).txt"));
    // Invalid characters are replaced before the search, so "a:b" becomes "a.b".
    EXPECT_EQ(CvqPathUtilities::MakeNameUnique(folder, CString("a:b"), CString("")), CString("a.b"));
    // An empty folder gives an empty result instead of a name.
    EXPECT_EQ(CvqPathUtilities::MakeNameUnique(CString(), CString("x"), CString("txt")), CString());
    // The caller's pattern is used with number 7, giving "foo-7.txt".
    EXPECT_EQ(CvqPathUtilities::MakeNameUnique(folder, CString("foo"), CString("foo-%d"), CString("txt"), 7),
              CString("foo-7.txt"));
    EXPECT_EQ(CvqPathUtilities::MakeNameUnique(folder, CString("foo"), CString("foo-%s"), CString("txt"), 2),
              CString("foo-.txt"));   // a bad pattern yields no text for its conversion, never a crash
    // "folder%n" exists as a file here, so the folder name gets the " (2)" suffix.
    EXPECT_EQ(CvqPathUtilities::MakeFolderNameUnique(folder, CString("folder%n")), CString("folder%n (2)"));
    EXPECT_EQ(CvqPathUtilities::MakeFolderNameUnique(folder, CString("fresh")), CString("fresh"));

    // GetUniqueFilename returns a full path, so the expectation is built in the same folder.
    EXPECT_EQ(CvqPathUtilities::GetUniqueFilename(in(dir, "foo.txt")), in(dir, "foo (3).txt"));
    EXPECT_EQ(CvqPathUtilities::GetUniqueFilename(in(dir, "free.txt")), in(dir, "free.txt"));
    const QString cwd = QDir::currentPath();
    // The current folder is switched so that a bare name would find the files. The result must
    // still be empty, because the name has no folder part.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EXPECT_EQ(CvqPathUtilities::GetUniqueFilename(CString("foo.txt")), CString());   // no folder part
    // Restores the current folder, since it is process-wide and later tests use relative paths.
    QDir::setCurrent(cwd);
}

// The search for a free name always ends, also when the name holds its
// extension twice or the caller's pattern gives no new name.
TEST(CvqPathUtilities, UniqueNameSearchEndsWithAFreeName)
{
    QTemporaryDir dir;
    // "foo-.txt" exists, so the pattern "foo-%s" gives no free name. "foo (2).txt" exists, so
    // numbering must go past it.
    for (const char* name : {"a.txt.txt", "a.txt", "b.txt", "b (2).txt", "foo.txt", "foo-.txt", "foo (2).txt"})
        ASSERT_TRUE(testsupport::writeFile(dir.filePath(name), ""));
    const CString folder = in(dir);
    struct Row { CString got; const char* want; };
    const Row rows[] = {
        // "a.txt.txt" without its extension is "a.txt": the number comes after it.
        {CvqPathUtilities::GetUniqueFilename(in(dir, "a.txt.txt")), "a.txt (2).txt"},
        {CvqPathUtilities::MakeNameUnique(folder, CString("a.txt.txt"), CString("txt")), "a.txt (2).txt"},
        // The ordinary names stay.
        {CvqPathUtilities::GetUniqueFilename(in(dir, "b.txt")), "b (3).txt"},
        {CvqPathUtilities::GetUniqueFilename(in(dir, "c.txt")), "c.txt"},
        // A pattern without a number: after its one name, the base name is numbered.
        {CvqPathUtilities::MakeNameUnique(folder, CString("foo"), CString("foo-%s"), CString("txt"), 2), "foo (3).txt"},
        {CvqPathUtilities::MakeNameUnique(folder, CString("foo"), CString("foo"), CString("txt"), 2), "foo (3).txt"},
        {CvqPathUtilities::MakeNameUnique(folder, CString("foo.txt"), CString("foo.txt"), CString("txt"), 2),
         "foo (3).txt"},
    };
    for (const Row& row : rows) {
        const CString want(row.want);
        // A row may return either a bare name or the full path in the folder, so both forms are
        // accepted.
        EXPECT_TRUE(row.got == want || row.got == CvqPathUtilities::AppendToPath(folder, want))
            << row.got << " != " << row.want;
        // Whatever was returned, only its file name is joined to the folder, and that must not
        // exist yet.
        EXPECT_FALSE(CvqPathUtilities::FileOrDirectoryExists(CvqPathUtilities::AppendToPath(
            folder, CvqPathUtilities::FileWithExtensionFromFilename(row.got))))
            << row.got;
    }
}

TEST(CvqPathUtilities, FoldersAttributesAndTemporaryNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("a/b/c"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("a/bc"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("f"), "x"));
    // A trailing slash on the parent makes no difference, and a folder counts as its own
    // subfolder. "a/bc" is not below "a/b".
    EXPECT_TRUE(CvqPathUtilities::IsSubFolder(in(dir, "a/b"), in(dir, "a/b/c")));
    EXPECT_TRUE(CvqPathUtilities::IsSubFolder(in(dir, "a/b/"), in(dir, "a/b")));
    EXPECT_FALSE(CvqPathUtilities::IsSubFolder(in(dir, "a/b"), in(dir, "a/bc")));
    // Expected false for a child that does not exist, although its name lies below the parent.
    EXPECT_FALSE(CvqPathUtilities::IsSubFolder(in(dir, "a/b"), in(dir, "a/b/none")));
    EXPECT_TRUE(CvqPathUtilities::FileNotDirectoryExists(in(dir, "f")));
    EXPECT_FALSE(CvqPathUtilities::FileNotDirectoryExists(in(dir, "a")));
    EXPECT_TRUE(CvqPathUtilities::DirectoryNotFileExists(in(dir, "a")));

    EXPECT_FALSE(CvqPathUtilities::IsFileReadOnly(in(dir, "f")));
    // Both mode setters return true only when they change the mode. Setting what is already set,
    // or naming a missing file, returns false.
    EXPECT_FALSE(CvqPathUtilities::MakeFileReadWrite(in(dir, "f")));   // already writable
    EXPECT_TRUE(CvqPathUtilities::MakeFileReadOnly(in(dir, "f")));
    EXPECT_FALSE(CvqPathUtilities::MakeFileReadOnly(in(dir, "f")));
    EXPECT_TRUE(CvqPathUtilities::IsFileReadOnly(in(dir, "f")));
    EXPECT_TRUE(CvqPathUtilities::MakeFileReadWrite(in(dir, "f")));
    EXPECT_FALSE(CvqPathUtilities::MakeFileReadOnly(in(dir, "none")));

    // "same" is a symbolic link to "f", so ComparePaths must resolve links to see one file.
    ASSERT_TRUE(QFile::link(dir.filePath("f"), dir.filePath("same")));
    EXPECT_TRUE(CvqPathUtilities::ComparePaths(in(dir, "f"), in(dir, "same")));
    EXPECT_FALSE(CvqPathUtilities::ComparePaths(in(dir, "f"), in(dir, "a")));
    // A missing file never compares equal.
    EXPECT_FALSE(CvqPathUtilities::ComparePaths(in(dir, "f"), in(dir, "none")));

    const CString temp = CvqPathUtilities::GetTempFilename(CString("qm-"), CString("tmp"), true);
    EXPECT_EQ(temp.Left(CvqPathUtilities::GetTempFolder().GetLength()), CvqPathUtilities::GetTempFolder());
    // The name is the temp folder, the 3 characters of "qm-", 36 more characters, and the 4 of
    // ".tmp".
    EXPECT_EQ(temp.GetLength(), CvqPathUtilities::GetTempFolder().GetLength() + 3 + 36 + 4);
    EXPECT_EQ(CvqPathUtilities::GetTempFolder().Right(1), CString("/"));
    EXPECT_FALSE(CvqPathUtilities::GetSpecialFolderPath(CvqPathUtilities::kDocumentsFolder).IsEmpty());
    // The pictures folder must resolve to a path different from the one for folder number 0.
    EXPECT_NE(CvqPathUtilities::GetSpecialFolderPath(CvqPathUtilities::kPicturesFolder),
              CvqPathUtilities::GetSpecialFolderPath(0));
    EXPECT_FALSE(CvqPathUtilities::GetCacheFolder().IsEmpty());
}

TEST(CvqPathUtilities, CopyDirectoryCopiesTreesWithoutFollowingLinks)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    ASSERT_TRUE(root.mkpath("src/sub/deeper"));
    ASSERT_TRUE(root.mkpath("outside"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("src/a.txt"), "A"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("src/.hidden"), "H"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("src/sub/deeper/d.txt"), "D"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("outside/big"), "not to be copied"));
    // outlink points to a folder outside the source, and loop points back to the source itself.
    // Following either would copy outside data or recurse without end.
    ASSERT_TRUE(QFile::link(dir.filePath("outside"), dir.filePath("src/sub/outlink")));
    ASSERT_TRUE(QFile::link(dir.filePath("src"), dir.filePath("src/sub/loop")));

    EXPECT_TRUE(CvqPathUtilities::CopyDirectory(in(dir, "src"), in(dir, "dst/new"), 0, nullptr, 0x20));
    EXPECT_EQ(testsupport::readFile(dir.filePath("dst/new/a.txt")), "A");
    EXPECT_EQ(testsupport::readFile(dir.filePath("dst/new/.hidden")), "H");
    EXPECT_EQ(testsupport::readFile(dir.filePath("dst/new/sub/deeper/d.txt")), "D");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("dst/new/sub/outlink")));   // folder links: neither listed nor entered
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("dst/new/sub/loop")));

    // With links in the mask they are copied as links.
    EXPECT_TRUE(CvqPathUtilities::CopyDirectory(in(dir, "src"), in(dir, "dst2"), 0, nullptr, 0x60));
    EXPECT_TRUE(QFileInfo(dir.filePath("dst2/sub/outlink")).isSymLink());
    EXPECT_TRUE(QFileInfo(dir.filePath("dst2/sub/loop")).isSymLink());

    // Into itself: refused, nothing made.
    EXPECT_FALSE(CvqPathUtilities::CopyDirectory(in(dir, "src"), in(dir, "src/sub/copy"), 0, nullptr, 0x20));
    EXPECT_FALSE(CvqPathUtilities::CopyDirectory(in(dir, "src/"), in(dir, "src"), 0, nullptr, 0x20));
    EXPECT_FALSE(CvqPathUtilities::CopyDirectory(in(dir, "src"), in(dir, "src/sub/outlink/../../x"), 0, nullptr, 0x20));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("src/sub/copy")));
    // A missing source fails.
    EXPECT_FALSE(CvqPathUtilities::CopyDirectory(in(dir, "none"), in(dir, "x"), 0, nullptr, 0x20));

    // 0x100: files only; mask 0: folders made, no file copied; 0x200 keeps existing entries.
    EXPECT_TRUE(CvqPathUtilities::CopyDirectory(in(dir, "src"), in(dir, "flat"), 0x100, nullptr, 0x20));
    EXPECT_TRUE(QFile::exists(dir.filePath("flat/a.txt")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("flat/sub")));
    EXPECT_TRUE(CvqPathUtilities::CopyDirectory(in(dir, "src"), in(dir, "bare"), 0, nullptr, 0));
    EXPECT_TRUE(QFileInfo(dir.filePath("bare/sub/deeper")).isDir());
    EXPECT_FALSE(QFile::exists(dir.filePath("bare/a.txt")));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("flat/a.txt"), "mine"));
    // 0x300 combines 0x100 with 0x200, so only files are copied and the edited "a.txt" keeps its
    // new content.
    EXPECT_TRUE(CvqPathUtilities::CopyDirectory(in(dir, "src"), in(dir, "flat"), 0x300, nullptr, 0x20));
    EXPECT_EQ(testsupport::readFile(dir.filePath("flat/a.txt")), "mine");

    // A file where the target folder should be.
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("blocked"), "x"));
    // "blocked" is a file, so no folder can be made at "blocked/t".
    EXPECT_FALSE(CvqPathUtilities::CopyDirectory(in(dir, "src"), in(dir, "blocked/t"), 0, nullptr, 0x20));
}

// With folders in the mask (0x30) a listed folder is copied whole, and not
// again onto its own copy: every entry is copied once and the result is true
// (the second copy failed on any tree two levels deep and ended the walk, so
// later entries were left out).
TEST(CvqPathUtilities, CopyDirectoryWithFoldersInTheMaskCopiesEachEntryOnce)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    ASSERT_TRUE(root.mkpath("src/a/b/c"));
    ASSERT_TRUE(root.mkpath("src/m/n"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("src/f"), "F"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("src/a/x"), "X"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("src/a/b/c/y"), "Y"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("src/m/n/z"), "Z"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("src/zz"), "last"));
    // The same tree is copied with masks 0x30 and 0x10 into separate targets. The nested files
    // must arrive under both, while the top-level file "zz" is expected only with 0x30.
    for (const unsigned long mask : {0x30ul, 0x10ul}) {
        SCOPED_TRACE(mask);
        const QString target = QStringLiteral("dst%1").arg(mask);
        EXPECT_TRUE(CvqPathUtilities::CopyDirectory(in(dir, "src"), in(dir, target), 0, nullptr, mask));
        EXPECT_EQ(testsupport::readFile(dir.filePath(target + "/a/x")), "X");
        EXPECT_EQ(testsupport::readFile(dir.filePath(target + "/a/b/c/y")), "Y");
        EXPECT_EQ(testsupport::readFile(dir.filePath(target + "/m/n/z")), "Z");
        EXPECT_EQ(QFile::exists(dir.filePath(target + "/zz")), mask == 0x30ul);
    }
}

// A folder that already stands at the target and is read-only is not
// copied whole (CopyFile keeps a read-only target): its entries are still
// copied into it, one level down, which only a process that may write into
// a read-only folder manages; any other gets false.
TEST(CvqPathUtilities, CopyDirectoryWithFoldersInTheMaskGoesIntoAReadOnlyFolderThatStands)
{
    QTemporaryDir dir;
    QDir root(dir.path());
    ASSERT_TRUE(root.mkpath("src/sub/deeper"));
    ASSERT_TRUE(root.mkpath("dst/sub"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("src/sub/x"), "X"));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("src/sub/deeper/y"), "Y"));
    const QByteArray readOnly = dir.filePath("dst/sub").toUtf8();
    // Mode 0555 lets the folder be read and entered but not written by ordinary users.
    ASSERT_EQ(::chmod(readOnly.constData(), 0555), 0);
    // A process with rights that bypass permission bits, such as root, still gets write access
    // here. The expectations follow what this process can actually do.
    const bool writable = ::access(readOnly.constData(), W_OK) == 0;
    EXPECT_EQ(CvqPathUtilities::CopyDirectory(in(dir, "src"), in(dir, "dst"), 0, nullptr, 0x30), writable);
    EXPECT_EQ(QFile::exists(dir.filePath("dst/sub/x")), writable);
    EXPECT_EQ(testsupport::readFile(dir.filePath("dst/sub/deeper/y")), writable ? QByteArray("Y") : QByteArray());
    // Restores write access so QTemporaryDir can delete the tree.
    ASSERT_EQ(::chmod(readOnly.constData(), 0755), 0);
}

namespace {
// The tree below folder as the file system holds it, names in their bytes:
// "relative/path/" for a folder, "relative/path = content" for a file.
void collectTreeBytes(const std::string& folder, const std::string& prefix, std::vector<std::string>& lines)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        lines.push_back(prefix + " (unreadable)");
        return;
    }
    std::vector<std::string> names;
    // "." and ".." are skipped, otherwise the walk would revisit the folder and its parent.
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat st{};
        if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            lines.push_back(prefix + name + "/");
            collectTreeBytes(path, prefix + name + "/", lines);
        } else {
            std::string content;
            if (FILE* f = std::fopen(path.c_str(), "rb")) {
                char buffer[256];
                for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
                    content.append(buffer, n);
                std::fclose(f);
            }
            lines.push_back(prefix + name + " = " + content);
        }
    }
}

// Sorts the lines because readdir order is arbitrary, so two trees compare equal whatever order
// the file system returns.
std::vector<std::string> treeBytes(const std::string& folder)
{
    std::vector<std::string> lines;
    collectTreeBytes(folder, "", lines);
    std::sort(lines.begin(), lines.end());
    return lines;
}
} // namespace

// A subfolder, a file and the source's own path in bytes that are not UTF-8
// are copied whole, byte for byte (the guard against a copy into itself
// once resolved such paths through Qt, which cannot name them).
TEST(CvqPathUtilities, CopyDirectoryKeepsNamesThatAreNotUtf8)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string root = dir.path().toStdString();
    // Makes a folder when data is empty, otherwise writes a file. It reports failure if opening,
    // writing all bytes or closing fails.
    const auto make = [](const std::string& path, const std::string& data) {
        if (data.empty())
            return ::mkdir(path.c_str(), 0755) == 0;
        FILE* f = std::fopen(path.c_str(), "wb");
        const bool ok = f && std::fwrite(data.data(), 1, data.size(), f) == data.size();
        return f && std::fclose(f) == 0 && ok;
    };
    // With folders in the mask a folder entry is copied whole first; 0x200
    // then keeps what it brought.
    struct Row { const char* source; unsigned long mask; unsigned flags; };
    // The first row has a plain source name, while the other two share one source whose name is
    // not UTF-8. The third row adds folders to the mask with flag 0x200.
    const Row rows[] = {{"src", 0x20, 0}, {"src\xff", 0x20, 0}, {"src\xff", 0x30, 0x200}};
    int i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.source) + " mask " + std::to_string(row.mask));
        const std::string src = root + "/" + row.source;
        // The source is built only once per name, so the third row reuses the tree made for the
        // second.
        if (::access(src.c_str(), F_OK) != 0) {
            ASSERT_TRUE(make(src, ""));
            ASSERT_TRUE(make(src + "/top", "T"));
            ASSERT_TRUE(make(src + "/x\xff", ""));
            ASSERT_TRUE(make(src + "/x\xff/in\xfe", "in \xfe"));
            ASSERT_TRUE(make(src + "/x\xff/deeper\x80", ""));
            ASSERT_TRUE(make(src + "/x\xff/deeper\x80/d", "D"));
            ASSERT_TRUE(make(src + "/plain", ""));
            ASSERT_TRUE(make(src + "/plain/p\xff", "P"));
        }
        // Each row copies into its own new target, numbered by i, whose parent name is also not
        // UTF-8.
        const std::string target = root + "/copy" + std::to_string(i++) + "\xfe/new";
        // FromFileSystem carries the raw bytes of the names into CString.
        EXPECT_TRUE(CvqPathUtilities::CopyDirectory(CString::FromFileSystem(src), CString::FromFileSystem(target),
                                                    row.flags, nullptr, row.mask));
        EXPECT_EQ(treeBytes(target), treeBytes(src));
        // Seven lines: "top", "plain/" with its file, and the folder with the non-UTF-8 name
        // holding its file, the "deeper" folder and "deeper"'s file "d".
        EXPECT_EQ(treeBytes(target).size(), 7u);
    }
    // Into itself is still refused under such names, and nothing is made.
    const std::string src = root + "/src\xff";
    EXPECT_FALSE(CvqPathUtilities::CopyDirectory(CString::FromFileSystem(src),
                                                 CString::FromFileSystem(src + "/x\xff/again"), 0, nullptr, 0x20));
    // The source still has its seven lines, so the refused copy made nothing inside it.
    EXPECT_EQ(treeBytes(src).size(), 7u);

    // Qt cannot name what is left: removed by its bytes.
    SECFileSystem fileSystem;
    // A line whose only slash is its last character is a top-level folder, and each such folder is
    // deleted recursively by its raw bytes.
    for (const std::string& line : treeBytes(root)) {
        if (line.find('/') == line.size() - 1) {
            EXPECT_TRUE(fileSystem.DeleteDirectory(CString::FromFileSystem(root + "/" + line), true)) << line;
        }
    }
}

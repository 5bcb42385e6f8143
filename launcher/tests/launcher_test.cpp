// The launcher runs from a copy in a temporary bundle-like tree, with a fake
// Java runtime script that records what it was started with.
#include <gtest/gtest.h>

#include "launcher.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

namespace {

using testsupport::ProcessResult;
using testsupport::readFile;
using testsupport::runProcess;
using testsupport::writeFile;

// Writes each argument it gets to args.bin, each ending in a NUL, and its working folder to
// cwd.txt. "$@" leaves out the script's own path, so four fixed arguments are recorded.
// FAKE_JAVA_MODE "exitN" exits with N, "signal" sends TERM to itself, and anything else exits with
// 0.
constexpr auto kFakeJava = R"(#!/bin/sh
printf '%s\0' "$@" > args.bin
pwd > cwd.txt
case "$FAKE_JAVA_MODE" in
  exit*) exit "${FAKE_JAVA_MODE#exit}" ;;
  signal) kill -TERM $$ ;;
esac
exit 0
)";

// The launcher sits in A/B, so its two cuts land on A, where the fake runtime lives at the
// relative path the launcher spawns.
class LauncherTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = QDir(dir.path()).filePath("A");
        launcher = root + "/B/transformlauncher";
        ASSERT_TRUE(QDir().mkpath(root + "/B"));
        // A copy makes /proc/self/exe point into this tree and not into the build folder.
        ASSERT_TRUE(QFile::copy(TRANSFORMLAUNCHER_PATH, launcher));
        QFile::setPermissions(launcher, QFile::permissions(launcher) | QFile::ExeOwner);
        java = root + "/Hollowmere/rt/Home/bin/java";
        ASSERT_TRUE(writeFile(java, kFakeJava));
        QFile::setPermissions(java, QFile::permissions(java) | QFile::ExeOwner);
    }

    ProcessResult run(const QStringList& args, const QString& mode = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // An empty mode makes the fake runtime exit with 0.
        env.insert("FAKE_JAVA_MODE", mode);
        return runProcess(launcher, args, env);
    }

    // Arguments the fake runtime received, after the five fixed ones.
    QStringList receivedExtraArguments() const
    {
        // Splitting at each NUL leaves an empty element after the last one.
        QStringList all = QString::fromUtf8(readFile(root + "/args.bin")).split(QChar(0));
        all.removeLast(); // after the last NUL
        EXPECT_GE(all.size(), 4);
        // Skips the four fixed arguments the script records.
        return all.mid(4);
    }

    QTemporaryDir dir;
    QString root;
    QString launcher;
    QString java;
};

TEST(LauncherUnit, RemoveLastComponents)
{
    struct Row { const char* in; int count; int result; const char* out; };
    // "/x/y" with count 2 leaves "" and succeeds. "/x" fails on its second cut, after the first
    // cut has already emptied it.
    const Row rows[] = {
        {"/A/B/C/transformlauncher", 2, 0, "/A/B"},
        {"/A/B/C/transformlauncher", 1, 0, "/A/B/C"},
        {"/x/y", 2, 0, ""},
        {"/x", 2, -1, ""},
        {"noslash", 1, -1, "noslash"},
        {"/A/B", 0, 0, "/A/B"},
    };
    for (const Row& row : rows) {
        std::string buffer = row.in;
        EXPECT_EQ(transformlauncher::remove_last_components(buffer.data(), row.count), row.result) << row.in;
        EXPECT_STREQ(buffer.c_str(), row.out) << row.in;
    }
}

TEST(LauncherUnit, ClassPathHasAllArchivesInOrder)
{
    const QStringList parts = QString::fromStdString(transformlauncher::classPath()).split(':');
    // 48 is the main archive plus the 47 library archives.
    ASSERT_EQ(parts.size(), 48);
    EXPECT_EQ(parts.first(), "Hollowmere/Hollowmere.jar");
    EXPECT_EQ(parts.at(1), "lib/acegi-security-1.0.5.jar");
    // poi is the 25th library archive, so it sits at index 25, after the main archive.
    EXPECT_EQ(parts.at(25), "lib/poi-3.17.jar");
    EXPECT_EQ(parts.last(), "lib/xstream-1.3.1.jar");
}

TEST(LauncherUnit, ExitCodeForStatus)
{
    EXPECT_EQ(transformlauncher::exitCodeForStatus(0), 0);
    EXPECT_EQ(transformlauncher::exitCodeForStatus(2 << 8), 2);
    EXPECT_EQ(transformlauncher::exitCodeForStatus(32512), 127);
    // A raw status of SIGTERM means the child was killed by that signal, which gives 128 plus the
    // signal number.
    EXPECT_EQ(transformlauncher::exitCodeForStatus(SIGTERM), 128 + SIGTERM);
}

TEST_F(LauncherTree, NoArgumentsPrintsDirectoryArgumentAndCommand)
{
    const ProcessResult result = run({});
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0);
    const QString expectedCommand = QString("Hollowmere/rt/Home/bin/java -Djava.awt.headless=true -cp %1 %2")
                                        .arg(QString::fromStdString(transformlauncher::classPath()),
                                             transformlauncher::kMainClass);
    // The whole stdout is compared exactly. The flush before the spawn is what keeps the
    // launcher's lines ahead of the service's output.
    const QString expected = QString("Current directory: %1\nArgument 0: %2\nCommand '%3' returned: 0\n")
                                 .arg(root, launcher, expectedCommand);
    EXPECT_EQ(QString::fromUtf8(result.out), expected);
    EXPECT_EQ(QString::fromUtf8(readFile(root + "/cwd.txt")).trimmed(), root);

    const QStringList all = QString::fromUtf8(readFile(root + "/args.bin")).split(QChar(0));
    ASSERT_EQ(all.size(), 5); // four fixed arguments and the empty tail after the last NUL
    EXPECT_EQ(all.at(0), "-Djava.awt.headless=true");
    EXPECT_EQ(all.at(1), "-cp");
    EXPECT_EQ(all.at(2), QString::fromStdString(transformlauncher::classPath()));
    EXPECT_EQ(all.at(3), transformlauncher::kMainClass);
}

TEST_F(LauncherTree, ArgumentsReachTheServiceUnchanged)
{
    // Quotes, $, ;, an empty string and a tab would each change meaning in a shell. They must all
    // arrive unchanged.
    const QStringList args = {"a", "b", "x y", "say \"hi\"", "$HOME", "a;rm -rf /", "", "'single'", "tab\there"};
    const ProcessResult result = run(args);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(receivedExtraArguments(), args);
    const QString out = QString::fromUtf8(result.out);
    EXPECT_TRUE(out.contains(QString("Argument 3: x y\n")));
    // The printed form only wraps each argument in quotes, so inner quotes appear as they are.
    EXPECT_TRUE(out.contains(QString(" \"a\" \"b\" \"x y\" \"say \"hi\"\" \"$HOME\"")));
}

TEST_F(LauncherTree, PrintedCommandIsCutButServiceGetsEverything)
{
    // The base text plus "first" stays under 2047 characters. The 3000-character argument pushes
    // the text past the limit, the loop stops, and "last" is never added.
    const QString longArg(3000, 'q');
    const QStringList args = {"first", longArg, "last"};
    const ProcessResult result = run(args);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(receivedExtraArguments(), args);

    const QString out = QString::fromUtf8(result.out);
    // 9 is the length of "Command '".
    const int start = out.indexOf("Command '") + 9;
    const int end = out.lastIndexOf("' returned: ");
    ASSERT_GT(end, start);
    const QString printed = out.mid(start, end - start);
    EXPECT_EQ(printed.size(), 2047);
    EXPECT_TRUE(printed.contains(" \"first\" \"qqq"));
    EXPECT_FALSE(printed.contains("last"));
}

TEST_F(LauncherTree, StatusAndExitCode)
{
    struct Row { QString mode; int printed; int exitCode; };
    // 512 is exit code 2 shifted into a wait status. A signal shows up as its number alone.
    const Row rows[] = {
        {"exit0", 0, 0},
        {"exit2", 512, 2},
        {"signal", SIGTERM, 128 + SIGTERM},
    };
    for (const Row& row : rows) {
        const ProcessResult result = run({"x"}, row.mode);
        EXPECT_FALSE(result.crashed) << row.mode.toStdString();
        EXPECT_EQ(result.exitCode, row.exitCode) << row.mode.toStdString();
        EXPECT_TRUE(QString::fromUtf8(result.out).endsWith(QString("' returned: %1\n").arg(row.printed)))
            << result.out.toStdString();
    }
}

TEST_F(LauncherTree, MissingRuntimeGives127)
{
    // With no runtime, the spawn call fails or the child exits with 127. Either way the printed
    // status is 32512 and the exit code is 127.
    ASSERT_TRUE(QFile::remove(java));
    const ProcessResult result = run({"x"});
    EXPECT_EQ(result.exitCode, 127);
    EXPECT_TRUE(QString::fromUtf8(result.out).endsWith("' returned: 32512\n")) << result.out.toStdString();
}

TEST(LauncherErrors, PathTooLongForTheBuffer)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString deep = dir.path();
    // Components of 200 characters add up to more than 1100 characters, past the 1024-byte path
    // buffer. The launcher must fail before it prints anything.
    while (deep.size() < 1100)
        deep += "/" + QString(200, 'd');
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString launcher = deep + "/transformlauncher";
    ASSERT_TRUE(QFile::copy(TRANSFORMLAUNCHER_PATH, launcher));
    const ProcessResult result = runProcess(launcher, {});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("Cannot get application directory")) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
}

TEST(LauncherErrors, FolderAboveCannotBeEntered)
{
    // Directly in a top-level folder, two cuts leave an empty path.
    QTemporaryDir dir(QDir::tempPath() + "/XXXXXX");
    ASSERT_TRUE(dir.isValid());
    // Only a temporary folder with a single slash, such as /tmp, places the launcher where two
    // cuts leave "".
    if (QDir::tempPath().count('/') != 1)
        GTEST_SKIP() << "temporary folder is not a top-level folder";
    const QString launcher = dir.path() + ".launcher";
    ASSERT_TRUE(QFile::copy(TRANSFORMLAUNCHER_PATH, launcher));
    const ProcessResult result = runProcess(launcher, {});
    // The copy sits next to the temporary folder, not inside it, so removing the folder would not
    // remove it.
    QFile::remove(launcher);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("Cannot change current directory")) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
}

} // namespace

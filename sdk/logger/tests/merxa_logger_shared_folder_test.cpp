// The SDK log in a folder that other users may write to (a sticky 1777
// folder named as the Documents folder): what another user planted there
// never receives the log. The probe runs as a second user (setpriv), since
// root may remove and follow anything; the planted files belong to a third.
#include <gtest/gtest.h>

#include "probeenvironment.h"
#include "testsupport.h"
#include "waituntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <thread>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr uid_t kLoggingUser = 65534;   // nobody: runs the probe
constexpr uid_t kOtherUser = 65533;     // owns what is planted

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

class MerxaLoggerSharedFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "planting another user's files and switching user need root";
        setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            GTEST_SKIP() << "setpriv (util-linux) is not installed";
        ASSERT_TRUE(top.isValid());
        // The logging user must reach the probe's folder and this one.
        ASSERT_EQ(::chmod(nativePath(top.path()).constData(), 0755), 0);
        const testsupport::ProcessResult check = asLoggingUser(QStringLiteral("/bin/true"), {});
        if (!check.started || check.exitCode != 0)
            GTEST_SKIP() << "cannot switch to uid " << kLoggingUser << " here: " << check.err.constData();
        // The probe, without a scenario, only loads its libraries and exits 2;
        // a build tree in a private folder keeps the other user from them.
        const testsupport::ProcessResult reach = asLoggingUser(QStringLiteral(LOGGER_PROBE_PATH), {});
        if (!reach.started || reach.exitCode != 2)
            GTEST_SKIP() << "uid " << kLoggingUser << " cannot run the probe from this build tree (a folder it cannot reach): "
                         << reach.err.constData();

        shared = top.filePath(QStringLiteral("shared"));
        home = top.filePath(QStringLiteral("home"));
        logPath = shared + QStringLiteral("/MERXA-LOG.log");
        ASSERT_TRUE(QDir().mkpath(shared));
        ASSERT_EQ(::chmod(nativePath(shared).constData(), 01777), 0);
        setDocuments(shared);
    }

    // The logging user's home, whose Documents folder is `documents`.
    void setDocuments(const QString& documents)
    {
        ASSERT_TRUE(testsupport::writeFile(home + QStringLiteral("/.config/user-dirs.dirs"),
                                           "XDG_DOCUMENTS_DIR=\"" + nativePath(documents) + "\"\n"));
        for (const QString& path : {home, home + QStringLiteral("/.config"), home + QStringLiteral("/.config/user-dirs.dirs")})
            ASSERT_EQ(::chown(nativePath(path).constData(), kLoggingUser, kLoggingUser), 0);
    }

    testsupport::ProcessResult asLoggingUser(const QString& program, const QStringList& args)
    {
        QProcessEnvironment env = probeenvironment::inHome(home);
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        return testsupport::runProcess(setpriv,
                                       QStringList {QStringLiteral("--reuid=%1").arg(kLoggingUser),
                                                    QStringLiteral("--regid=%1").arg(kLoggingUser),
                                                    QStringLiteral("--clear-groups"), program}
                                           + args,
                                       env, probeenvironment::kHangMs);
    }

    // One run that logs a token, as a host whose log holds one would.
    testsupport::ProcessResult logToken()
    {
        testsupport::ProcessResult result =
            asLoggingUser(QStringLiteral(LOGGER_PROBE_PATH), {QStringLiteral("texts"), QStringLiteral("022"), kToken});
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut) << "the logger hung on what was planted";
        EXPECT_EQ(result.exitCode, 0) << result.err.constData();
        return result;
    }

    static void own(const QString& path, uid_t user, bool link = false)
    {
        const QByteArray name = nativePath(path);
        ASSERT_EQ(link ? ::lchown(name.constData(), user, user) : ::chown(name.constData(), user, user), 0) << name.constData();
    }

    const QString kToken = QStringLiteral("token-5f1c9e");
    QString setpriv;
    QTemporaryDir top;
    QString shared;
    QString home;
    QString logPath;
};

TEST_F(MerxaLoggerSharedFolderTest, NothingAnotherUserPlantedReceivesTheLog)
{
    struct Case {
        const char* name;
        // Plants at the log path; returns the file whose contents must stay.
        std::function<QString(const QString& top, const QString& logPath)> plant;
        QByteArray kept;
    };
    const Case cases[] = {
        {"another user's link to the logging user's own file",
         [](const QString& top, const QString& logPath) {
             const QString notes = QDir(top).filePath(QStringLiteral("notes"));
             testsupport::writeFile(notes, "notes\n");
             ::chmod(nativePath(notes).constData(), 0600);
             own(notes, kLoggingUser);
             QFile::link(notes, logPath);
             own(logPath, kOtherUser, true);
             return notes;
         },
         "notes\n"},
        {"another user's file anyone may write",
         [](const QString&, const QString& logPath) {
             testsupport::writeFile(logPath, "planted\n");
             ::chmod(nativePath(logPath).constData(), 0666);
             own(logPath, kOtherUser);
             return logPath;
         },
         "planted\n"},
        {"another user's pipe",
         [](const QString&, const QString& logPath) {
             ::mkfifo(nativePath(logPath).constData(), 0666);
             ::chmod(nativePath(logPath).constData(), 0666);
             own(logPath, kOtherUser);
             return QString();
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(logPath);
        const QString kept = c.plant(top.path(), logPath);
        const testsupport::ProcessResult result = logToken();
        if (!kept.isEmpty()) {
            EXPECT_EQ(testsupport::readFile(kept), c.kept);
        }
        EXPECT_TRUE(result.err.contains("MERXA-LOG: " + nativePath(logPath) + " not used")) << result.err.constData();
        struct stat st {};
        ASSERT_EQ(::lstat(nativePath(logPath).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kOtherUser) << "what was planted stays (the folder is sticky)";
    }

    // The same run with nothing planted logs there: the refusals above are
    // the planted files' doing.
    QFile::remove(logPath);
    const testsupport::ProcessResult result = logToken();
    EXPECT_TRUE(testsupport::readFile(logPath).contains(kToken.toUtf8()));
    EXPECT_FALSE(result.err.contains("MERXA-LOG:")) << result.err.constData();
    struct stat st {};
    ASSERT_EQ(::lstat(nativePath(logPath).constData(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, kLoggingUser);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Where others may write the folder, they may put something in the log's
// place between any two lines, in the middle of a batch too: the user's own
// log renamed away and a link to another file of the user's put there, a
// file of their own anyone may write, a pipe; or, in a sticky folder, a file
// of their own once the user removed the log. Not a line reaches any of
// them, logging turns off and says why once.
TEST_F(MerxaLoggerSharedFolderTest, WhatIsPutInTheLogsPlaceMidRunReceivesNothing)
{
    struct Case {
        const char* name;
        mode_t folderMode;
        // Takes the log away and plants; returns the file whose contents must stay.
        std::function<QString(const QString& top, const QString& logPath)> plant;
        QByteArray kept;
    };
    const Case cases[] = {
        {"a link to the user's own file, the log renamed away (0777)", 0777,
         [](const QString& top, const QString& logPath) {
             const QString precious = QDir(top).filePath(QStringLiteral("home/precious.txt"));
             testsupport::writeFile(precious, "precious\n");
             ::chmod(nativePath(precious).constData(), 0640);
             own(precious, kLoggingUser);
             QFile::rename(logPath, logPath + QStringLiteral(".away"));
             QFile::link(precious, logPath);
             own(logPath, kOtherUser, true);
             return precious;
         },
         "precious\n"},
        {"another user's file anyone may write, the log renamed away (0777)", 0777,
         [](const QString&, const QString& logPath) {
             QFile::rename(logPath, logPath + QStringLiteral(".away"));
             testsupport::writeFile(logPath, "planted\n");
             ::chmod(nativePath(logPath).constData(), 0666);
             own(logPath, kOtherUser);
             return logPath;
         },
         "planted\n"},
        {"another user's pipe, the log renamed away (0777)", 0777,
         [](const QString&, const QString& logPath) {
             QFile::rename(logPath, logPath + QStringLiteral(".away"));
             ::mkfifo(nativePath(logPath).constData(), 0666);
             ::chmod(nativePath(logPath).constData(), 0666);
             own(logPath, kOtherUser);
             return QString();
         },
         {}},
        {"another user's file where the user removed the log (1777)", 01777,
         [](const QString&, const QString& logPath) {
             QFile::remove(logPath);
             testsupport::writeFile(logPath, "planted\n");
             ::chmod(nativePath(logPath).constData(), 0666);
             own(logPath, kOtherUser);
             return logPath;
         },
         "planted\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : QDir(shared).entryList(QDir::Files | QDir::System | QDir::Hidden))
            QFile::remove(QDir(shared).filePath(name));
        ASSERT_EQ(::chmod(nativePath(shared).constData(), c.folderMode), 0);
        const QString flag = home + QStringLiteral("/planted");
        QFile::remove(flag);
        QFile::remove(flag + QStringLiteral(".ready"));

        testsupport::ProcessResult result;
        std::thread run([&] {
            result = asLoggingUser(QStringLiteral(LOGGER_PROBE_PATH), {QStringLiteral("planted-mid-batch"), logPath, flag});
        });
        const bool ready = testsupport::waitUntil([&] { return QFileInfo::exists(flag + QStringLiteral(".ready")); });
        QString kept;
        if (ready)
            kept = c.plant(top.path(), logPath);
        testsupport::writeFile(flag, "");
        run.join();
        ASSERT_TRUE(ready) << result.out.constData() << result.err.constData();
        EXPECT_EQ(result.exitCode, 0) << result.err.constData();
        if (c.folderMode == 0777) {
            EXPECT_TRUE(testsupport::readFile(logPath + QStringLiteral(".away")).contains("batch n9\n"))
                << "the lines before the plant are in the log renamed away";
        }
        if (!kept.isEmpty()) {
            EXPECT_EQ(testsupport::readFile(kept), c.kept);
            struct stat st {};
            ASSERT_EQ(::stat(nativePath(kept).constData(), &st), 0);
            EXPECT_NE(st.st_mode & 07777, 0600u) << "the planted file's mode stays";
        }
        EXPECT_TRUE(result.out.contains("off true")) << result.out.constData();
        EXPECT_TRUE(result.err.contains("MERXA-LOG: " + nativePath(logPath) + " not used")) << result.err.constData();
        EXPECT_EQ(result.err.count("MERXA-LOG:"), 1) << result.err.constData();
    }
    ::chmod(nativePath(shared).constData(), 01777);
}

// The same folder open to all, with nothing planted: every line is written.
TEST_F(MerxaLoggerSharedFolderTest, AFolderOpenToAllWithNothingPlantedKeepsTheLog)
{
    ASSERT_EQ(::chmod(nativePath(shared).constData(), 0777), 0);
    const testsupport::ProcessResult result = logToken();
    EXPECT_TRUE(testsupport::readFile(logPath).contains(kToken.toUtf8()));
    EXPECT_FALSE(result.err.contains("MERXA-LOG:")) << result.err.constData();
}

// In the user's own folders links are followed as before: a Documents
// folder that is a link to another folder of the user's keeps the log there.
TEST_F(MerxaLoggerSharedFolderTest, TheUsersOwnLinksInAPrivateFolderKeepWorking)
{
    const QString papers = home + QStringLiteral("/papers");
    const QString linked = home + QStringLiteral("/Documents-link");
    ASSERT_TRUE(QDir().mkpath(papers));
    own(papers, kLoggingUser);
    ASSERT_TRUE(QFile::link(papers, linked));
    own(linked, kLoggingUser, true);
    setDocuments(linked);
    const testsupport::ProcessResult result = logToken();
    EXPECT_TRUE(testsupport::readFile(papers + QStringLiteral("/MERXA-LOG.log")).contains(kToken.toUtf8()));
    EXPECT_FALSE(result.err.contains("MERXA-LOG:")) << result.err.constData();
}

} // namespace

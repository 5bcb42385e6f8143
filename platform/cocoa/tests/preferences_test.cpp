/*
 * Tests of cocoa::Preferences, a per-application store kept as a typed JSON file in a folder
 * chosen by the static setFolder. They cover values round-tripping with their types, removal,
 * files that are damaged or cannot be read, updates made in one step under a file lock, and
 * several processes writing at once. They also cover saves killed midway, and links or files
 * planted by another user in a folder others may write. The fixture points the store at a fresh
 * temporary folder before each test and clears that global setting afterwards, so tests that set
 * their own folder rely on TearDown to undo it. Concurrent and crash cases run the probe program
 * at PREFERENCES_PROBE_PATH as separate processes, and cases that need strace or root skip
 * themselves where these are not available.
 */
#include <gtest/gtest.h>

#include "cocoa/preferences.h"

#include "testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Each test gets its own QTemporaryDir, so stores of one test never see files of another; the
// folder is removed when the fixture is destroyed, after TearDown.
class PreferencesTest : public ::testing::Test {
protected:
    // The folder must exist before any Preferences is made, since the store's file path is derived
    // from the folder set here.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        cocoa::Preferences::setFolder(folder.path());
    }
    // setFolder is process-wide state: resetting it to an empty string keeps the next test, or a
    // test that redirected the store, from leaking its folder into later tests.
    void TearDown() override { cocoa::Preferences::setFolder({}); }

    // strace kills the writers at a chosen call; empty where it cannot run.
    static QString usableStrace()
    {
        // findExecutable searches PATH; an empty result means strace is absent and callers skip.
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        if (strace.isEmpty())
            return {};
        // Tracing a trivial program proves strace may attach here; in sandboxes that forbid ptrace
        // it exits nonzero, and the injecting tests would then fail for reasons unrelated to the
        // store.
        const testsupport::ProcessResult probe = testsupport::runProcess(strace, {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true")});
        return probe.exitCode == 0 ? strace : QString();
    }

    // Created with the fixture, so its path is valid already in SetUp; isValid is false if the
    // temporary folder could not be made.
    QTemporaryDir folder;
};

// Writes one value of each kind through one store and reads them through a second store of the
// same id, which can only get them from the file, so types must be encoded on disk and not kept in
// memory.
TEST_F(PreferencesTest, ValuesComeBackWithTheirTypeFromTheFile)
{
    // Milliseconds and a UTC spec are included so a date that lost sub-second precision or its
    // time spec would compare unequal.
    const QDateTime when = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250), Qt::UTC);
    // The big value is 2^53 + 1, which a double cannot hold exactly, so it survives only if stored
    // as a 64-bit integer; the byte array starts with a zero byte and holds 0xff, which a text
    // encoding would mangle.
    const std::vector<std::pair<QString, QVariant>> values = {
        {QStringLiteral("flag"), true},
        {QStringLiteral("count"), 42},
        {QStringLiteral("big"), QVariant::fromValue(qlonglong(9007199254740993LL))},
        {QStringLiteral("ratio"), 2.5},
        {QStringLiteral("name"), QStringLiteral("Ünïcode \"quoted\"")},
        {QStringLiteral("date"), when},
        {QStringLiteral("bytes"), QByteArray("\0\x01\xff", 3)},
        {QStringLiteral("list"), QVariantList {1, QStringLiteral("two"), false}},
        {QStringLiteral("map"), QVariantMap {{QStringLiteral("k"), 3.0}}},
    };
    // setValue reports success per write; the key is streamed on failure so the failing type is
    // named.
    cocoa::Preferences writer(QStringLiteral("app.one"));
    for (const auto& [key, value] : values)
        ASSERT_TRUE(writer.setValue(key, value)) << key.toStdString();

    // Another store of the same id reads the file, as the next run would.
    const cocoa::Preferences reader(QStringLiteral("app.one"));
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key.toStdString());
        // Both the type id and the value are compared: an int that came back as a double, or a
        // date as a string, would pass an equality test of QVariant in some cases but fail the
        // type check.
        const QVariant back = reader.value(key);
        EXPECT_EQ(back.typeId(), value.typeId());
        EXPECT_EQ(back, value);
    }
    // Nine keys written, nine read: the file carries no extra entries that would show up as keys.
    EXPECT_EQ(reader.keys().size(), int(values.size()));
    // filePath must lie directly inside the configured folder, resolved to absolute paths so a
    // trailing slash or relative form does not matter.
    EXPECT_EQ(QFileInfo(reader.filePath()).absolutePath(), QDir(folder.path()).absolutePath());
}

// Two application ids get separate files, so a key in one is not visible in the other.
TEST_F(PreferencesTest, RemoveContainsAndSeparateApplications)
{
    cocoa::Preferences one(QStringLiteral("app.one"));
    cocoa::Preferences two(QStringLiteral("app.two"));
    ASSERT_TRUE(one.setValue(QStringLiteral("TotalLaunchCount"), 3));
    EXPECT_TRUE(one.contains(QStringLiteral("TotalLaunchCount")));
    EXPECT_FALSE(two.contains(QStringLiteral("TotalLaunchCount")));
    EXPECT_NE(one.filePath(), two.filePath());

    EXPECT_TRUE(one.remove(QStringLiteral("TotalLaunchCount")));
    EXPECT_FALSE(one.contains(QStringLiteral("TotalLaunchCount")));
    // Removing a key that was never set still reports success; only a failed write counts as
    // failure.
    EXPECT_TRUE(one.remove(QStringLiteral("never-set")));
    // Absent keys give the neutral value of each accessor: 0, a null string and false.
    EXPECT_EQ(one.integerValue(QStringLiteral("absent")), 0);
    EXPECT_TRUE(one.stringValue(QStringLiteral("absent")).isNull());
    EXPECT_FALSE(one.boolValue(QStringLiteral("absent")));

    ASSERT_TRUE(one.setValue(QStringLiteral("k"), 1));
    // Storing an invalid QVariant is how the store treats removal, so contains is false
    // afterwards.
    ASSERT_TRUE(one.setValue(QStringLiteral("k"), QVariant()));
    EXPECT_FALSE(one.contains(QStringLiteral("k"))) << "an invalid value removes";
}

// A file that exists but is not valid JSON reads as empty, and the first change moves it aside
// under the .unreadable suffix before writing a new store.
TEST_F(PreferencesTest, AnUnreadableFileIsKeptAsideNotOverwritten)
{
    cocoa::Preferences prefs(QStringLiteral("app.broken"));
    // The bytes are written straight to the store's path, bypassing Preferences, to simulate
    // damage.
    ASSERT_TRUE(testsupport::writeFile(prefs.filePath(), "{ not json"));
    EXPECT_FALSE(prefs.contains(QStringLiteral("x")));
    ASSERT_TRUE(prefs.setValue(QStringLiteral("x"), 1));
    // The damaged bytes are kept exactly, so a user can recover them by hand.
    EXPECT_EQ(testsupport::readFile(prefs.filePath() + QStringLiteral(".unreadable")), "{ not json");
    // The new store holds only the change made after the damage: nothing from the unreadable file
    // is merged in.
    EXPECT_EQ(prefs.value(QStringLiteral("x")), QVariant(1));
}

// While it lives, this thread is held to file permissions even as root (the
// tests may run as root, who reads any file): the capabilities that override
// them are dropped from the thread's effective set, and restored after.
class FilePermissionsHold {
public:
    // capget with the version 3 header fills two data words, the layout for 64 capability bits.
    FilePermissionsHold()
    {
        // If the capabilities cannot be read, nothing is changed and active stays false, which the
        // test asserts on.
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        // A copy is lowered so the saved words stay intact for the destructor.
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        // Both capability numbers are below 32, so their bits are in the first word; clearing them
        // from the effective set alone lets the destructor raise them again, since the permitted
        // set keeps them.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        // For a process that never had these capabilities, clearing unset bits still succeeds, so
        // the hold is active for ordinary users too.
        m_active = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    // Restores only what the constructor changed; a failed capset in the constructor leaves
    // nothing to undo.
    ~FilePermissionsHold()
    {
        if (m_active)
            syscall(SYS_capset, &m_header, m_saved);
    }
    bool active() const { return m_active; }

private:
    // The pid field 0 names the calling thread, so the drop affects no other thread of the test.
    __user_cap_header_struct m_header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] {};
    bool m_active = false;
};

// Two ways the store's path cannot be read; in each, every kind of change must fail and leave the
// file as it was, and nothing is moved aside.
TEST_F(PreferencesTest, AFileThatCannotBeReadIsNeverWrittenOver)
{
    struct Case {
        const char* name;
        // Each function gets the store's path and reports whether the setup worked.
        std::function<bool(const QString& path)> make;   // makes path unreadable
        // Returns the bytes to check, undoing whatever made them unreadable first.
        std::function<QByteArray(const QString& path)> contents;
    };
    const Case cases[] = {
        {"a file without read permission",
         [](const QString& path) {
             // A valid store holding the key kept, then mode set to owner-write only, so opening
             // for reading fails while the file stays intact.
             return testsupport::writeFile(path, "{\"kept\": {\"type\": \"int\", \"value\": 1}}")
                 && QFile::setPermissions(path, QFileDevice::WriteOwner);
         },
         [](const QString& path) {
             // Read permission is given back so the test itself can read the bytes.
             QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
             return testsupport::readFile(path);
         }},
        {"a folder where the file should be",
         [](const QString& path) { return testsupport::writeFile(path + QStringLiteral("/inside"), "kept"); },
         [](const QString& path) { return testsupport::readFile(path + QStringLiteral("/inside")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index of the case, 0 or 1, makes the id, so each case has its own store path.
        cocoa::Preferences prefs(QStringLiteral("app.") + QString::number(&c - cases));
        ASSERT_TRUE(c.make(prefs.filePath()));
        {
            // Dropped capabilities make the permission case meaningful when tests run as root, who
            // otherwise reads a write-only file.
            const FilePermissionsHold hold;
            ASSERT_TRUE(hold.active());
            // setValue, remove and update all read before writing, so each must refuse when
            // reading failed rather than write a store built from nothing.
            EXPECT_FALSE(prefs.setValue(QStringLiteral("x"), 1));
            EXPECT_FALSE(prefs.remove(QStringLiteral("kept")));
            bool called = false;
            // The update function must not be called at all: it would receive an empty map that
            // does not reflect the file.
            EXPECT_FALSE(prefs.update([&](QVariantMap&) { called = true; }));
            EXPECT_FALSE(called) << "no change is made on values that could not be read";
        }
        // Checked after the hold ends, so restoring read permission for the check works as root
        // too.
        EXPECT_TRUE(c.contents(prefs.filePath()).contains("kept"));
        // Unlike a file that reads but is not JSON, a file that cannot be read is not moved aside.
        EXPECT_FALSE(QFileInfo::exists(prefs.filePath() + QStringLiteral(".unreadable")));
    }
}

// Three damaged copies in turn: each is moved aside without overwriting the one before, taking the
// next free numbered suffix.
TEST_F(PreferencesTest, ADamagedCopyNeverReplacesAnEarlierOne)
{
    cocoa::Preferences prefs(QStringLiteral("app.damaged"));
    const QString path = prefs.filePath();
    // Broken JSON, valid JSON of the wrong shape, and plain text are all treated as unreadable.
    const QByteArray damage[] = {"{ first", "[\"second\"]", "third"};
    for (const QByteArray& bytes : damage) {
        ASSERT_TRUE(testsupport::writeFile(path, bytes));
        // Reading moves nothing; the next change does.
        EXPECT_TRUE(prefs.keys().isEmpty());
        EXPECT_EQ(testsupport::readFile(path), bytes);
        // This write moves the damaged bytes aside: the first to .unreadable, the second to
        // .unreadable.1 since that name is taken, the third to .unreadable.2.
        ASSERT_TRUE(prefs.setValue(QStringLiteral("k"), 1));
    }
    EXPECT_EQ(testsupport::readFile(path + QStringLiteral(".unreadable")), "{ first");
    EXPECT_EQ(testsupport::readFile(path + QStringLiteral(".unreadable.1")), "[\"second\"]");
    EXPECT_EQ(testsupport::readFile(path + QStringLiteral(".unreadable.2")), "third");
    // Each write started from an empty store, so only the last k survives, with no keys carried
    // over from the damaged files.
    EXPECT_EQ(prefs.dictionaryRepresentation(), (QVariantMap {{QStringLiteral("k"), 1}}));
}

// Two stores of one id share the file; update reads it, applies the function and writes back under
// the lock.
TEST_F(PreferencesTest, UpdateChangesWhatIsOnDiskInOneStep)
{
    cocoa::Preferences one(QStringLiteral("app.update"));
    cocoa::Preferences other(QStringLiteral("app.update"));
    ASSERT_TRUE(one.setValue(QStringLiteral("a"), 1));
    ASSERT_TRUE(other.setValue(QStringLiteral("b"), 2));
    // The change sees the other store's write: nothing is kept in memory.
    ASSERT_TRUE(one.update([](QVariantMap& values) {
        // QVariantMap orders its keys, so the list is a then b.
        EXPECT_EQ(values.keys(), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
        // With a at 1 and b at 2 this stores a as 3.
        values[QStringLiteral("a")] = values.value(QStringLiteral("a")).toInt() + values.value(QStringLiteral("b")).toInt();
    }));
    // The other store reads the result from disk, so it sees 3 without being told.
    EXPECT_EQ(other.value(QStringLiteral("a")), QVariant(3));

    // A change that changes nothing writes nothing; a change of type alone is written.
    QFile file(one.filePath());
    // setFileTime needs an open file, so it is opened for reading and writing without changing its
    // bytes.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The year 2001 marks the file: if any later call rewrote it, the modification time would move
    // to now.
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC), QFileDevice::FileModificationTime));
    file.close();
    // An update that changes nothing must not rewrite the file.
    ASSERT_TRUE(one.update([](QVariantMap&) {}));
    // a already holds the int 3 after the update above, so this set changes nothing either.
    ASSERT_TRUE(one.setValue(QStringLiteral("a"), 3));
    // Still 2001, so neither call above wrote.
    EXPECT_EQ(QFileInfo(one.filePath()).lastModified().toUTC().date().year(), 2001);
    // 3.0 equals 3 as a number but is a double, and the test expects that difference alone to be
    // written.
    ASSERT_TRUE(one.setValue(QStringLiteral("a"), 3.0));
    // The other store sees the new type, proving the double reached disk.
    EXPECT_EQ(other.value(QStringLiteral("a")).typeId(), QMetaType::Double);
}

// Several processes write one store at once, as the host, a second instance
// and a helper may.
TEST_F(PreferencesTest, WritersInSeveralProcessesLoseNothing)
{
    // mode is passed to the probe as is; processes is how many probes run at once, each is how
    // many changes each makes.
    struct Run {
        const char* mode;
        int processes;
        int each;
    };
    // keys: two processes of 201 changes each must leave 402 distinct keys; count: four processes
    // adding 1 fifty times must reach 200, which fails if any read-modify-write overlapped
    // another.
    for (const Run& run : {Run {"keys", 2, 201}, Run {"count", 4, 50}}) {
        SCOPED_TRACE(run.mode);
        // A separate id per run keeps the second run from starting on the first run's file.
        const QString id = QStringLiteral("app.shared.") + QLatin1String(run.mode);
        std::vector<std::unique_ptr<QProcess>> children;
        for (int i = 0; i < run.processes; ++i) {
            auto child = std::make_unique<QProcess>();
            // The probe's standard error reaches the test output, so its failures are visible.
            child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            // In keys mode each process gets its own prefix, p0- or p1-, so keys never collide; in
            // count mode all processes share one key.
            const QString name = QLatin1String(run.mode) == QLatin1String("keys")
                ? QStringLiteral("p%1-").arg(i) : QStringLiteral("TotalLaunchCount");
            // The arguments follow the probe's order: folder, application id, mode, name, count.
            child->start(QStringLiteral(PREFERENCES_PROBE_PATH),
                         {folder.path(), id, QLatin1String(run.mode), name, QString::number(run.each)});
            children.push_back(std::move(child));
        }
        for (auto& child : children) {
            // A minute per writer, so a stuck lock ends the test instead of hanging it.
            ASSERT_TRUE(child->waitForFinished(60000)) << "a writer did not finish";
            EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
            // The probe exits 1 if any of its changes returned false.
            EXPECT_EQ(child->exitCode(), 0) << "a change reported failure";
        }
        // A fresh store reads the final file after all writers have exited.
        const cocoa::Preferences prefs(id);
        if (QLatin1String(run.mode) == QLatin1String("keys"))
            EXPECT_EQ(prefs.keys().size(), run.processes * run.each);
        else
            EXPECT_EQ(prefs.integerValue(QStringLiteral("TotalLaunchCount")), run.processes * run.each);
    }
}

// An id containing path separators and .. still names a file directly in the folder, not outside
// it.
TEST_F(PreferencesTest, ApplicationIdNamesAFileInsideTheFolder)
{
    cocoa::Preferences prefs(QStringLiteral("../escape/app"));
    EXPECT_EQ(QFileInfo(prefs.filePath()).absolutePath(), QDir(folder.path()).absolutePath());

    // The id given here is what a default-constructed store uses; it is global, so it is cleared
    // again at the end.
    cocoa::Preferences::setCurrentApplicationId(QStringLiteral("chosen.id"));
    EXPECT_EQ(cocoa::Preferences().applicationId(), QStringLiteral("chosen.id"));
    cocoa::Preferences::setCurrentApplicationId({});
}

// A write whose folder cannot be created must report false instead of appearing to succeed.
TEST_F(PreferencesTest, AFailedWriteReportsFalse)
{
    // A file where the folder should be: nothing can be written below it.
    ASSERT_TRUE(testsupport::writeFile(folder.filePath(QStringLiteral("blocked")), "x"));
    // The folder path is a regular file, so neither a folder nor a store can be made below it.
    cocoa::Preferences::setFolder(folder.filePath(QStringLiteral("blocked")));
    EXPECT_FALSE(cocoa::Preferences(QStringLiteral("app")).setValue(QStringLiteral("k"), 1));
}

// Another process's change holds the file lock: a change here waits for it,
// a read meanwhile does not, and both changes are on disk afterwards.
TEST_F(PreferencesTest, AReadDoesNotWaitForAnotherProcesssChange)
{
    using namespace std::chrono_literals;
    // The store is written first so the read below has a value to find while the other process
    // holds the lock.
    const QString id = QStringLiteral("app.held");
    cocoa::Preferences prefs(id);
    ASSERT_TRUE(prefs.setValue(QStringLiteral("before"), 1));
    QProcess holder;
    // The probe holds the lock inside its update for 3000 ms after printing locked.
    holder.start(QStringLiteral(PREFERENCES_PROBE_PATH),
                 {folder.path(), id, QStringLiteral("hold"), QStringLiteral("held"), QStringLiteral("3000")});
    // Waits for the probe's line instead of a fixed delay, so the lock is surely held before the
    // writer thread starts.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_EQ(holder.readLine().trimmed(), QByteArray("locked"));

    std::atomic<bool> written {false};
    bool writeOk = false;
    // The change runs on its own thread because it is expected to block until the probe releases
    // the lock.
    std::thread writer([&] {
        writeOk = prefs.setValue(QStringLiteral("mine"), 2);
        written = true;
    });
    // About 300 ms into the probe's 3000 ms hold, the writer has started and is waiting.
    std::this_thread::sleep_for(300ms);   // the writer waits for the file lock by now
    const auto start = std::chrono::steady_clock::now();
    // A fresh store reads without taking the lock; if it waited for the hold it would take close
    // to 2.7 s and fail the 2 s bound below.
    const QVariant read = cocoa::Preferences(id).value(QStringLiteral("before"));
    const auto took = std::chrono::steady_clock::now() - start;
    // Still false at roughly 300 ms plus the read's time, well inside the hold, so the change did
    // wait.
    EXPECT_FALSE(written) << "the change waits for the other process";
    // Joined before checking writeOk, which the thread sets without synchronization.
    writer.join();
    ASSERT_TRUE(holder.waitForFinished(10000));

    EXPECT_LT(took, 2s) << "the read waited " << std::chrono::duration<double>(took).count() << " s";
    EXPECT_EQ(read, QVariant(1));
    EXPECT_EQ(holder.exitCode(), 0);
    EXPECT_TRUE(writeOk);
    // before came from here, held from the probe, and mine was written after the probe let go; all
    // three on disk shows neither change overwrote the other.
    EXPECT_EQ(prefs.dictionaryRepresentation(),
              (QVariantMap {{QStringLiteral("before"), 1}, {QStringLiteral("held"), true}, {QStringLiteral("mine"), 2}}));
}

// Whatever a user keeps beside the store stays, whatever its name: a
// backup, a copy, a name of the form a save's temporary takes for an
// instant, a folder, a link.
TEST_F(PreferencesTest, ASaveLeavesTheUsersFilesBesideTheStore)
{
    cocoa::Preferences prefs(QStringLiteral("app.tmp"));
    const QString path = prefs.filePath();
    ASSERT_TRUE(prefs.setValue(QStringLiteral("k"), 1));
    // Names beside the store that a save must not touch: six-character suffixes shaped like a
    // temporary, near misses of seven or five characters, a dash, a dot, no leading dot or a
    // non-ASCII letter, and a file named .unreadable.
    const QStringList kept = {QStringLiteral(".backup"), QStringLiteral(".before"), QStringLiteral(".copy01"),
                              QStringLiteral(".AbCdEf"), QStringLiteral(".x1Y2z3"), QStringLiteral(".unreadable"),
                              QStringLiteral(".ABCDEFG"), QStringLiteral(".ABCDE"), QStringLiteral(".AB-DEF"),
                              QStringLiteral(".AB.DEF"), QStringLiteral("ABCDEF"), QStringLiteral(".ab\u00E9cde")};
    // Each file holds its own suffix as bytes, so a mixed-up or rewritten file is caught by
    // comparing.
    for (const QString& suffix : kept)
        ASSERT_TRUE(testsupport::writeFile(path + suffix, suffix.toUtf8()));
    // A temporary-looking name of another application's store must survive this store's saves too.
    const QString other = folder.filePath(QStringLiteral("app.other.preferences.json.AbCdEf"));
    const QString outside = folder.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(testsupport::writeFile(other, "{"));
    ASSERT_TRUE(testsupport::writeFile(outside, "{"));
    // A folder and a link with temporary-looking suffixes, which a cleanup by name could remove or
    // follow.
    ASSERT_TRUE(QDir().mkpath(path + QStringLiteral(".FOLDER")));
    // The link leads outside the store's names, so writing through it would change outside.
    ASSERT_TRUE(QFile::link(outside, path + QStringLiteral(".LINKED")));

    // A set and a remove are two saves, each of which renames a new file into place.
    ASSERT_TRUE(prefs.setValue(QStringLiteral("k"), 2));
    ASSERT_TRUE(prefs.remove(QStringLiteral("k")));
    for (const QString& suffix : kept)
        EXPECT_EQ(testsupport::readFile(path + suffix), suffix.toUtf8()) << qPrintable(suffix);
    EXPECT_TRUE(QFileInfo::exists(other));
    EXPECT_EQ(testsupport::readFile(outside), "{");
    EXPECT_TRUE(QFileInfo(path + QStringLiteral(".FOLDER")).isDir());
    EXPECT_TRUE(QFileInfo(path + QStringLiteral(".LINKED")).isSymLink());
    // The lock file stays after saves; only the store itself is replaced.
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".lock")));
    EXPECT_TRUE(prefs.keys().isEmpty());
}

// Writers killed in the middle of a save (SIGKILL at the rename that would
// have replaced the file) replace nothing, and the next save is whole. What
// they leave under a temporary's name stays: it cannot be told from a copy
// the user made.
TEST_F(PreferencesTest, WritersKilledAtTheRenameReplaceNothing)
{
    // Needs strace to kill the probe at a precise system call.
    const QString strace = usableStrace();
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed, or cannot trace here";

    const QString id = QStringLiteral("app.killed");
    cocoa::Preferences prefs(id);
    ASSERT_TRUE(prefs.setValue(QStringLiteral("kept"), 1));   // a file there: a save renames over it
    const QString path = prefs.filePath();
    // All three rename calls are traced, since the C library may use any of them.
    const QString renames = QStringLiteral("rename,renameat,renameat2");
    constexpr int kKilled = 3;
    for (int i = 0; i < kKilled; ++i) {
        // -f follows the probe if it forks, -qq and -o /dev/null keep strace's own output out, and
        // inject sends SIGKILL when the probe reaches its first rename, so its save dies between
        // writing the new file and giving it the store's name.
        const testsupport::ProcessResult killed = testsupport::runProcess(
            strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                     QStringLiteral("-e"), QStringLiteral("trace=") + renames, QStringLiteral("-e"),
                     QStringLiteral("inject=") + renames + QStringLiteral(":signal=KILL"),
                     QStringLiteral(PREFERENCES_PROBE_PATH), folder.path(), id, QStringLiteral("keys"),
                     QStringLiteral("lost%1-").arg(i), QStringLiteral("1")});
        // started and not timed out means the probe really ran to the kill; the nonzero exit
        // confirms it was killed.
        ASSERT_TRUE(killed.started && !killed.timedOut);
        EXPECT_NE(killed.exitCode, 0) << "the writer was killed";
    }
    const QFileInfo store(path);
    // Six question marks match a suffix of exactly six characters, the shape of the temporaries
    // each killed save left.
    const QStringList left = QDir(store.absolutePath()).entryList({store.fileName() + QStringLiteral(".??????")}, QDir::Files);
    // One leftover per killed save: three kills leave three files, and the names are shown on
    // failure.
    ASSERT_EQ(left.size(), kKilled) << qPrintable(left.join(QLatin1Char(' ')));
    // The store still holds only kept; none of the lost keys reached it.
    EXPECT_EQ(prefs.keys(), QStringList {QStringLiteral("kept")}) << "the killed saves replaced nothing";

    ASSERT_TRUE(prefs.setValue(QStringLiteral("after"), 2));
    // The next save leaves the earlier leftovers in place, as the comment above the test requires.
    EXPECT_EQ(QDir(store.absolutePath()).entryList({store.fileName() + QStringLiteral(".??????")}, QDir::Files), left);
    // The following save is whole: it holds the old key and the new one.
    EXPECT_EQ(prefs.dictionaryRepresentation(), (QVariantMap {{QStringLiteral("after"), 2}, {QStringLiteral("kept"), 1}}));
}

// In a folder others may write, the new store is written and synced before
// it gets a name: writers killed then leave nothing beside the store, however
// often it happens, and replace nothing.
TEST_F(PreferencesTest, WritersKilledWhileWritingInASharedFolderLeaveNothing)
{
    const QString strace = usableStrace();
    if (strace.isEmpty())
        GTEST_SKIP() << "strace is not installed, or cannot trace here";

    // A subfolder made writable by all with mode 0777 and no sticky bit, so the store takes its
    // path for shared folders.
    const QString shared = folder.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    cocoa::Preferences::setFolder(shared);
    const QString id = QStringLiteral("app.killed");
    cocoa::Preferences prefs(id);
    ASSERT_TRUE(prefs.setValue(QStringLiteral("kept"), 1));
    const auto entries = [&] { return QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(QLatin1Char(' ')).toStdString(); };
    const std::string before = entries();
    // Before any kill the folder holds just the store and its lock, so any leftover shows up as a
    // changed list.
    ASSERT_EQ(before, "app.killed.preferences.json app.killed.preferences.json.lock");
    for (int i = 0; i < 3; ++i) {
        // The kill now comes at fsync or fdatasync, while the new content is written but has no
        // name yet.
        const testsupport::ProcessResult killed = testsupport::runProcess(
            strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                     QStringLiteral("-e"), QStringLiteral("trace=fsync,fdatasync"), QStringLiteral("-e"),
                     QStringLiteral("inject=fsync,fdatasync:signal=KILL"), QStringLiteral(PREFERENCES_PROBE_PATH), shared, id,
                     QStringLiteral("keys"), QStringLiteral("lost%1-").arg(i), QStringLiteral("1")});
        ASSERT_TRUE(killed.started && !killed.timedOut);
        EXPECT_NE(killed.exitCode, 0) << "the writer was killed";
    }
    // Three kills, and the folder is exactly as before: nothing under a temporary name.
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(prefs.keys(), QStringList {QStringLiteral("kept")}) << "the killed saves replaced nothing";
    // A normal save afterwards also leaves nothing beside the store and its lock.
    ASSERT_TRUE(prefs.setValue(QStringLiteral("after"), 2));
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(prefs.dictionaryRepresentation(), (QVariantMap {{QStringLiteral("after"), 2}, {QStringLiteral("kept"), 1}}));

    // Where a file without a name cannot be given one (no /proc, and a
    // kernel that asks privileges of linkat's AT_EMPTY_PATH), the store is
    // still written, through a file named from the start.
    const testsupport::ProcessResult unnamed = testsupport::runProcess(
        strace, {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                 QStringLiteral("-e"), QStringLiteral("trace=linkat"), QStringLiteral("-e"), QStringLiteral("inject=linkat:error=ENOENT"),
                 QStringLiteral(PREFERENCES_PROBE_PATH), shared, id, QStringLiteral("keys"), QStringLiteral("named-"), QStringLiteral("1")});
    ASSERT_TRUE(unnamed.started && !unnamed.timedOut);
    // The probe must still succeed; its standard error is shown if not.
    EXPECT_EQ(unnamed.exitCode, 0) << unnamed.err.constData();
    // The probe in keys mode with count 1 stores named-0 with the value 0.
    EXPECT_EQ(prefs.value(QStringLiteral("named-0")), QVariant(0));
    // The fallback also cleans up after itself in the shared folder.
    EXPECT_EQ(entries(), before);
}

// The store in a folder that every user may write to (sticky, 1777): what
// another user put there in place of the store or its lock is neither
// followed nor used; the change is refused and what the links lead to stays
// as it was. The same change with nothing planted goes through.
QStringList& warnings()
{
    static QStringList list;
    return list;
}

// A handler for qInstallMessageHandler; other message types are dropped while it is installed.
void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg)
        warnings().append(message);
}

// Run for sticky, plain and group-writable shared folders, four planted things each, twelve runs
// in all; every change must fail with a logged warning and touch nothing.
TEST_F(PreferencesTest, WhatAnotherUserPlantsInASharedFolderIsNotUsed)
{
    // Any uid other than root's, used as the owner of planted files; lchown needs root.
    constexpr uid_t kOtherUser = 65534;
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving files to another user needs root";
    const QString shared = folder.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    cocoa::Preferences::setFolder(shared);
    const QString id = QStringLiteral("app.shared");
    // The path is taken from a store of the id, so it is the one each case's store will use.
    const QString path = cocoa::Preferences(id).filePath();
    const QString mine = folder.filePath(QStringLiteral("mine.txt"));
    const QString notThere = folder.filePath(QStringLiteral("made-by-the-lock"));
    // lchown changes the link itself, not its target, so a planted link belongs to the other user
    // while its target stays the test's.
    const auto giveAway = [](const QString& file) {
        return ::lchown(QFile::encodeName(file).constData(), kOtherUser, kOtherUser) == 0;
    };
    // Content a planted store might hold; the test checks it is neither read nor changed.
    const QByteArray planted = R"({"k": {"type": "string", "value": "planted"}})";

    struct Case {
        const char* name;
        std::function<bool()> plant;
        QString untouched;        // a file that must keep its bytes
        QByteArray bytes;
    };
    // Four plants: a link at the store to a file of the user's, a dangling link at the lock, a
    // world-writable store owned by another user, and a lock owned by another user.
    const Case cases[] = {
        {"a link at the store to a file of mine",
         [&] { return QFile::link(mine, path) && giveAway(path); }, mine, "mine"},
        {"a link at the lock to a file that does not exist",
         [&] { return QFile::link(notThere, path + QStringLiteral(".lock")) && giveAway(path + QStringLiteral(".lock")); },
         {}, {}},
        {"a store anyone may write, of another user",
         [&] {
             return testsupport::writeFile(path, planted) && ::chmod(QFile::encodeName(path).constData(), 0666) == 0
                 && giveAway(path);
         },
         path, planted},
        {"a lock of another user",
         [&] { return testsupport::writeFile(path + QStringLiteral(".lock"), {}) && giveAway(path + QStringLiteral(".lock")); },
         {}, {}},
    };
    // Sticky or not: without the sticky bit others may also rename and
    // remove the user's files there.
    for (const mode_t mode : {mode_t(01777), mode_t(0777), mode_t(0775)})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(QString::number(mode, 8).toStdString());
        // The folder's mode is set per run, since only the folder's mode differs between the three
        // passes.
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), mode), 0);
        // The previous run's store, lock and planted entries are removed so each case starts from
        // an empty folder.
        for (const QString& name : QDir(shared).entryList(QDir::Files | QDir::Hidden | QDir::System))
            ASSERT_TRUE(QFile::remove(QDir(shared).filePath(name)));
        QFile::remove(notThere);
        // The user's own file, rewritten each run so a change from an earlier run cannot carry
        // over.
        ASSERT_TRUE(testsupport::writeFile(mine, "mine"));
        ASSERT_TRUE(c.plant());

        // A fresh store per run, so nothing read in an earlier run is reused.
        cocoa::Preferences prefs(id);
        warnings().clear();
        // The handler is installed only around the change, and the previous one is put back before
        // any assertion prints.
        const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
        EXPECT_FALSE(prefs.setValue(QStringLiteral("k"), QStringLiteral("mine")));
        qInstallMessageHandler(previous);
        // The refusal must be logged with the text " not used: ", so a user can see why the change
        // failed.
        EXPECT_TRUE(warnings().join(QLatin1Char('\n')).contains(QLatin1String(" not used: "))) << qPrintable(warnings().join(QLatin1Char('\n')));
        // Reading also refuses the planted store: in the third case planted would otherwise come
        // back as k.
        EXPECT_FALSE(prefs.value(QStringLiteral("k")).isValid()) << "nothing is read from another user's store";
        EXPECT_EQ(testsupport::readFile(mine), "mine");
        // The lock's dangling link must not have been followed to create its target.
        EXPECT_FALSE(QFileInfo::exists(notThere));
        if (!c.untouched.isEmpty()) {
            EXPECT_EQ(testsupport::readFile(c.untouched), c.bytes);
        }
    }

    // With nothing planted, the same change in the same folder goes through and leaves a plain
    // file, not a link.
    for (const QString& name : QDir(shared).entryList(QDir::Files | QDir::Hidden | QDir::System))
        ASSERT_TRUE(QFile::remove(QDir(shared).filePath(name)));
    cocoa::Preferences prefs(id);
    ASSERT_TRUE(prefs.setValue(QStringLiteral("k"), QStringLiteral("mine")));
    EXPECT_EQ(prefs.value(QStringLiteral("k")), QVariant(QStringLiteral("mine")));
    EXPECT_FALSE(QFileInfo(path).isSymLink());
}

// In the user's own folder the user's own links are followed as before: the
// store and its lock may be links to files elsewhere, and stay links.
TEST_F(PreferencesTest, TheUsersOwnLinksInAPrivateFolderKeepWorking)
{
    // A folder outside the store's own names, holding the real store and lock the user's links
    // lead to.
    const QString elsewhere = folder.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    cocoa::Preferences prefs(QStringLiteral("app.linked"));
    const QString path = prefs.filePath();
    const QString target = elsewhere + QStringLiteral("/kept.json");
    ASSERT_TRUE(testsupport::writeFile(target, R"({"before": {"type": "int", "value": 1}})"));
    ASSERT_TRUE(QFile::link(target, path));
    // The lock's target does not exist yet; following the link creates it there.
    ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/kept.lock"), path + QStringLiteral(".lock")));

    // Reading goes through the link to the target's content.
    EXPECT_EQ(prefs.value(QStringLiteral("before")), QVariant(1));
    ASSERT_TRUE(prefs.setValue(QStringLiteral("after"), 2));
    // The save writes through the link instead of replacing it with a file.
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_TRUE(QFileInfo(path + QStringLiteral(".lock")).isSymLink());
    // The lock was created at the link's target, not in place of the link.
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/kept.lock")));
    EXPECT_TRUE(testsupport::readFile(target).contains("after"));
    EXPECT_EQ(prefs.dictionaryRepresentation(), (QVariantMap {{QStringLiteral("after"), 2}, {QStringLiteral("before"), 1}}));
}

// The user's own link in the user's own folder may lead into a folder others
// may write: there, what another user put in place of the link's target is
// not followed, so it cannot send the write (or the lock's creation) to
// another of the user's files. The user's own file there is still used.
TEST_F(PreferencesTest, TheUsersLinkIntoASharedFolderFollowsNoOtherUsersLink)
{
    // The same uid other than root's as the test above, owning the planted links.
    constexpr uid_t kOtherUser = 65534;
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    const QString shared = folder.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    // Mode 0777 without sticky bit: any user could have replaced the link's target.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    cocoa::Preferences prefs(QStringLiteral("app.through"));
    const QString path = prefs.filePath();
    const QString target = shared + QStringLiteral("/store.json");
    const QString precious = folder.filePath(QStringLiteral("precious.json"));
    const QString notThere = folder.filePath(QStringLiteral("made-by-the-lock"));
    const QByteArray preciousBytes = R"({"planted": {"type": "int", "value": 1}})";
    // Makes a link at at leading to to, then gives the link itself to the other user with lchown.
    const auto plant = [&](const QString& to, const QString& at) {
        return QFile::link(to, at) && ::lchown(QFile::encodeName(at).constData(), kOtherUser, kOtherUser) == 0;
    };

    struct Case {
        const char* name;
        bool linkedLock;     // the lock too is the user's link into the shared folder
        bool planted;        // another user's link at the store's target
    };
    // Two planted cases must be refused; two where the user's own link leads to the user's own
    // file there must succeed, one by an absolute and one by a relative link.
    const Case cases[] = {
        {"another user's link at the target", false, true},
        {"another user's link at the target of the lock", true, true},
        {"the user's own file there", true, false},
        {"the user's own file there, by a relative link", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the shared folder and the user's store and lock between cases so each case builds
        // its links from nothing.
        for (const QString& name : QDir(shared).entryList(QDir::Files | QDir::Hidden | QDir::System))
            ASSERT_TRUE(QFile::remove(QDir(shared).filePath(name)));
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".lock"));
        QFile::remove(notThere);
        ASSERT_TRUE(testsupport::writeFile(precious, preciousBytes));
        // The relative case is chosen by its name, so the name must keep the word relative.
        const bool relative = std::string_view(c.name).find("relative") != std::string_view::npos;
        // A relative link resolves from the link's folder, so shared/store.json reaches the same
        // target as the absolute path.
        ASSERT_TRUE(QFile::link(relative ? QStringLiteral("shared/store.json") : target, path));
        if (c.linkedLock) {
            ASSERT_TRUE(QFile::link(target + QStringLiteral(".lock"), path + QStringLiteral(".lock")));
            if (c.planted) {
                // In the planted lock case the lock's target in the shared folder is another
                // user's link to a file that must not be created.
                ASSERT_TRUE(plant(notThere, target + QStringLiteral(".lock")));
            }
        }
        if (c.planted) {
            // The store's target becomes another user's link to the precious file, which must not
            // be overwritten or read.
            ASSERT_TRUE(plant(precious, target));
        }

        warnings().clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
        const bool written = prefs.setValue(QStringLiteral("k"), 2);
        // Read while the handler is still installed, so warnings from the read are recorded too.
        const QVariant planted = prefs.value(QStringLiteral("planted"));
        qInstallMessageHandler(previous);
        // In every case the precious file keeps its bytes and the lock's creation was not sent to
        // notThere.
        EXPECT_EQ(testsupport::readFile(precious), preciousBytes);
        EXPECT_FALSE(QFileInfo::exists(notThere));
        if (c.planted) {
            EXPECT_FALSE(written);
            EXPECT_FALSE(planted.isValid()) << "nothing is read through another user's link";
            EXPECT_TRUE(warnings().join(QLatin1Char('\n')).contains(QLatin1String(" not used: ")))
                << qPrintable(warnings().join(QLatin1Char('\n')));
        } else {
            // Without planted links the save succeeds, keeps the user's link and writes through it
            // into the shared folder.
            EXPECT_TRUE(written);
            EXPECT_TRUE(QFileInfo(path).isSymLink());
            EXPECT_TRUE(testsupport::readFile(target).contains("\"k\"")) << "written through the user's link";
            EXPECT_EQ(prefs.value(QStringLiteral("k")), QVariant(2));
        }
    }
}

} // namespace

// A real second user keeps preferences in a folder anyone may write, without
// the sticky bit, where a third user planted links: nothing is written where
// those lead, while the user's own link there is still written through.
TEST(PreferencesOfAnotherUser, PlantedLinksInAFolderWithoutTheStickyBitAreNotFollowed)
{
    // The same check with real users: the writer runs as its own uid, so the store's ownership
    // checks see a user other than root.
    constexpr uid_t kUser = 65534;        // nobody: runs the writer
    constexpr uid_t kPlanter = 65533;     // owns what is planted
    if (::geteuid() != 0)
        GTEST_SKIP() << "planting another user's links and switching user need root";
    // setpriv changes the real and effective ids of the probe it starts.
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        GTEST_SKIP() << "setpriv (util-linux) is not installed";
    QTemporaryDir top;
    ASSERT_TRUE(top.isValid());
    // The temporary folder is opened for traversal so the other uid can reach the probe's folders
    // below it.
    ASSERT_EQ(::chmod(QFile::encodeName(top.path()).constData(), 0755), 0);
    // Runs the probe as kUser with no supplementary groups, in the system environment, with two
    // minutes to finish.
    const auto asUser = [&](const QStringList& args) {
        return testsupport::runProcess(setpriv,
                                       QStringList {QStringLiteral("--reuid=%1").arg(kUser), QStringLiteral("--regid=%1").arg(kUser),
                                                    QStringLiteral("--clear-groups"), QStringLiteral(PREFERENCES_PROBE_PATH)}
                                           + args,
                                       QProcessEnvironment::systemEnvironment(), 120000);
    };
    // Without arguments the probe only loads its libraries and exits 2.
    const testsupport::ProcessResult reach = asUser({});
    // The probe exits 2 when given no arguments, so any other result means kUser could not start
    // it, and the test skips instead of failing.
    if (!reach.started || reach.exitCode != 2)
        GTEST_SKIP() << "uid " << kUser << " cannot run the probe from this build tree: " << reach.err.constData();

    const QString shared = top.filePath(QStringLiteral("shared"));
    // The own folder is given to kUser below, so links placed there count as the user's own.
    const QString own = top.filePath(QStringLiteral("own"));   // the user's private folder
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(QDir().mkpath(own));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    ASSERT_EQ(::chown(QFile::encodeName(own).constData(), kUser, kUser), 0);
    // The store the probe makes for the id app in the shared folder.
    const QString store = shared + QStringLiteral("/app.preferences.json");
    const QString precious = own + QStringLiteral("/precious.json");
    const QString notThere = own + QStringLiteral("/made-by-the-lock");
    const QString linkedStore = own + QStringLiteral("/linked.json");
    // lchown gives the link itself to owner, so the same helper plants either the planter's links
    // or the user's own.
    const auto plantLink = [](const QString& target, const QString& at, uid_t owner) {
        return QFile::link(target, at) && ::lchown(QFile::encodeName(at).constData(), owner, owner) == 0;
    };

    struct Case {
        const char* name;
        std::function<bool()> plant;
        bool written;
    };
    // Planted links must stop the write; the user's own link, a group-readable store of the user's
    // and an empty folder must all be written.
    const Case cases[] = {
        {"another user's link at the store to another file of the user's", [&] { return plantLink(precious, store, kPlanter); }, false},
        {"another user's link at the lock to where nothing is", [&] { return plantLink(notThere, store + QStringLiteral(".lock"), kPlanter); }, false},
        {"the user's own link at the store", [&] { return plantLink(linkedStore, store, kUser); }, true},
        {"the user's own store, readable by the group",
         [&] {
             // A store of the user's with mode 0640, which must survive the save unchanged.
             return testsupport::writeFile(store, "{}") && ::chown(QFile::encodeName(store).constData(), kUser, kUser) == 0
                 && ::chmod(QFile::encodeName(store).constData(), 0640) == 0;
         },
         true},
        {"nothing", [] { return true; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case planted or wrote in the shared folder.
        for (const QString& name : QDir(shared).entryList(QDir::Files | QDir::Hidden | QDir::System))
            ASSERT_TRUE(QFile::remove(QDir(shared).filePath(name)));
        QFile::remove(notThere);
        QFile::remove(linkedStore);
        ASSERT_TRUE(testsupport::writeFile(precious, R"({"kept": {"type": "int", "value": 1}})"));
        // precious belongs to kUser, so only the planted link could send a write there, not a lack
        // of permission.
        ASSERT_EQ(::chown(QFile::encodeName(precious).constData(), kUser, kUser), 0);
        ASSERT_TRUE(c.plant());

        // keys mode with name k and count 2 writes k0 and k1.
        const testsupport::ProcessResult run = asUser({shared, QStringLiteral("app"), QStringLiteral("keys"), QStringLiteral("k"), QStringLiteral("2")});
        ASSERT_TRUE(run.started);
        ASSERT_FALSE(run.timedOut);
        // The probe exits 1 when a change was refused, 0 when both went through.
        EXPECT_EQ(run.exitCode, c.written ? 0 : 1) << run.err.constData();
        EXPECT_EQ(testsupport::readFile(precious), R"({"kept": {"type": "int", "value": 1}})");
        EXPECT_FALSE(QFileInfo::exists(notThere));
        if (!c.written) {
            // Refused runs must log the reason, and there is nothing else to check.
            EXPECT_TRUE(run.err.contains(" not used: ")) << run.err.constData();
            continue;
        }
        const QFileInfo written(store);
        // When the store is the user's link, the content is in the link's target, which the save
        // must have kept as a link.
        const QString file = written.isSymLink() ? linkedStore : store;
        EXPECT_EQ(written.isSymLink(), file == linkedStore);
        // The file written is owned by the writer, not left to root or the planter.
        EXPECT_EQ(QFileInfo(file).ownerId(), kUser);
        const QByteArray bytes = testsupport::readFile(file);
        // Both keys present shows each of the two changes reached the file.
        EXPECT_TRUE(bytes.contains("\"k0\"") && bytes.contains("\"k1\"")) << bytes.constData();
        if (std::string_view(c.name).find("group") != std::string_view::npos) {
            struct stat st {};
            ASSERT_EQ(::stat(QFile::encodeName(store).constData(), &st), 0);
            // The mode bits, including set-id and sticky bits, must still be 0640 after the save
            // replaced the content.
            EXPECT_EQ(st.st_mode & 07777, 0640u) << "the store keeps its mode";
        }
        // Nothing left beside the store and its lock.
        EXPECT_EQ(QDir(shared).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  (QStringList {QStringLiteral("app.preferences.json"), QStringLiteral("app.preferences.json.lock")}));
    }

    // The store in the user's own folder is the user's link to a file in the
    // shared folder, in whose place the other user put a link to another of
    // the user's files: nothing is written there.
    for (const QString& name : QDir(shared).entryList(QDir::Files | QDir::Hidden | QDir::System))
        ASSERT_TRUE(QFile::remove(QDir(shared).filePath(name)));
    // precious is rewritten and given back to kUser, since the loop may have left it otherwise.
    ASSERT_TRUE(testsupport::writeFile(precious, R"({"kept": {"type": "int", "value": 1}})"));
    ASSERT_EQ(::chown(QFile::encodeName(precious).constData(), kUser, kUser), 0);
    // The user's own store in the own folder is the user's link to the store path in the shared
    // folder.
    ASSERT_TRUE(plantLink(store, own + QStringLiteral("/app.preferences.json"), kUser));
    // At that target the planter puts a link to precious, two links away from the user's store.
    ASSERT_TRUE(plantLink(precious, store, kPlanter));
    const testsupport::ProcessResult through = asUser({own, QStringLiteral("app"), QStringLiteral("keys"), QStringLiteral("k"), QStringLiteral("2")});
    ASSERT_TRUE(through.started);
    ASSERT_FALSE(through.timedOut);
    // The write is refused even though the first link is the user's own, since the second belongs
    // to another user in a folder others may write.
    EXPECT_EQ(through.exitCode, 1) << through.err.constData();
    EXPECT_TRUE(through.err.contains(" not used: ")) << through.err.constData();
    EXPECT_EQ(testsupport::readFile(precious), R"({"kept": {"type": "int", "value": 1}})");
}

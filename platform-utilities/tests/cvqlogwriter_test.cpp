#include <gtest/gtest.h>

#include <kvplatformutilities/cvqlogsettings.h>
#include <kvplatformutilities/cvqlogtypes.h>
#include <kvplatformutilities/cvqlogwriter.h>

#include "testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

const QByteArray kAllCategories =
    "<LogSettings><ls:Enable>true</ls:Enable><ls:Level>LogDebug</ls:Level>"
    "<ls:IncludeCategory>*</ls:IncludeCategory></LogSettings>";

// Captures what is written to the standard error stream while it lives.
class StderrCapture {
public:
    explicit StderrCapture(const QString& file)
        : m_file(file)
    {
        std::fflush(stderr);
        m_saved = ::dup(2);
        const int fd = ::open(file.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    QByteArray finish()
    {
        std::fflush(stderr);
        if (m_saved >= 0) {
            ::dup2(m_saved, 2);
            ::close(m_saved);
            m_saved = -1;
        }
        return testsupport::readFile(m_file);
    }
    ~StderrCapture() { finish(); }

private:
    QString m_file;
    int m_saved = -1;
};

class LogWriterTest : public ::testing::Test {
protected:
    void init(const QByteArray& settings, const QString& folder = {})
    {
        const QString settingsPath = m_dir.filePath("settings.xml");
        ASSERT_TRUE(testsupport::writeFile(settingsPath, settings));
        m_folder = folder.isEmpty() ? m_dir.filePath("logs/") : folder;
        CvqLogWriter::Init(CString(settingsPath), CString(m_folder));
    }
    void TearDown() override
    {
        CvqLogWriter::Uninitialize();
        CvqLogWriter::m_maxFileLength = 20000000;
    }
    QString logFile() const { return QDir(m_folder).filePath("messages.xml"); }
    QList<QByteArray> lines() const
    {
        QList<QByteArray> result = testsupport::readFile(logFile()).split('\n');
        if (!result.isEmpty() && result.last().isEmpty())
            result.removeLast();
        return result;
    }

    QTemporaryDir m_dir;
    QString m_folder;
};

// Every field but the body is escaped text, without '<': matching those as
// [^<] keeps a long log's check linear, however long its lines.
const QRegularExpression kEntry(QStringLiteral(
    "^<l:LogEntry><l:Timestamp>([^<]+):(-?\\d+)</l:Timestamp><l:Tid>[0-9a-f]+</l:Tid>"
    "<l:Category>([^<]*)</l:Category><l:Severity>([^<]*)</l:Severity><l:Id>([0-9A-F-]{36})</l:Id>"
    "<l:Description>([^<]*)</l:Description><l:Body>(.*)</l:Body></l:LogEntry>$"));

} // namespace

TEST_F(LogWriterTest, EntryHasTheExactLayout)
{
    init(kAllCategories);
    const CFUUIDBytes id{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
    CvqLogWriter::Log(CvqLogWriter::LogError, CString("hello"));
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("body"), CvqLogTypes::LogTypeCache, CString("desc"), id);
    const QByteArray raw = testsupport::readFile(logFile());
    EXPECT_TRUE(raw.endsWith("</l:LogEntry>\n"));
    const auto all = lines();
    ASSERT_EQ(all.size(), 2);

    const auto first = kEntry.match(QString::fromUtf8(all[0]));
    ASSERT_TRUE(first.hasMatch()) << all[0].constData();
    EXPECT_EQ(first.captured(3), "General");
    EXPECT_EQ(first.captured(4), "Error");
    EXPECT_EQ(first.captured(5), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(first.captured(6), "");
    EXPECT_EQ(first.captured(7), "hello");
    EXPECT_GE(first.captured(2).toInt(), 0);

    const auto second = kEntry.match(QString::fromUtf8(all[1]));
    ASSERT_TRUE(second.hasMatch()) << all[1].constData();
    EXPECT_EQ(second.captured(3), "Cache");
    EXPECT_EQ(second.captured(4), "Info");
    EXPECT_EQ(second.captured(5), "01020304-0506-0708-090A-0B0C0D0E0F10");
    EXPECT_EQ(second.captured(6), "desc");
}

// The stored bytes of whole entries, with the time and thread fields (which
// vary from run to run) checked and then replaced by T and X.
TEST_F(LogWriterTest, StoresTheGoldenBytes)
{
    init(kAllCategories);
    const CFUUIDBytes id{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0xAE, 0xBF, 0xF0};
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0xD83D, 0xDE00, 0};
    CvqLogWriter::Log(CvqLogWriter::LogError, CString("hello"));
    CvqLogWriter::Log(CvqLogWriter::LogNotice, CString(u"Größe 日本 😀 & <b/>"), CString(u"Kä&<t>"),
                      CString("a\r\nb"), id);
    CvqLogWriter::Log(CvqLogWriter::LogWarning, CString(lone), CString("C"));
    CvqLogWriter::Log(CvqLogWriter::LogDebug, CString("<?xml version=\"1.0\"?><a>&amp;</a>"), CString("C"),
                      CString("d"));
    CvqLogWriter::Log(static_cast<CvqLogWriter::EvqLogLevel>(-2), CString(""), CString("C"));

    const QByteArray tid = QByteArray::number(static_cast<qulonglong>(pthread_self()), 16);
    const QRegularExpression varying(QStringLiteral("<l:Timestamp>(.+):(-?\\d+)</l:Timestamp><l:Tid>([0-9a-f]+)</l:Tid>"));
    QByteArray normalised;
    for (const QByteArray& line : lines()) {
        const QString text = QString::fromUtf8(line);
        const auto m = varying.match(text);
        ASSERT_TRUE(m.hasMatch()) << line.constData();
        EXPECT_EQ(m.captured(3).toLatin1(), tid);
        EXPECT_GE(m.captured(2).toInt(), 0);
        normalised += line.left(m.capturedStart()) + "<l:Timestamp>T</l:Timestamp><l:Tid>X</l:Tid>"
            + line.mid(line.indexOf("</l:Tid>") + 8) + '\n';
    }
    const QByteArray head = "<l:LogEntry><l:Timestamp>T</l:Timestamp><l:Tid>X</l:Tid>";
    const QByteArray expected =
        head + "<l:Category>General</l:Category><l:Severity>Error</l:Severity>"
               "<l:Id>00000000-0000-0000-0000-000000000000</l:Id><l:Description></l:Description>"
               "<l:Body>hello</l:Body></l:LogEntry>\n"
        + head + "<l:Category>K\xC3\xA4&amp;&lt;t&gt;</l:Category><l:Severity>Notice</l:Severity>"
                 "<l:Id>01020304-0506-0708-090A-0B0C0DAEBFF0</l:Id><l:Description>a&#13;&#10;b</l:Description>"
                 "<l:Body>Gr\xC3\xB6\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 &amp; <b/></l:Body></l:LogEntry>\n"
        + head + "<l:Category>C</l:Category><l:Severity>Warning</l:Severity>"
                 "<l:Id>00000000-0000-0000-0000-000000000000</l:Id><l:Description></l:Description>"
                 "<l:Body>a?b?\xF0\x9F\x98\x80</l:Body></l:LogEntry>\n"
        + head + "<l:Category>C</l:Category><l:Severity>Debug</l:Severity>"
                 "<l:Id>00000000-0000-0000-0000-000000000000</l:Id><l:Description>d</l:Description>"
                 "<l:Body><a>&amp;amp;</a></l:Body></l:LogEntry>\n"
        + head + "<l:Category>C</l:Category><l:Severity></l:Severity>"
                 "<l:Id>00000000-0000-0000-0000-000000000000</l:Id><l:Description></l:Description>"
                 "<l:Body></l:Body></l:LogEntry>\n";
    EXPECT_EQ(normalised, expected);
    // Long texts: a surrogate pair, "&" and line breaks wherever they fall,
    // stored as the platform's UTF-8 conversion stores them.
    QString longBody;
    for (int i = 0; i < 3000; ++i)
        longBody += (i % 7 == 0) ? QStringLiteral("\U0001F600") : (i % 11 == 0 ? QStringLiteral("&\n") : QStringLiteral("\u00E9x"));
    const QString longCategory = QString(4095, u'c') + QStringLiteral("\U0001F600<\r");
    QFile::remove(logFile());
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString(longBody), CString(longCategory));
    const QByteArray stored = testsupport::readFile(logFile());
    QByteArray escapedBody = longBody.toUtf8();
    escapedBody.replace("&", "&amp;");
    QByteArray escapedCategory = longCategory.toUtf8();
    escapedCategory.replace("<", "&lt;").replace("\r", "&#13;");
    EXPECT_TRUE(stored.contains("<l:Category>" + escapedCategory + "</l:Category>"));
    EXPECT_TRUE(stored.endsWith("<l:Body>" + escapedBody + "</l:Body></l:LogEntry>\n"));

    // The pieces the host may call give the same texts.
    EXPECT_EQ(CvqLogWriter::PrepareXml(CString(u"<?xml?>Gr\u00F6\u00DFe & x")), CString(u"Gr\u00F6\u00DFe &amp; x"));
}

// A file cut short (a crash or a full disk in the middle of an entry) does
// not swallow the next entry into its last line.
TEST_F(LogWriterTest, AnEntryAfterACutOffLineStartsALineOfItsOwn)
{
    struct Row {
        const char* name;
        QByteArray before;           // written before the writer's first entry; null: none
        int cutAfterFirst;           // bytes cut off after a first entry of this process
        QByteArray firstLineStart;   // how the file's first line begins afterwards
        int lines;
    };
    const Row rows[] = {
        {"no file", QByteArray(), 0, "<l:LogEntry>", 1},
        {"empty file", QByteArray(""), 0, "<l:LogEntry>", 1},
        {"complete line", QByteArray("<l:LogEntry>old</l:LogEntry>\n"), 0, "<l:LogEntry>old</l:LogEntry>", 2},
        {"cut line", QByteArray("<l:LogEntry>old</l:Body></l:Lo"), 0, "<l:LogEntry>old</l:Body></l:Lo", 2},
        {"cut after an entry of ours", QByteArray(), 10, "<l:LogEntry>", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        init(kAllCategories);
        QDir().mkpath(m_folder);
        QFile::remove(logFile());
        if (!row.before.isNull()) {
            ASSERT_TRUE(testsupport::writeFile(logFile(), row.before));
        }
        if (row.cutAfterFirst) {
            CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("first"));
            ASSERT_TRUE(QFile::resize(logFile(), QFileInfo(logFile()).size() - row.cutAfterFirst));
        }
        CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("new"));
        const QByteArray contents = testsupport::readFile(logFile());
        const auto all = lines();
        ASSERT_EQ(all.size(), row.lines) << contents.constData();
        EXPECT_TRUE(all.first().startsWith(row.firstLineStart)) << all.first().constData();
        EXPECT_TRUE(kEntry.match(QString::fromUtf8(all.last())).hasMatch()) << all.last().constData();
        EXPECT_TRUE(all.last().contains("<l:Body>new</l:Body>"));
        EXPECT_FALSE(contents.contains("\n\n")) << "no empty line";
        CvqLogWriter::Uninitialize();
    }
}

TEST_F(LogWriterTest, TextsAreStoredAsDataAndEscaped)
{
    init(kAllCategories);
    struct Row { const char* text; const char* category; const char* description; const char* body; const char* cat; const char* desc; };
    const Row rows[] = {
        {"100% %s %n", "A&B", "x%d", "100% %s %n", "A&amp;B", "x%d"},
        {"a & <b>bold</b>", "C", "", "a &amp; <b>bold</b>", "C", ""},
        {"<?xml version=\"1.0\"?><doc/>", "C", "", "<doc/>", "C", ""},
        {"x ?> y", "C", "", "x ?> y", "C", ""},
        {"plain", "</l:Category><l:Severity>Emergency", "line1\nline2<x>", "plain",
         "&lt;/l:Category&gt;&lt;l:Severity&gt;Emergency", "line1&#10;line2&lt;x&gt;"},
    };
    for (const Row& row : rows)
        CvqLogWriter::Log(CvqLogWriter::LogDebug, CString(row.text), CString(row.category), CString(row.description));
    const auto all = lines();
    ASSERT_EQ(all.size(), int(std::size(rows)));
    for (int i = 0; i < all.size(); ++i) {
        const auto m = kEntry.match(QString::fromUtf8(all[i]));
        ASSERT_TRUE(m.hasMatch()) << all[i].constData();
        EXPECT_EQ(m.captured(7), QString::fromUtf8(rows[i].body));
        EXPECT_EQ(m.captured(3), QString::fromUtf8(rows[i].cat));
        EXPECT_EQ(m.captured(6), QString::fromUtf8(rows[i].desc));
    }
    CString escaped("a&b<c>");
    CvqLogWriter::EscapeXmlCharacters(escaped);
    EXPECT_EQ(escaped, CString("a&amp;b<c>"));
    EXPECT_EQ(CvqLogWriter::PrepareXml(CString("<?xml version='1.0'?>x?>y")), CString("x?>y"));
}

TEST_F(LogWriterTest, FiltersByLevelAndCategory)
{
    init("<r><ls:Enable>true</ls:Enable><ls:Level>LogWarning</ls:Level>"
         "<ls:IncludeCategory>General</ls:IncludeCategory><ls:IncludeCategory>Cache</ls:IncludeCategory>"
         "<ls:ExcludeCategory>Cache</ls:ExcludeCategory></r>");
    EXPECT_TRUE(CvqLogWriter::CanLog(CvqLogWriter::LogWarning));
    EXPECT_FALSE(CvqLogWriter::CanLog(CvqLogWriter::LogNotice));
    CvqLogWriter::Log(CvqLogWriter::LogWarning, CString("equal level"));
    CvqLogWriter::Log(CvqLogWriter::LogNotice, CString("too detailed"));
    CvqLogWriter::Log(static_cast<CvqLogWriter::EvqLogLevel>(-1), CString("negative"));
    CvqLogWriter::Log(CvqLogWriter::LogError, CString("excluded"), CString("Cache"));
    CvqLogWriter::Log(CvqLogWriter::LogError, CString("not listed"), CString("COM"));
    CvqLogWriter::Log(CvqLogWriter::LogError, CString("empty category"), CString(""));
    const auto all = lines();
    ASSERT_EQ(all.size(), 3);
    EXPECT_TRUE(all[0].contains("<l:Body>equal level</l:Body>"));
    EXPECT_TRUE(all[1].contains("<l:Severity></l:Severity>"));
    EXPECT_TRUE(all[2].contains("<l:Category>General</l:Category><l:Severity>Error</l:Severity>"));
}

TEST_F(LogWriterTest, NothingIsWrittenUnlessInitialisedEnabledAndListed)
{
    // Before Init (the fixture starts uninitialised) and after Uninitialize.
    m_folder = m_dir.filePath("logs/");
    CvqLogWriter::Log(CvqLogWriter::LogEmergency, CString("early"));
    EXPECT_FALSE(CvqLogWriter::CanLog(CvqLogWriter::LogEmergency));

    init("<r><ls:Enable>true</ls:Enable></r>");   // enabled, but no category listed
    EXPECT_TRUE(QDir(m_folder).exists());
    CvqLogWriter::Log(CvqLogWriter::LogEmergency, CString("unlisted"));
    EXPECT_FALSE(QFile::exists(logFile()));

    CvqLogWriter::Uninitialize();
    init("<r><ls:IncludeCategory>*</ls:IncludeCategory></r>", m_dir.filePath("disabled/"));
    EXPECT_FALSE(QDir(m_folder).exists());   // no folder when disabled
    CvqLogWriter::Log(CvqLogWriter::LogEmergency, CString("disabled"));
    EXPECT_FALSE(QFile::exists(logFile()));

    CvqLogWriter::Uninitialize();
    EXPECT_FALSE(CvqLogWriter::CanLog(CvqLogWriter::LogEmergency));
    CvqLogWriter::Log(CvqLogWriter::LogEmergency, CString("late"));
    EXPECT_FALSE(QFile::exists(logFile()));
}

TEST_F(LogWriterTest, EchoesTheBareTextOnceToStandardError)
{
    init("<r><ls:Enable>true</ls:Enable><ls:StdOut>true</ls:StdOut><ls:IncludeCategory>*</ls:IncludeCategory></r>",
         m_dir.filePath("later/logs/"));
    // The folder goes away after Init: the write fails, the folder is made
    // again and the entry retried, but echoed only once.
    ASSERT_TRUE(QDir(m_dir.filePath("later")).removeRecursively());
    StderrCapture capture(m_dir.filePath("stderr.txt"));
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("50% done"));
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("|next"));
    EXPECT_EQ(capture.finish(), QByteArray("50% done|next"));
    ASSERT_EQ(lines().size(), 2);
    EXPECT_TRUE(lines()[0].contains("<l:Body>50% done</l:Body>"));
}

TEST_F(LogWriterTest, FolderThatCannotBeMadeThrowsAndReleasesTheLock)
{
    ASSERT_TRUE(testsupport::writeFile(m_dir.filePath("plain"), "a file where a folder should be"));
    for (const QString& folder : {m_dir.filePath("plain/logs/"), m_dir.filePath("plain/")}) {
        init(kAllCategories, folder);
        bool thrown = false;
        try {
            CvqLogWriter::Log(CvqLogWriter::LogError, CString("lost"));
        } catch (const CvqLogException&) {
            thrown = true;
        }
        EXPECT_TRUE(thrown) << folder.toStdString();
        // The lock is free again.
        ASSERT_TRUE(CvqLogWriter::m_mutex.try_lock());
        CvqLogWriter::m_mutex.unlock();
        CvqLogWriter::Uninitialize();
    }
}

TEST_F(LogWriterTest, RotatesOnlyAboveTheLimitAndNeverReplacesARotatedFile)
{
    init(kAllCategories);
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("x"));
    const qint64 entryLength = QFileInfo(logFile()).size();
    ASSERT_TRUE(QFile::remove(logFile()));

    // Exactly at the limit stays; one byte more moves the file aside.
    CvqLogWriter::m_maxFileLength = 2 * entryLength;
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("x"));
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("x"));
    EXPECT_EQ(QFileInfo(logFile()).size(), 2 * entryLength);
    CvqLogWriter::m_maxFileLength = 2 * entryLength - 1;
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("y"));
    EXPECT_FALSE(QFile::exists(logFile()));

    // Rotations within the same minute get their own names.
    CvqLogWriter::m_maxFileLength = 0;
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("z1"));
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("z2"));
    const QStringList rotated = QDir(m_folder).entryList({"*.xml"}, QDir::Files);
    EXPECT_EQ(rotated.size(), 3) << rotated.join(',').toStdString();
    QByteArray all;
    for (const QString& name : rotated)
        all += testsupport::readFile(QDir(m_folder).filePath(name));
    EXPECT_EQ(all.count("<l:LogEntry>"), 5);
}

// messages.xml removed, or moved by something other than a writer: the next
// entries go to a new messages.xml (a move is seen within a second).
TEST_F(LogWriterTest, EntriesFollowTheNameWhenTheFileIsRemovedOrMoved)
{
    init(kAllCategories);
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("a"));
    ASSERT_TRUE(QFile::remove(logFile()));
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("b"));
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("c"));
    ASSERT_EQ(lines().size(), 2);
    const QString moved = QDir(m_folder).filePath("moved.log");
    ASSERT_TRUE(QFile::rename(logFile(), moved));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("d"));
    const auto all = lines();
    ASSERT_EQ(all.size(), 1);
    EXPECT_TRUE(all[0].contains("<l:Body>d</l:Body>"));
    const QByteArray before = testsupport::readFile(moved);
    EXPECT_EQ(before.count('\n'), 2);
    EXPECT_TRUE(before.contains("<l:Body>b</l:Body>") && before.contains("<l:Body>c</l:Body>"));
}

// A lock on the log that is never let go (its holder stopped, say) delays
// one entry by a few seconds, the entries after it not at all, and loses
// nothing; once it is free again, entries take it again.
TEST_F(LogWriterTest, ALockHeldElsewhereDelaysOnlyOneEntryAndLosesNothing)
{
    init(kAllCategories);
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("first"));
    // An open file of its own: flock holds it against the writer's as it
    // would against another process.
    const int holder = ::open(logFile().toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // Each entry waiting for the lock in turn would take minutes; only the
    // first waits, so all are written long before the bound.
    constexpr int kWhileHeld = 40;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int written = 0;
    for (; written < kWhileHeld && std::chrono::steady_clock::now() < deadline; ++written)
        CvqLogWriter::Log(CvqLogWriter::LogInfo, CString(QStringLiteral("held-%1").arg(written)));
    EXPECT_EQ(written, kWhileHeld) << "entries after the first kept waiting for the lock";
    // They were written while the lock was held elsewhere.
    EXPECT_EQ(lines().size(), 1 + written);
    const int other = ::open(logFile().toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(holder);
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("after"));

    const auto all = lines();
    ASSERT_EQ(all.size(), 2 + written);
    EXPECT_TRUE(all.first().contains("<l:Body>first</l:Body>")) << all.first().constData();
    for (int i = 0; i < written; ++i) {
        EXPECT_TRUE(all[1 + i].contains(QStringLiteral("<l:Body>held-%1</l:Body>").arg(i).toUtf8()))
            << all[1 + i].constData();
    }
    EXPECT_TRUE(all.last().contains("<l:Body>after</l:Body>")) << all.last().constData();
    // The lock is had again: it is free for others between entries.
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
}

TEST_F(LogWriterTest, ManyThreadsWritingAndRotatingLoseAndSplitNothing)
{
    init(kAllCategories);
    CvqLogWriter::m_maxFileLength = 40000;
    constexpr int kThreads = 8;
    constexpr int kEntries = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int n = 0; n < kEntries; ++n) {
                CString text;
                text.Format(CString("t%d-n%d"), t, n);
                CvqLogWriter::Log(CvqLogWriter::LogInfo, text, CvqLogTypes::LogTypeAsyncAction);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    std::map<QString, int> seen;
    const QStringList files = QDir(m_folder).entryList({"*.xml"}, QDir::Files);
    EXPECT_GT(files.size(), 5);
    for (const QString& name : files) {
        for (const QByteArray& line : testsupport::readFile(QDir(m_folder).filePath(name)).split('\n')) {
            if (line.isEmpty())
                continue;
            const auto m = kEntry.match(QString::fromUtf8(line));
            ASSERT_TRUE(m.hasMatch()) << line.constData();
            ++seen[m.captured(7)];
        }
    }
    EXPECT_EQ(seen.size(), size_t(kThreads * kEntries));
    for (const auto& [body, count] : seen)
        EXPECT_EQ(count, 1) << body.toStdString();
}

namespace {

// Writers in processes of their own (cvqlogwriter_probe), all logging into
// one folder, as the host, a second instance and a helper may.
class LogWriterProcessesTest : public ::testing::Test {
protected:
    // A writer that has not started or ended by then hangs: far beyond what
    // a loaded machine needs.
    static constexpr int kHangMs = 240000;

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_settings = m_dir.filePath("settings.xml");
        ASSERT_TRUE(testsupport::writeFile(m_settings, kAllCategories));
        m_folder = m_dir.filePath("logs/");
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }
    // For the tests that write from this process too.
    void TearDown() override
    {
        CvqLogWriter::Uninitialize();
        CvqLogWriter::m_maxFileLength = 20000000;
    }

    // Starts a writer; the writers of a test are all started before any is
    // waited for, so that they write at the same time.
    std::unique_ptr<QProcess> start(const QString& tag, int threads, int entries, int bodyBytes,
                                    qint64 maxLength = 1000000000, int pauseMicroseconds = 0,
                                    const QString& stopFile = {})
    {
        return startWith({}, tag, threads, entries, bodyBytes, maxLength, pauseMicroseconds, stopFile);
    }

    // The same, run by strace, which writes the calls that lock, unlock and
    // write the log to traceFile (see writesWithoutTheLock).
    std::unique_ptr<QProcess> startTraced(const QString& traceFile, const QString& tag, int entries, int bodyBytes)
    {
        const QStringList strace = {QStandardPaths::findExecutable(QStringLiteral("strace")), QStringLiteral("-f"),
                                    QStringLiteral("-qq"), QStringLiteral("-e"),
                                    QStringLiteral("trace=openat,flock,writev,close"), QStringLiteral("-o"),
                                    traceFile};
        return startWith(strace, tag, 1, entries, bodyBytes);
    }

    // A writer that logs until it is killed in the middle of its entry-th
    // entry to the log (the probe writes half of it, then kills itself).
    std::unique_ptr<QProcess> startKilledAt(int entry, const QString& tag, int threads, int bodyBytes)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CVQLOGWRITER_PROBE_KILLED_AT"), QString::number(entry));
        return startWith({}, tag, threads, 0, bodyBytes, 1000000000, 0, {}, env);
    }

    std::unique_ptr<QProcess> startWith(QStringList command, const QString& tag, int threads, int entries,
                                        int bodyBytes, qint64 maxLength = 1000000000, int pauseMicroseconds = 0,
                                        const QString& stopFile = {},
                                        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
    {
        auto child = std::make_unique<QProcess>();
        child->setProcessEnvironment(env);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        command << QStringLiteral(CVQLOGWRITER_PROBE) << m_settings << m_folder << tag << QString::number(threads)
                << QString::number(entries) << QString::number(bodyBytes) << QString::number(maxLength);
        if (!stopFile.isEmpty())
            command << QString::number(pauseMicroseconds) << stopFile;
        const QString program = command.takeFirst();
        child->start(program, command);
        EXPECT_TRUE(child->waitForStarted(kHangMs));
        return child;
    }

    static bool canTrace()
    {
        const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
        return !strace.isEmpty()
            && testsupport::runProcess(strace, {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("true")})
                   .exitCode == 0;
    }

    // Reads a trace of startTraced: the entries written to messages.xml while
    // the process did not hold the file's lock (it gave up waiting for it),
    // and in contended the times it found the lock taken by another.
    static int writesWithoutTheLock(const QString& traceFile, int& contended)
    {
        static const QRegularExpression call(QStringLiteral(
            R"re(^(?:\d+\s+)?(openat|flock|writev|close)\((?:AT_FDCWD, "([^"]*)"|(\d+))(.*)\)\s+=\s+(-?\d+))re"));
        std::map<int, bool> locked;   // the log's open files, and whether each is locked
        int unlocked = 0;
        for (const QByteArray& line : testsupport::readFile(traceFile).split('\n')) {
            const auto m = call.match(QString::fromUtf8(line));
            if (!m.hasMatch())
                continue;
            const QString name = m.captured(1);
            const int result = m.captured(5).toInt();
            if (name == QLatin1String("openat")) {
                if (result >= 0 && m.captured(2).endsWith(QLatin1String("/messages.xml")))
                    locked[result] = false;
                continue;
            }
            const auto file = locked.find(m.captured(3).toInt());
            if (file == locked.end())
                continue;
            const QString rest = m.captured(4);
            if (name == QLatin1String("close"))
                locked.erase(file);
            else if (name == QLatin1String("flock") && rest.contains(QLatin1String("LOCK_EX")))
                result == 0 ? void(file->second = true) : void(++contended);
            else if (name == QLatin1String("flock") && rest.contains(QLatin1String("LOCK_UN")))
                file->second = false;
            else if (name == QLatin1String("writev") && result > 0 && !file->second)
                ++unlocked;
        }
        return unlocked;
    }

    // Waits for the writer's first line; the bound only catches a hang.
    static void waitUntilLogging(QProcess& child)
    {
        QDeadlineTimer bound(kHangMs);
        while (!child.canReadLine() && child.state() != QProcess::NotRunning && !bound.hasExpired())
            child.waitForReadyRead(int(std::min<qint64>(bound.remainingTime(), 1000)));
        EXPECT_EQ(child.readLine(), QByteArray("started\n"));
    }

    // Waits for a writer's end; the number of entries it logged.
    static long finish(QProcess& child)
    {
        if (child.state() != QProcess::NotRunning) {
            EXPECT_TRUE(child.waitForFinished(kHangMs)) << "a writer did not finish";
        }
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0);
        const QList<QByteArray> out = child.readAll().trimmed().split('\n');
        return out.last().toLong();
    }

    QStringList logFiles() const { return QDir(m_folder).entryList({"*.xml"}, QDir::Files, QDir::Name); }
    QString logFile() const { return QDir(m_folder).filePath(QStringLiteral("messages.xml")); }

    // Reads every line of every log file: each whole entry's body key
    // ("TAG-tT-nN") is counted in entries; a line that is no whole entry must
    // be what a writer of victimTag left when it was killed: the start of one
    // entry alone, never followed by anything of another.
    void readLines(std::map<QString, int>& entries, int& fragments, QChar victimTag = {}) const
    {
        for (const QString& name : logFiles()) {
            const QByteArray contents = testsupport::readFile(QDir(m_folder).filePath(name));
            EXPECT_TRUE(contents.isEmpty() || contents.endsWith('\n')) << qPrintable(name);
            QList<QByteArray> lines = contents.split('\n');
            lines.removeLast();
            for (const QByteArray& line : lines) {
                ASSERT_FALSE(line.isEmpty()) << "an empty line in " << qPrintable(name);
                const QString text = QString::fromUtf8(line);
                const auto m = kEntry.match(text);
                if (m.hasMatch() && line.count("<l:LogEntry>") == 1) {
                    ++entries[m.captured(7).section(u':', 0, 0)];
                    continue;
                }
                const qsizetype body = line.indexOf("<l:Body>");
                const bool fragment = !victimTag.isNull() && line.count("<l:LogEntry>") <= 1
                    && !line.contains("</l:LogEntry>")
                    && (line.startsWith("<l:LogEntry>") || QByteArray("<l:LogEntry>").startsWith(line))
                    && (body < 0 || text.mid(body + 8).startsWith(victimTag));
                ASSERT_TRUE(fragment) << "neither an entry nor a killed writer's part of one in " << qPrintable(name)
                                      << ": " << line.left(300).constData() << " ... " << line.right(300).constData();
                ++fragments;
            }
        }
    }

    QTemporaryDir m_dir;
    QString m_settings;
    QString m_folder;
};

// Several processes of several threads each: every line is one whole entry,
// and every entry is there once.
TEST_F(LogWriterProcessesTest, SeveralProcessesWriteWholeLinesOnly)
{
    constexpr int kProcesses = 4, kThreads = 4, kEntries = 500;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int p = 0; p < kProcesses; ++p)
        children.push_back(start(QStringLiteral("P%1").arg(p), kThreads, kEntries, 1500));
    for (auto& child : children)
        EXPECT_EQ(finish(*child), kThreads * kEntries);

    std::map<QString, int> entries;
    int fragments = 0;
    readLines(entries, fragments);
    EXPECT_EQ(fragments, 0);
    EXPECT_EQ(entries.size(), size_t(kProcesses * kThreads * kEntries));
    for (const auto& [key, count] : entries)
        ASSERT_EQ(count, 1) << qPrintable(key);
}

// Threads that go on logging while the process ends (main returned, the
// libraries' statics and Qt's destroyed, the exit not yet done) neither
// crash it nor write into freed memory: the process ends normally.
TEST_F(LogWriterProcessesTest, ThreadsLoggingWhileTheProcessEndsDoNotCrashIt)
{
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        auto child = start(QStringLiteral("X"), 4, -1, 100);
        finish(*child);
    }
}

// A child made by fork (without exec) from a process that has logged
// writes under a lock of its own, not its parent's: the two never write at
// once, so no entry of either is taken for a cut-off line.
TEST_F(LogWriterProcessesTest, AForkedChildLocksTheLogForItself)
{
    CvqLogWriter::Init(CString(m_settings), CString(m_folder));
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("P-first:"));
    constexpr int kEntries = 200;
    const auto logSome = [](const QString& tag) {
        for (int n = 0; n < kEntries; ++n)
            CvqLogWriter::Log(CvqLogWriter::LogInfo, CString(QStringLiteral("%1-n%2:").arg(tag).arg(n) + QString(30000, u'x')));
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        logSome(QStringLiteral("C"));
        ::_exit(0);
    }
    logSome(QStringLiteral("P"));
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    CvqLogWriter::Uninitialize();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::map<QString, int> entries;
    int fragments = 0;
    readLines(entries, fragments);
    EXPECT_EQ(entries.size(), size_t(2 * kEntries + 1));
}

// Children forked while other threads of the parent write entries without
// pause: each child writes one entry of its own and ends. A child that has
// not ended long after the others (it found the writer's lock taken by a
// thread that is not in it) is killed and counted.
TEST_F(LogWriterProcessesTest, ChildrenForkedWhileThreadsLogEachWriteTheirEntryAndEnd)
{
    constexpr int kThreads = 4, kChildren = 60;
    CvqLogWriter::m_maxFileLength = 4 * 1024 * 1024;
    CvqLogWriter::Init(CString(m_settings), CString(m_folder));
    std::atomic<bool> stop {false};
    std::atomic<long> logged {0};
    std::vector<std::thread> writers;
    struct StopWriters {
        std::atomic<bool>& stop;
        std::vector<std::thread>& writers;
        void operator()()
        {
            stop = true;
            for (auto& thread : writers) {
                if (thread.joinable())
                    thread.join();
            }
        }
        ~StopWriters() { (*this)(); }
    } stopWriters {stop, writers};
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&, t] {
            const QString padding(2000, u'p');
            for (long n = 0; !stop.load(); ++n) {
                CvqLogWriter::Log(CvqLogWriter::LogInfo, CString(QStringLiteral("P%1-n%2:").arg(t).arg(n) + padding));
                logged.fetch_add(1);
            }
        });
    }

    std::vector<pid_t> children;
    for (int c = 0; c < kChildren; ++c) {
        // Each fork comes at another point of the threads' entries.
        const long before = logged.load();
        const auto at = std::chrono::steady_clock::now() + std::chrono::microseconds(100 + (c * 37) % 400);
        while (std::chrono::steady_clock::now() < at || logged.load() == before)
            std::this_thread::yield();
        const pid_t child = ::fork();
        if (child == 0) {
            CvqLogWriter::Log(CvqLogWriter::LogInfo, CString(QStringLiteral("C%1-n0:child").arg(c)));
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        children.push_back(child);
    }
    stopWriters();

    // Children end within milliseconds; the bound only catches a hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int hung = 0, failed = 0;
    for (const pid_t child : children) {
        int status = 0;
        pid_t done = 0;
        while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (done == 0) {
            ++hung;
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            ++failed;
        }
    }
    CvqLogWriter::Uninitialize();
    EXPECT_EQ(hung, 0) << "of " << kChildren << " children";
    EXPECT_EQ(failed, 0);
    EXPECT_GT(logged.load(), 10L * kChildren) << "the threads hardly wrote while the children were forked";

    std::map<QString, int> entries;
    int fragments = 0;
    readLines(entries, fragments);
    EXPECT_EQ(fragments, 0);
    for (int c = 0; c < kChildren; ++c)
        EXPECT_EQ(entries[QStringLiteral("C%1-n0").arg(c)], 1) << "child " << c;
}

// A process whose threads write without pause does not keep the others
// out: each gets its turn at the file's lock after a batch or a few of the
// busy one's entries, so none waits until it gives up and writes without
// the lock.
TEST_F(LogWriterProcessesTest, AFloodingProcessLetsTheOthersTakeTheLockInTurn)
{
    if (!canTrace())
        GTEST_SKIP() << "strace cannot trace here";
    constexpr int kQuiet = 3, kEntries = 100;
    const QString stop = m_dir.filePath("stop");
    const std::unique_ptr<QProcess> flood = start(QStringLiteral("F"), 8, 0, 2000, 1000000000, 0, stop);
    waitUntilLogging(*flood);
    std::vector<std::unique_ptr<QProcess>> quiet;
    for (int p = 0; p < kQuiet; ++p)
        quiet.push_back(startTraced(m_dir.filePath(QStringLiteral("trace%1").arg(p)), QStringLiteral("Q%1").arg(p),
                                    kEntries, 300));
    for (auto& child : quiet)
        EXPECT_EQ(finish(*child), kEntries);
    ASSERT_TRUE(testsupport::writeFile(stop, "stop"));
    const long flooded = finish(*flood);

    int contended = 0;
    for (int p = 0; p < kQuiet; ++p)
        EXPECT_EQ(writesWithoutTheLock(m_dir.filePath(QStringLiteral("trace%1").arg(p)), contended), 0)
            << "process Q" << p << " gave up waiting for the lock";
    EXPECT_GT(contended, 0) << "the flood never held the lock when another wanted it";
    std::map<QString, int> entries;
    int fragments = 0;
    readLines(entries, fragments);
    EXPECT_EQ(fragments, 0);
    long floodEntries = 0;
    for (const auto& [key, count] : entries) {
        ASSERT_EQ(count, 1) << qPrintable(key);
        floodEntries += key.startsWith(u'F');
    }
    EXPECT_EQ(floodEntries, flooded);
    EXPECT_EQ(long(entries.size()) - floodEntries, long(kQuiet * kEntries));

    // Entries of the flood between two of a quiet process, which asks for
    // the lock again at once: on average a few batches (the others in line
    // take their turns too), where polling for a lock the flood takes again
    // at once lets hundreds by.
    std::vector<long> between;
    std::map<QByteArray, long> floodSeenAt;
    long floodSeen = 0;
    for (const QByteArray& line : testsupport::readFile(logFile()).split('\n')) {
        const qsizetype body = line.indexOf("<l:Body>");
        if (body < 0)
            continue;
        const QByteArray tag = line.mid(body + 8, 2);
        if (tag.startsWith('F')) {
            ++floodSeen;
            continue;
        }
        if (floodSeenAt.count(tag))
            between.push_back(floodSeen - floodSeenAt[tag]);
        floodSeenAt[tag] = floodSeen;
    }
    ASSERT_EQ(between.size(), size_t(kQuiet * (kEntries - 1)));
    long sum = 0;
    for (const long count : between)
        sum += count;
    EXPECT_LE(sum / long(between.size()), 350)
        << "entries of the flood before one of a quiet process, on average; at most "
        << *std::max_element(between.begin(), between.end());
}

// A writer stopped while it waits its turn for the lock (the first in line)
// is passed by: it delays one entry of the others, not every few, also of
// those that find the lock taken.
TEST_F(LogWriterProcessesTest, AWriterStoppedWhileWaitingItsTurnDelaysOnlyOneEntry)
{
    CvqLogWriter::Init(CString(m_settings), CString(m_folder));
    CvqLogWriter::Log(CvqLogWriter::LogInfo, CString("P-first:"));
    const int holder = ::open(logFile().toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const std::unique_ptr<QProcess> waiter = start(QStringLiteral("W"), 1, 1, 100);
    waitUntilLogging(*waiter);
    const auto pid = waiter->processId();
    // Until its writing thread sleeps between tries of the lock, then stopped.
    const auto inState = [pid](const char* syscall, char state) {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QByteArray stat = testsupport::readFile(tasks.filePath(task + QStringLiteral("/stat")));
            const qsizetype name = stat.lastIndexOf(')');
            if ((!syscall || testsupport::readFile(tasks.filePath(task + QStringLiteral("/syscall"))).startsWith(syscall))
                && (!state || (name > 0 && stat.size() > name + 2 && stat[name + 2] == state)))
                return true;
        }
        return false;
    };
    const auto waitFor = [](const auto& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    ASSERT_TRUE(waitFor([&] { return inState("230 ", 0); })) << "the writer never waited for the lock";
    ::kill(pid, SIGSTOP);
    ASSERT_TRUE(waitFor([&] { return inState(nullptr, 't') || inState(nullptr, 'T'); }));
    ::close(holder);

    // Waiting for the stopped writer every few entries would take minutes.
    constexpr int kEntries = 3000;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int written = 0;
    for (; written < kEntries && std::chrono::steady_clock::now() < deadline; ++written)
        CvqLogWriter::Log(CvqLogWriter::LogInfo, CString(QStringLiteral("P-n%1:").arg(written)));
    EXPECT_EQ(written, kEntries) << "entries kept waiting behind the stopped writer";

    // Nor entries that find the lock taken by another writer for a moment:
    // each is written once the lock is let go, not when its second in line
    // has passed (half of that, summed, leaves a loaded machine room).
    constexpr int kContended = 20;
    const QString thisThread = QStringLiteral("/proc/self/task/%1/syscall").arg(::gettid());
    std::chrono::steady_clock::duration afterRelease {};
    int contended = 0;
    for (; contended < kContended; ++contended) {
        const int other = ::open(logFile().toUtf8().constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(::flock(other, LOCK_EX), 0);
        bool metTheLock = false;
        std::chrono::steady_clock::time_point released;
        std::thread releaser([&] {
            // Once the entry sleeps between tries of the lock.
            metTheLock = waitFor([&] { return testsupport::readFile(thisThread).startsWith("230 "); });
            released = std::chrono::steady_clock::now();
            ::close(other);
        });
        CvqLogWriter::Log(CvqLogWriter::LogInfo, CString(QStringLiteral("P-c%1:").arg(contended)));
        const auto written = std::chrono::steady_clock::now();
        releaser.join();
        ASSERT_TRUE(metTheLock) << "the entry never waited for the lock";
        afterRelease += written - released;
    }
    EXPECT_LT(afterRelease, kContended * std::chrono::milliseconds(500))
        << "entries that met the lock waited behind the stopped writer";
    ::kill(pid, SIGCONT);
    EXPECT_EQ(finish(*waiter), 1);
    CvqLogWriter::Uninitialize();

    std::map<QString, int> entries;
    int fragments = 0;
    readLines(entries, fragments);
    EXPECT_EQ(fragments, 0);
    EXPECT_EQ(entries.size(), size_t(written + contended + 2));
    EXPECT_EQ(entries[QStringLiteral("W-t0-n0")], 1);
}

// A writer that echoes its entries into a full pipe (its standard error,
// which nobody reads) stops there, but never while it holds the file's lock:
// other processes keep writing under the lock.
TEST_F(LogWriterProcessesTest, AnEchoIntoAFullPipeDoesNotHoldTheLogsLock)
{
    if (!canTrace())
        GTEST_SKIP() << "strace cannot trace here";
    const QString echoSettings = m_dir.filePath("echo-settings.xml");
    ASSERT_TRUE(testsupport::writeFile(echoSettings, "<LogSettings><ls:Enable>true</ls:Enable><ls:StdOut>true</ls:StdOut>"
                                                     "<ls:IncludeCategory>*</ls:IncludeCategory></LogSettings>"));
    int stderrPipe[2];
    ASSERT_EQ(::pipe2(stderrPipe, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stderrPipe[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const QByteArray settings = echoSettings.toUtf8(), folder = m_folder.toUtf8();
    const char* argv[] = {CVQLOGWRITER_PROBE, settings.constData(), folder.constData(), "E", "4", "0", "300",
                          "1000000000", nullptr};
    pid_t echoer = -1;
    ASSERT_EQ(::posix_spawn(&echoer, CVQLOGWRITER_PROBE, &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(stderrPipe[1]);
    struct Reap {
        pid_t pid;
        int pipe;
        ~Reap()
        {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            ::close(pipe);
        }
    } reap {echoer, stderrPipe[0]};

    // Until a thread of the echoing writer is stopped writing to its full
    // standard error.
    const auto echoStopped = [echoer] {
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(echoer));
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (testsupport::readFile(tasks.filePath(task + QStringLiteral("/syscall"))).startsWith("1 0x2 "))
                return true;
        }
        return false;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!echoStopped() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(echoStopped()) << "the echo never filled the pipe";

    constexpr int kOthers = 2, kEntries = 50;
    std::vector<std::unique_ptr<QProcess>> others;
    for (int p = 0; p < kOthers; ++p)
        others.push_back(startTraced(m_dir.filePath(QStringLiteral("trace%1").arg(p)), QStringLiteral("W%1").arg(p),
                                     kEntries, 300));
    for (auto& child : others)
        EXPECT_EQ(finish(*child), kEntries);
    EXPECT_TRUE(echoStopped());
    int contended = 0;
    for (int p = 0; p < kOthers; ++p)
        EXPECT_EQ(writesWithoutTheLock(m_dir.filePath(QStringLiteral("trace%1").arg(p)), contended), 0)
            << "process W" << p << " gave up waiting for the lock";

    std::map<QString, int> entries;
    int fragments = 0;
    readLines(entries, fragments);
    EXPECT_EQ(fragments, 0);
    for (int p = 0; p < kOthers; ++p) {
        for (int n = 0; n < kEntries; ++n)
            EXPECT_EQ(entries[QStringLiteral("W%1-t0-n%2").arg(p).arg(n)], 1);
    }
}

// Writers killed with SIGKILL in the middle of their long entries, while
// others write: a killed writer's part of an entry stays a line of its own,
// and no entry of the others is lost or joined to it. Some writers are
// killed at a moment of the test's, anywhere; the others in the middle of
// an entry, at an entry of their own (a kill by chance lands there seldom,
// and more seldom on a busy machine).
TEST_F(LogWriterProcessesTest, AWriterKilledMidEntryLeavesItsPartOnALineOfItsOwn)
{
    constexpr int kSurvivors = 2, kKilledMidEntry = 3, kKilledAnywhere = 3;
    const QString stop = m_dir.filePath("stop");
    std::vector<std::unique_ptr<QProcess>> survivors;
    for (int p = 0; p < kSurvivors; ++p)
        survivors.push_back(start(QStringLiteral("S%1").arg(p), 2, 0, 1000, 1000000000, 200, stop));
    QFile log(logFile());
    for (int kill = 0; kill < kKilledMidEntry + kKilledAnywhere; ++kill) {
        SCOPED_TRACE(kill);
        if (kill % 2 == 0) {
            // At its first entry, or after a few whole ones of its own.
            const std::unique_ptr<QProcess> victim = startKilledAt(1 + kill, QStringLiteral("V"), 4, 50000);
            ASSERT_TRUE(victim->waitForFinished(kHangMs));
            EXPECT_EQ(victim->exitStatus(), QProcess::CrashExit) << "the writer was not killed in its entry";
        } else {
            const std::unique_ptr<QProcess> victim = start(QStringLiteral("V"), 4, 0, 50000);
            waitUntilLogging(*victim);
            std::this_thread::sleep_for(std::chrono::milliseconds(10 + (kill * 7) % 30));
            victim->kill();
            ASSERT_TRUE(victim->waitForFinished(kHangMs));
        }
    }
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Until an entry of the others follows the last part.
    const auto endsWithAnEntry = [&] {
        const QByteArray tail = "</l:LogEntry>\n";
        return log.isOpen() && log.size() >= tail.size() && log.seek(log.size() - tail.size()) && log.read(tail.size()) == tail;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!endsWithAnEntry() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    log.close();
    ASSERT_TRUE(testsupport::writeFile(stop, "stop"));
    long written = 0;
    for (auto& child : survivors)
        written += finish(*child);

    std::map<QString, int> entries;
    int fragments = 0;
    readLines(entries, fragments, u'V');
    EXPECT_GE(fragments, kKilledMidEntry) << "a writer killed in the middle of an entry left no part of it";
    long survived = 0;
    for (const auto& [key, count] : entries) {
        if (key.startsWith(u'S')) {
            ++survived;
            ASSERT_EQ(count, 1) << qPrintable(key);
        }
    }
    EXPECT_EQ(survived, written);
    std::printf("%d parts of entries left, %ld entries of the others\n", fragments, written);
}

// Several processes rotate one log: each moves aside only the file it has
// just written beyond the limit, never one another process has just started.
TEST_F(LogWriterProcessesTest, RotationMovesAsideOnlyFullFiles)
{
    constexpr int kProcesses = 4, kThreads = 2, kEntries = 600;
    constexpr qint64 kLimit = 64 * 1024;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int p = 0; p < kProcesses; ++p)
        children.push_back(start(QStringLiteral("R%1").arg(p), kThreads, kEntries, 400, kLimit));
    for (auto& child : children)
        EXPECT_EQ(finish(*child), kThreads * kEntries);

    std::map<QString, int> entries;
    int fragments = 0;
    readLines(entries, fragments);
    EXPECT_EQ(entries.size(), size_t(kProcesses * kThreads * kEntries));
    for (const auto& [key, count] : entries)
        ASSERT_EQ(count, 1) << qPrintable(key);
    int rotated = 0;
    for (const QString& name : logFiles()) {
        if (name == QLatin1String("messages.xml"))
            continue;
        ++rotated;
        EXPECT_GT(QFileInfo(QDir(m_folder).filePath(name)).size(), kLimit) << qPrintable(name);
    }
    EXPECT_GT(rotated, 10);
}

} // namespace

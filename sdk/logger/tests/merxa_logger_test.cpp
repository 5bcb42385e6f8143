// The SDK log as a host sees it: each scenario runs the probe in its own
// process, with HOME in a temporary folder and TZ=UTC, and reads the file.
#include <gtest/gtest.h>

#include "probeenvironment.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

#include <sys/stat.h>

namespace {

class MerxaLoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        documents = home.filePath(QStringLiteral("Documents"));
        logPath = documents + QStringLiteral("/MERXA-LOG.log");
    }

    testsupport::ProcessResult probe(const QStringList& args, const QString& program = QStringLiteral(LOGGER_PROBE_PATH),
                                     const QMap<QString, QString>& extraEnv = {})
    {
        QProcessEnvironment env = probeenvironment::inHome(home.path());
        for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it)
            env.insert(it.key(), it.value());
        testsupport::ProcessResult result = testsupport::runProcess(program, args, env, probeenvironment::kHangMs);
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        EXPECT_FALSE(result.crashed);
        EXPECT_EQ(result.exitCode, 0) << result.err.constData();
        return result;
    }

    static QList<QByteArray> linesOf(const QByteArray& contents)
    {
        QList<QByteArray> lines = contents.split('\n');
        EXPECT_TRUE(lines.isEmpty() || lines.last().isEmpty()) << "file must end in a newline";
        if (!lines.isEmpty())
            lines.removeLast();
        return lines;
    }

    // A backlog of 1000 lines cut short by the exit: what was written is whole
    // and in order, and the last line counts the rest. Gives that count.
    static void expectBacklogWrittenOrCounted(const QByteArray& contents, int* dropped)
    {
        *dropped = -1;
        const QList<QByteArray> lines = linesOf(contents);
        ASSERT_GE(lines.size(), 2);
        for (int i = 0; i + 1 < lines.size(); ++i)
            ASSERT_TRUE(lines[i].endsWith("[probe.cpp:1 main] n" + QByteArray::number(i))) << lines[i].constData();
        const QRegularExpression note(QStringLiteral(R"(\[Logger\.cpp:\d+ DrainAtExit\] (\d+) queued lines dropped at exit$)"));
        const QRegularExpressionMatch m = note.match(QString::fromLatin1(lines.last()));
        ASSERT_TRUE(m.hasMatch()) << lines.last().constData() << " after " << lines.size() - 1 << " lines";
        *dropped = m.captured(1).toInt();
        EXPECT_EQ(*dropped + lines.size() - 1, 1000) << "written and dropped make the backlog";
    }

    static QByteArray outValue(const QByteArray& out, const QByteArray& key)
    {
        for (const QByteArray& line : out.split('\n')) {
            if (line.startsWith(key + ' '))
                return line.mid(key.size() + 1);
        }
        return {};
    }

    QTemporaryDir home;
    QString documents;
    QString logPath;
};

const QRegularExpression kLine(QStringLiteral(
    R"(^([0-9A-F]{32}) (\d+):(\d+) \[(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)\] (.*)$)"),
    QRegularExpression::DotMatchesEverythingOption);

TEST_F(MerxaLoggerTest, WritesTheLineFormatWithTheRunsMd5Id)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    const auto result = probe({QStringLiteral("format")});
    EXPECT_EQ(outValue(result.out, "CanDoLog"), "true");
    const QByteArray pid = result.out.split(' ').value(1);

    const QList<QByteArray> lines = linesOf(testsupport::readFile(logPath));
    const QString big = QString(10000, QLatin1Char('x')) + QLatin1Char('|');
    const QStringList expectedTails = {
        QStringLiteral("[Merxa:12 merxa_Init] Call Start."),
        QStringLiteral("TAG %s %n %d literally"),
        QStringLiteral("[probe.cpp:-3 fmt] n=42 s=abc"),
        QStringLiteral(R"([probe.cpp:4 fmt] a\nb\rc)"),
        QStringLiteral("[:5 ] "),
        QStringLiteral(" "),
        QStringLiteral("[probe.cpp:6 big] ") + big,
        QStringLiteral("[probe.cpp:7 edge] ") + QString(1023, QLatin1Char('e')),
        QStringLiteral("[probe.cpp:7 edge] ") + QString(1023, QLatin1Char('e')) + QLatin1Char('f'),
        QStringLiteral(R"([pro\nbe.cpp:8 fn\r] \n)") + QString(2499, QLatin1Char('z')) + QStringLiteral(R"(\r)")
            + QString(2498, QLatin1Char('z')) + QStringLiteral(R"(\n)"),
    };
    ASSERT_EQ(lines.size(), expectedTails.size());

    QString id;
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = kLine.match(QString::fromLatin1(lines[i]));
        ASSERT_TRUE(match.hasMatch()) << lines[i].left(200).constData();
        EXPECT_EQ(match.captured(2).toLatin1(), pid);
        EXPECT_EQ(match.captured(3).toLatin1(), pid) << "main thread's id is the process id";
        EXPECT_EQ(match.captured(5), expectedTails[i]);
        if (i == 0)
            id = match.captured(1);
        EXPECT_EQ(match.captured(1), id) << "one id for the run";
    }

    // The id is the MD5 of the process id followed by the time the logger was made,
    // which is at most a second before the first line.
    const QDateTime first = QDateTime::fromString(kLine.match(QString::fromLatin1(lines[0])).captured(4),
                                                  QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    bool idMatches = false;
    for (int back = 0; back <= 1; ++back) {
        const QByteArray seed = pid + first.addSecs(-back).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
        idMatches |= QCryptographicHash::hash(seed, QCryptographicHash::Md5).toHex().toUpper() == id.toLatin1();
    }
    EXPECT_TRUE(idMatches) << id.toStdString();
}

// The thread that logs pays one allocation per line at most (an occasional
// one more for waking the writer's queue), whatever the message's length.
TEST_F(MerxaLoggerTest, ALineCostsTheCallerOneAllocation)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    const auto result = probe({logPath}, QStringLiteral(LOGGER_ALLOC_PROBE_PATH));
    const QList<QByteArray> words = result.out.split('\n').value(0).split(' ');
    ASSERT_EQ(words.size(), 4) << result.out.constData();
    const long allocations = words[1].toLong();
    const long lines = words[3].toLong();
    EXPECT_GE(allocations, lines) << "the counter sees the library's allocations";
    EXPECT_LE(allocations, lines + lines / 8);
    EXPECT_EQ(outValue(result.out, "written"), "true");
    EXPECT_EQ(linesOf(testsupport::readFile(logPath)).size(), lines + 10);
}

TEST_F(MerxaLoggerTest, NothingHappensBeforeInitialize)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    const auto result = probe({QStringLiteral("before-init")});
    EXPECT_EQ(outValue(result.out, "LogExtension"), "false");
    EXPECT_EQ(outValue(result.out, "Log"), "false");
    EXPECT_EQ(outValue(result.out, "CanDoLog"), "false");
    EXPECT_FALSE(QFileInfo::exists(logPath));
}

TEST_F(MerxaLoggerTest, EachRunEmptiesTheFileOnceAndKeepsItsId)
{
    ASSERT_TRUE(testsupport::writeFile(logPath, "line of an earlier run\n"));
    probe({QStringLiteral("reinit")});
    const QList<QByteArray> run1 = linesOf(testsupport::readFile(logPath));
    ASSERT_EQ(run1.size(), 2);
    EXPECT_TRUE(run1[0].endsWith("[probe.cpp:1 first] one"));
    EXPECT_TRUE(run1[1].endsWith("[probe.cpp:2 second] two"));
    EXPECT_EQ(run1[0].left(32), run1[1].left(32));

    probe({QStringLiteral("reinit")});
    const QList<QByteArray> run2 = linesOf(testsupport::readFile(logPath));
    ASSERT_EQ(run2.size(), 2);
    EXPECT_NE(run2[0].left(32), run1[0].left(32)) << "another process, another id";
}

// A removed log turns logging off silently, as its owner meant; a link to
// nothing put in its place says so once on stderr, as the other refusals do.
TEST_F(MerxaLoggerTest, ARemovedFileTurnsLoggingOffForGood)
{
    for (const char* replacement : {"", "dangling-link"}) {
        SCOPED_TRACE(replacement);
        QDir(documents).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(documents));
        QStringList args = {QStringLiteral("delete"), logPath};
        if (*replacement)
            args << QString::fromLatin1(replacement);
        const auto result = probe(args);
        EXPECT_EQ(outValue(result.out, "after-remove"), "true") << "queued before the removal is noticed";
        EXPECT_EQ(outValue(result.out, "turned-off"), "true");
        EXPECT_EQ(outValue(result.out, "later"), "false");
        EXPECT_EQ(outValue(result.out, "Log"), "false");
        EXPECT_FALSE(QFileInfo::exists(logPath)) << "the file is not created again";
        if (*replacement) {
            EXPECT_EQ(result.err, "MERXA-LOG: " + QFile::encodeName(logPath) + " not used: a link to nothing\n");
            EXPECT_TRUE(QFileInfo(logPath).isSymLink());
        } else {
            EXPECT_TRUE(result.err.isEmpty()) << result.err.constData();
        }
    }
}

TEST_F(MerxaLoggerTest, NoUsableLogPathDisablesLogging)
{
    struct Case {
        const char* name;
        std::function<void(const QString& documents, const QString& logPath)> prepare;
        bool folderAtPathKept;
        const char* said = nullptr; // on stderr, once
    };
    const Case cases[] = {
        {"no Documents folder", [](const QString&, const QString&) {}, false},
        {"a folder at the log path",
         [](const QString&, const QString& path) {
             QDir().mkpath(path);
             testsupport::writeFile(path + QStringLiteral("/keep.txt"), "mine");
         },
         true, "a folder"},
        {"a pipe of the user's own at the log path",
         [](const QString& documents, const QString& path) {
             QDir().mkpath(documents);
             ::mkfifo(QFile::encodeName(path).constData(), 0600);
         },
         false, "not a plain file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home.path()).removeRecursively();
        QDir().mkpath(home.path());
        c.prepare(documents, logPath);
        const auto result = probe({QStringLiteral("disabled")});
        EXPECT_EQ(outValue(result.out, "CanDoLog"), "false");
        EXPECT_EQ(outValue(result.out, "LogExtension"), "false");
        if (c.folderAtPathKept) {
            EXPECT_EQ(testsupport::readFile(logPath + QStringLiteral("/keep.txt")), "mine");
        } else if (!c.said) {
            EXPECT_FALSE(QFileInfo::exists(documents));
        }
        if (c.said) {
            EXPECT_EQ(result.err, "MERXA-LOG: " + QFile::encodeName(logPath) + " not used: " + c.said + "\n");
        } else {
            EXPECT_TRUE(result.err.isEmpty()) << result.err.constData();
        }
    }
}

TEST_F(MerxaLoggerTest, UsesTheXdgDocumentsFolderWithOrWithoutTrailingSlash)
{
    for (const char* entry : {"XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", "XDG_DOCUMENTS_DIR=\"$HOME/Papers/\"\n"}) {
        SCOPED_TRACE(entry);
        QDir(home.filePath(QStringLiteral("Papers"))).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("Papers"))));
        ASSERT_TRUE(testsupport::writeFile(home.filePath(QStringLiteral(".config/user-dirs.dirs")), entry));
        probe({QStringLiteral("reinit")});
        EXPECT_EQ(linesOf(testsupport::readFile(home.filePath(QStringLiteral("Papers/MERXA-LOG.log")))).size(), 2);
        EXPECT_FALSE(QFileInfo::exists(logPath));
    }
}

TEST_F(MerxaLoggerTest, KeepsEachThreadsOrderAndWholeLines)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    const auto result = probe({QStringLiteral("threads"), logPath});
    EXPECT_EQ(outValue(result.out, "written"), "true");
    const QList<QByteArray> lines = linesOf(testsupport::readFile(logPath));
    ASSERT_EQ(lines.size(), 8 * 400) << "every line reaches the file, once";

    const QRegularExpression tail(QStringLiteral(R"(\[probe\.cpp:(\d) worker\] t(\d) n(\d+)$)"));
    std::map<int, int> next;
    std::map<int, QString> threadOf;
    for (const QByteArray& line : lines) {
        const QRegularExpressionMatch m = kLine.match(QString::fromLatin1(line));
        ASSERT_TRUE(m.hasMatch()) << line.constData();
        const QRegularExpressionMatch t = tail.match(m.captured(5));
        ASSERT_TRUE(t.hasMatch()) << line.constData();
        const int worker = t.captured(2).toInt();
        EXPECT_EQ(t.captured(1).toInt(), worker);
        EXPECT_EQ(t.captured(3).toInt(), next[worker]++) << "order of worker " << worker;
        if (threadOf.count(worker)) {
            EXPECT_EQ(threadOf[worker], m.captured(3));
        }
        threadOf[worker] = m.captured(3);
    }
}

// A child forked while the parent's writer is busy has a writer of its own:
// it writes its lines (never the parent's), and ends. Each waits until its
// writer has written its lines (what the exit's drain leaves it may drop),
// so every line is counted exactly.
TEST_F(MerxaLoggerTest, AForkedChildLogsAndEnds)
{
    struct Case {
        const char* action;
        int childLines;
    };
    const Case cases[] = {{"log-return", 1000}, {"silent", 0}, {"log-_exit", 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        QDir(documents).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(documents));
        const auto result = probe({QStringLiteral("fork"), QString::fromLatin1(c.action), logPath});
        EXPECT_EQ(outValue(result.out, "child"), "exited 0") << result.out.constData();
        EXPECT_EQ(outValue(result.out, "parent-written"), "true");
        const QByteArray parentPid = result.out.split(' ').value(1);
        const QByteArray childPid = outValue(result.out, "child-pid");

        std::map<QByteArray, int> perPid;
        int childMain = 0;
        int childSecond = 0;
        for (const QByteArray& line : linesOf(testsupport::readFile(logPath))) {
            const QRegularExpressionMatch m = kLine.match(QString::fromLatin1(line));
            ASSERT_TRUE(m.hasMatch()) << line.left(200).constData();
            const QByteArray pid = m.captured(2).toLatin1();
            ++perPid[pid];
            if (pid == childPid) {
                const QString tail = m.captured(5);
                EXPECT_TRUE(tail.startsWith(QStringLiteral("[probe.cpp:"))) << line.constData();
                EXPECT_EQ(tail.contains(QStringLiteral("main n")) ? childMain++ : childSecond++,
                          tail.section(QLatin1Char('n'), -1).toInt()) << "order in the child: " << line.constData();
            }
        }
        EXPECT_EQ(perPid.size(), c.childLines ? 2u : 1u);
        EXPECT_EQ(perPid[parentPid], 20000 + 1) << "the parent's lines, once each";
        EXPECT_EQ(perPid[childPid], c.childLines) << "the child's lines, and none of the parent's";
    }
}

// Sixteen threads log long lines while main returns: once the exit drain
// ends nothing more is written, so the file holds whole lines only (a write
// the process ends in the middle of stops at a page boundary), and a line on
// what the exit dropped can only come last.
TEST_F(MerxaLoggerTest, ExitWhileThreadsLogLeavesWholeLines)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    const QRegularExpression dropped(QStringLiteral(R"(^\[Logger\.cpp:\d+ DrainAtExit\] \d+ queued lines dropped at exit$)"));
    const QRegularExpression full(QStringLiteral(R"(^\[Logger\.cpp:\d+ WriteLogToFile\] \d+ lines dropped: the queue was full$)"));
    for (int run = 0; run < 8; ++run) {
        SCOPED_TRACE(run);
        probe({QStringLiteral("exit-while-logging"), logPath});
        const QByteArray contents = testsupport::readFile(logPath);
        ASSERT_TRUE(contents.endsWith('\n')) << "the last of " << contents.size() << " bytes ends no line";
        const QList<QByteArray> lines = linesOf(contents);
        ASSERT_FALSE(lines.isEmpty());
        for (int i = 0; i < lines.size(); ++i) {
            const QByteArray& line = lines[i];
            // "... worker] tT nN lenL " then L times 'f' and "|"
            const qsizetype len = line.indexOf(" worker] t") >= 0 ? line.indexOf(" len") : -1;
            if (len >= 0) {
                const qsizetype filler = line.indexOf(' ', len + 1) + 1;
                ASSERT_GT(filler, 0) << "line " << i << " was cut";
                ASSERT_TRUE(line.endsWith('|')) << "line " << i << " was cut";
                ASSERT_EQ(line.size() - filler - 1, line.mid(len + 4, filler - len - 5).toInt()) << "line " << i << " was cut";
                continue;
            }
            const QRegularExpressionMatch m = kLine.match(QString::fromLatin1(line));
            ASSERT_TRUE(m.hasMatch()) << "line " << i << ": " << line.left(120).constData();
            if (full.match(m.captured(5)).hasMatch())
                continue;
            EXPECT_TRUE(dropped.match(m.captured(5)).hasMatch()) << line.left(200).constData();
            EXPECT_EQ(i, lines.size() - 1) << "the line on what was dropped comes last";
        }
    }
}

// With a writer slowed to 5 ms a line, the 1000 lines queued when main
// returns would take five seconds; the exit drain gives up at its bound of
// two and says how many it dropped. Every line it wrote is whole, in order.
TEST_F(MerxaLoggerTest, ExitDrainIsBoundedAndCountsWhatItDrops)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    probe({QStringLiteral("backlog"), QStringLiteral("1000"), QStringLiteral("5000")});

    int dropped = -1;
    expectBacklogWrittenOrCounted(testsupport::readFile(logPath), &dropped);
    EXPECT_GT(dropped, 0);
}

// A writer held in an open() of the log that never returns (a stalled file
// system) does not hold the exit beyond its bound; nothing is cut.
TEST_F(MerxaLoggerTest, TheExitEndsWhileTheWritersOpenHangs)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    QElapsedTimer timer;
    timer.start();
    const auto result = probe({QStringLiteral("exit-held")});
    const qint64 took = timer.elapsed();
    EXPECT_EQ(outValue(result.out, "held"), "true");
    // The bound is two seconds; a loaded machine adds its own, a hang never ends.
    EXPECT_LT(took, 15000) << "the exit waited for the held open()";
    EXPECT_TRUE(testsupport::readFile(logPath).isEmpty());
}

// The line on what the exit dropped is written within the exit's bound too:
// an open() of the log that stops answering just then holds a thread of the
// logger, never the exit itself.
TEST_F(MerxaLoggerTest, TheExitsOwnLineDoesNotHoldTheExitOnAStalledOpen)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    QElapsedTimer timer;
    timer.start();
    probe({QStringLiteral("exit-note-held")});
    // The bound is two seconds; a loaded machine adds its own, a hang never ends.
    EXPECT_LT(timer.elapsed(), 15000) << "the exit waited for its own open()";
    int dropped = -1;
    expectBacklogWrittenOrCounted(testsupport::readFile(logPath), &dropped);
}

// Once the process's exit has begun, nothing more is taken: Log says so, and
// so does CanDoLog. A thread logs until Log first says false, and an exit
// handler that runs after the library's waits for its answer.
TEST_F(MerxaLoggerTest, OnceTheExitBeganLogAndCanDoLogSayFalse)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    const auto result = probe({QStringLiteral("through-exit")}, QStringLiteral(LOGGER_LATE_PROBE_PATH));
    EXPECT_EQ(outValue(result.out, "early-refusal"), "false") << result.out.constData();
    EXPECT_EQ(outValue(result.out, "refused"), "CanDoLog false") << result.out.constData();
    const QList<QByteArray> lines = linesOf(testsupport::readFile(logPath));
    ASSERT_FALSE(lines.isEmpty());
    for (const QByteArray& line : lines)
        EXPECT_TRUE(line.endsWith("tag through the exit") || line.contains("dropped")) << line.constData();
}

// A logger first started from an exit handler that runs after the
// library's own (one registered before the library was loaded) takes no
// line: none can be cut off by the process's end, none lost uncounted.
TEST_F(MerxaLoggerTest, ALoggerStartedAfterTheExitBeganTakesNoLine)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const auto result = probe({}, QStringLiteral(LOGGER_LATE_PROBE_PATH));
        EXPECT_EQ(outValue(result.out, "Log"), "false") << result.out.constData();
        EXPECT_EQ(outValue(result.out, "CanDoLog"), "false");
        const QByteArray contents = testsupport::readFile(logPath);
        EXPECT_TRUE(contents.isEmpty()) << contents.size() << " bytes, ending "
                                        << contents.right(40).constData();
    }
}

// Every line Log took is written or counted, also one whose call was under
// way when the exit began: threads log long texts while main returns, each
// until Log says false, and the host counts what Log took.
TEST_F(MerxaLoggerTest, EveryLineTakenAsTheExitBeginsIsWrittenOrCounted)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    const QRegularExpression note(QStringLiteral(
        R"(\] (\d+) (lines dropped: the queue was full|queued lines dropped at exit)$)"));
    for (int run = 0; run < 5; ++run) {
        SCOPED_TRACE(run);
        const auto result = probe({QStringLiteral("accounting")}, QStringLiteral(LOGGER_LATE_PROBE_PATH));
        ASSERT_EQ(outValue(result.out, "stopped"), "4") << result.out.constData();
        qint64 written = 0;
        qint64 counted = 0;
        for (const QByteArray& line : linesOf(testsupport::readFile(logPath))) {
            const QRegularExpressionMatch m = note.match(QString::fromLatin1(line.right(80)));
            if (m.hasMatch())
                counted += m.captured(1).toLongLong();
            else
                written += line.endsWith("] tag http://user:***@host/");
        }
        EXPECT_EQ(written + counted, outValue(result.out, "accepted").toLongLong())
            << written << " written, " << counted << " counted as dropped";
    }
}

// Threads that log without pause while main returns fill the queue, and keep
// it full: it holds a bounded amount (the process stays far below 1 GiB, which
// an unbounded queue passed within seconds), the lines beyond it are dropped
// and counted, and the exit, bounded, leaves what it could not write counted
// and unfreed, so the process ends soon after main returns. (An exit that
// freed millions of lines one by one, against threads that keep allocating,
// took half a minute and more.)
TEST_F(MerxaLoggerTest, ThreadsLoggingWithoutPauseNeitherHoldTheExitNorGrowTheQueue)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    const auto result = probe({QStringLiteral("flood"), QStringLiteral("4"), logPath});
    EXPECT_EQ(outValue(result.out, "full"), "true") << "the threads filled the queue before main returned";

    const QList<QByteArray> lines = linesOf(testsupport::readFile(logPath));
    ASSERT_FALSE(lines.isEmpty());
    const QRegularExpression note(QStringLiteral(
        R"(^\[Logger\.cpp:\d+ (WriteLogToFile|DrainAtExit)\] (\d+) (lines dropped: the queue was full|queued lines dropped at exit)$)"));
    const QRegularExpression flood(QStringLiteral(R"(^\[probe\.cpp:(\d) flood\] t(\d) n(\d+)$)"));
    qint64 droppedWhenFull = 0;
    int exitNotes = 0;
    std::map<int, qint64> next;
    for (int i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch m = kLine.match(QString::fromLatin1(lines[i]));
        ASSERT_TRUE(m.hasMatch()) << "line " << i << ": " << lines[i].left(200).constData();
        const QRegularExpressionMatch f = flood.match(m.captured(5));
        if (f.hasMatch()) {
            const int worker = f.captured(2).toInt();
            EXPECT_GE(f.captured(3).toLongLong(), next[worker]) << "order of worker " << worker;
            next[worker] = f.captured(3).toLongLong() + 1;
            continue;
        }
        const QRegularExpressionMatch n = note.match(m.captured(5));
        ASSERT_TRUE(n.hasMatch()) << lines[i].left(200).constData();
        if (n.captured(1) == QStringLiteral("DrainAtExit")) {
            ++exitNotes;
            EXPECT_EQ(i, lines.size() - 1) << "the line on what the exit dropped comes last";
        } else {
            droppedWhenFull += n.captured(2).toLongLong();
        }
    }
    EXPECT_GT(droppedWhenFull, 0);
    EXPECT_LE(exitNotes, 1);
    std::printf("lines written %lld, dropped when full %lld, at exit: %s\n", static_cast<long long>(lines.size()),
                static_cast<long long>(droppedWhenFull), exitNotes ? lines.last().mid(lines.last().lastIndexOf(']') + 2).constData() : "none");
}

// Lines dropped while the queue was full are counted in the log as soon as
// the writer has caught up, also when nothing more is logged.
TEST_F(MerxaLoggerTest, DroppedLinesAreCountedOnceTheWriterCaughtUp)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    const auto result = probe({QStringLiteral("overflow-then-quiet"), logPath});
    EXPECT_EQ(outValue(result.out, "noted"), "true");
    const QRegularExpression full(QStringLiteral(R"(\] (\d+) lines dropped: the queue was full$)"));
    const QRegularExpression atExit(QStringLiteral(R"(\] (\d+) queued lines dropped at exit$)"));
    qint64 written = 0;
    qint64 dropped = 0;
    qint64 droppedAtExit = 0; // a loaded machine may not write the backlog within the exit's bound
    for (const QByteArray& line : linesOf(testsupport::readFile(logPath))) {
        const QRegularExpressionMatch m = full.match(QString::fromLatin1(line));
        const QRegularExpressionMatch e = atExit.match(QString::fromLatin1(line));
        if (m.hasMatch())
            dropped += m.captured(1).toLongLong();
        else if (e.hasMatch())
            droppedAtExit += e.captured(1).toLongLong();
        else
            written += line.contains(" main] t");
    }
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(written + dropped + droppedAtExit, 400000) << "written and dropped make what was logged";
}

// A line cut short at the end of the file by another writer of it (a forked
// child's logger on a full disk, which then ended) is not joined to the
// next line of ours: that starts a line of its own.
TEST_F(MerxaLoggerTest, ALineAnotherWriterLeftCutShortIsNotJoinedToTheNext)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    const auto result = probe({QStringLiteral("foreign-cut"), logPath});
    EXPECT_EQ(outValue(result.out, "written"), "true") << result.out.constData();
    const QList<QByteArray> lines = linesOf(testsupport::readFile(logPath));
    ASSERT_EQ(lines.size(), 3) << testsupport::readFile(logPath).constData();
    EXPECT_TRUE(lines[0].endsWith("[probe.cpp:1 main] before")) << lines[0].constData();
    EXPECT_EQ(lines[1], "cut short by a full disk");
    EXPECT_TRUE(lines[2].endsWith("[probe.cpp:2 main] after")) << lines[2].constData();
}

// A child forked while lines wait for the parent's writer leaves them to the
// parent: it frees none of them on its way out of fork(), which would cost
// it time for every line queued (seconds for a million).
TEST_F(MerxaLoggerTest, AForkedChildLeavesThePendingLinesOfItsParentAlone)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    const auto result = probe({QStringLiteral("fork-backlog"), QStringLiteral("20000"), logPath},
                              QStringLiteral(LOGGER_ALLOC_PROBE_PATH));
    EXPECT_EQ(outValue(result.out, "held"), "true") << "the lines were queued behind a held writer";
    EXPECT_EQ(outValue(result.out, "child"), "exited 0") << result.out.constData();
    EXPECT_EQ(outValue(result.out, "child-frees"), "0");
    EXPECT_EQ(outValue(result.out, "parent-written"), "true");
    const QList<QByteArray> lines = linesOf(testsupport::readFile(logPath));
    ASSERT_EQ(lines.size(), 20001) << "the parent wrote them all";
    EXPECT_TRUE(lines.last().endsWith("[probe.cpp:2 main] n19999"));
}

// What a forked child parks of its parent's (queued lines, a queue's blocks)
// stays where a leak checker sees it in the next generation too: a child
// that forks in turn, while its parent's lines are still parked, has a
// grandchild that ends as cleanly as the child (a build with sanitizers ends
// a process that leaks with a failure).
TEST_F(MerxaLoggerTest, AGrandchildEndsAsCleanlyAsAChild)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    const auto result = probe({QStringLiteral("fork"), QStringLiteral("fork-again"), logPath});
    EXPECT_EQ(outValue(result.out, "child"), "exited 0") << result.out.constData();
    EXPECT_EQ(outValue(result.out, "grandchild"), "exited 0") << result.out.constData();
}

// A child forked while another thread of the parent is inside the C
// library's or Qt's local time (which hold the time zone's lock there) gets
// that lock held by nobody: the child's first line takes its local time
// without it. Threads log, taking the time at every line, while others read
// the local time through localtime_r, QDateTime and QLocale, one of them
// setting the zone anew at each read, which holds the C library's lock the
// longest; main forks children one by one, each logging a line (a child
// forked at the wrong instant is rare among the logger's threads alone,
// hence so many). A child that does not end within twenty seconds has hung.
// A busy machine forks a process with a dozen busy threads slowly: each
// case forks for twenty seconds at most.
TEST_F(MerxaLoggerTest, ChildrenForkedWhileThreadsTakeTheTimeLogAndEnd)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer's allocator keeps its locks across fork(): a child forked while the "
                    "logging threads allocate hangs at its first allocation, whatever the logger does";
#endif
    ASSERT_TRUE(QDir().mkpath(documents));
    struct Case {
        const char* name;
        const char* readers;
        const char* forks;
    };
    const Case cases[] = {
        {"the logger's threads alone", "0", "300"},
        // (The first reader holds the zone lock longest: a logger that took
        // the local time through the C library hangs a child within a few
        // dozen forks.)
        {"threads reading the local time beside them", "4", "150"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = probe({QStringLiteral("fork-while-logging"), QString::fromLatin1(c.forks),
                                   QString::fromLatin1(c.readers), QStringLiteral("20")});
        EXPECT_EQ(outValue(result.out, "hung"), "0") << "a child hung at its first line";
        const int children = outValue(result.out, "children").toInt();
        EXPECT_GE(children, 30) << result.out.constData();
        EXPECT_LE(children, QByteArray(c.forks).toInt());
        std::printf("%d children forked\n", children);
        if (QByteArray(c.readers) != "0") {
            EXPECT_GT(outValue(result.out, "reads").toLong(), 0);
        }
    }
}

// A child whose parent never took a local time (the logger is first started
// in the child) stamps its lines with the local time, not UTC, in a zone
// with an odd offset.
TEST_F(MerxaLoggerTest, ALoggerFirstStartedInAForkedChildWritesTheLocalTime)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    const auto result = probe({QStringLiteral("init-in-child")}, QStringLiteral(LOGGER_PROBE_PATH),
                              {{QStringLiteral("TZ"), QStringLiteral("Asia/Kathmandu")}});
    EXPECT_EQ(outValue(result.out, "child"), "exited 0") << result.out.constData();
    const QByteArray before = outValue(result.out, "local-before");
    const QByteArray after = outValue(result.out, "local-after");
    const QList<QByteArray> lines = linesOf(testsupport::readFile(logPath));
    ASSERT_EQ(lines.size(), 1);
    const QRegularExpressionMatch m = kLine.match(QString::fromLatin1(lines[0]));
    ASSERT_TRUE(m.hasMatch()) << lines[0].constData();
    const QByteArray stamped = m.captured(4).toLatin1();
    // The same "%F %T" form: text order is time order.
    EXPECT_LE(before, stamped) << "local time " << before.constData() << "..." << after.constData();
    EXPECT_LE(stamped, after) << "local time " << before.constData() << "..." << after.constData();
}

// The log may hold addresses with passwords: it is its owner's alone, whatever
// the umask and whatever file an earlier run left.
TEST_F(MerxaLoggerTest, TheLogFileIsReadableByItsOwnerAlone)
{
    struct Case {
        const char* name;
        const char* umask;
        bool earlierFile;
    };
    const Case cases[] = {
        {"permissive umask", "0", false},
        {"usual umask, a world-readable file of an earlier run", "022", true},
        {"umask without the owner's write bit", "277", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(documents).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(documents));
        if (c.earlierFile) {
            ASSERT_TRUE(testsupport::writeFile(logPath, "earlier\n"));
            ASSERT_EQ(::chmod(QFile::encodeName(logPath).constData(), 0644), 0);
        }
        probe({QStringLiteral("texts"), QString::fromLatin1(c.umask), QStringLiteral("one")});
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(logPath).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(linesOf(testsupport::readFile(logPath)).size(), 2) << "the lines of this run only";
    }
}

TEST_F(MerxaLoggerTest, AFilePutInTheLogsPlaceIsMadeTheOwnersAlone)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    probe({QStringLiteral("replaced"), logPath});
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(logPath).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    const QList<QByteArray> lines = linesOf(testsupport::readFile(logPath));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "other");
    EXPECT_TRUE(lines[1].endsWith("[probe.cpp:2 main] after"));
}

TEST_F(MerxaLoggerTest, PasswordsOfAddressesAreMasked)
{
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString longTail = QString(3000, QLatin1Char('q'));
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("Call End. Ret[2:1]: [Global] WebUrl:http://user:secret@127.0.0.1:8765/web "
                        "WorkflowsUrl:https://flows.example.com ConfigUrl:https://a:b@h/c.json LocalizationUrl: Debug:1"),
         QStringLiteral("Call End. Ret[2:1]: [Global] WebUrl:http://user:***@127.0.0.1:8765/web "
                        "WorkflowsUrl:https://flows.example.com ConfigUrl:https://a:***@h/c.json LocalizationUrl: Debug:1")},
        {QStringLiteral("HTTP://U:p@ss@host?x=1"), QStringLiteral("HTTP://U:***@host?x=1")},
        {QStringLiteral("ftp://anonymous@host/ and https://user:@host/"), QStringLiteral("ftp://anonymous@host/ and https://user:@host/")},
        {QStringLiteral("http://host:8080/path@x?q=a:b@c#f:g@h"), QStringLiteral("http://host:8080/path@x?q=a:b@c#f:g@h")},
        {QStringLiteral("mailto:a:b@c, http://u:p, ://u:p@h"), QStringLiteral("mailto:a:b@c, http://u:p, ://u:p@h")},
        {QStringLiteral("navigate to url:https://u:pw@h/intro/en.html?debug=1 ") + longTail,
         QStringLiteral("navigate to url:https://u:***@h/intro/en.html?debug=1 ") + longTail},
    };
    QStringList args = {QStringLiteral("texts"), QStringLiteral("077")};
    for (const auto& c : cases)
        args << c.first;
    probe(args);
    const QList<QByteArray> lines = linesOf(testsupport::readFile(logPath));
    ASSERT_EQ(lines.size(), 2 * cases.size());
    for (int i = 0; i < cases.size(); ++i) {
        const QString written = kLine.match(QString::fromLatin1(lines[2 * i])).captured(5);
        EXPECT_EQ(written, QStringLiteral("[probe.cpp:%1 texts] ").arg(i + 3) + cases[i].second);
        EXPECT_EQ(kLine.match(QString::fromLatin1(lines[2 * i + 1])).captured(5), QStringLiteral("tag ") + cases[i].second);
    }
}

} // namespace

// The XML log in a child forked while other threads of its parent are inside
// Qt's or the C library's local time: the child writes its entry, with the
// time text its parent would have written, and ends.
#include <gtest/gtest.h>

#include "kvplatformutilities/cvqlogwriter.h"

#include "testsupport.h"
#include "waituntil.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray kSettings =
    "<LogSettings><ls:Enable>true</ls:Enable><ls:Level>LogDebug</ls:Level>"
    "<ls:IncludeCategory>*</ls:IncludeCategory></LogSettings>";

class LogWriterForkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString settings = m_dir.filePath("settings.xml");
        ASSERT_TRUE(testsupport::writeFile(settings, kSettings));
        m_folder = m_dir.filePath("logs/");
        ASSERT_TRUE(QDir().mkpath(m_folder));
        CvqLogWriter::Init(CString(settings), CString(m_folder));
    }
    void TearDown() override
    {
        CvqLogWriter::Uninitialize();
        QLocale::setDefault(QLocale::system());
    }

    // Waits for the child with a bound that only catches a hang; a child
    // still running then is killed. True when it exited 0.
    static bool reap(pid_t child, bool& hung)
    {
        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        pid_t done = 0;
        while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        hung = done == 0;
        if (hung) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    QTemporaryDir m_dir;
    QString m_folder;
};

// Threads read the local time through the C library, QDateTime and QLocale
// without pause, and one writes entries, while children are forked one by
// one; each writes an entry and ends. (A fork at the wrong instant is rare,
// hence so many.) The first reader names the zone anew at each read (two
// names of one zone file), so the C library holds its time zone lock around
// a look at that file, the longest it holds it: a child that took it would
// hang within a few forks. A busy machine forks this process slowly: the
// test forks for twenty seconds at most.
TEST_F(LogWriterForkTest, ChildrenForkedWhileThreadsReadTheClockWriteTheirEntryAndEnd)
{
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the address sanitizer's allocator keeps its locks across fork()";
#endif
    constexpr int kReaders = 4, kChildren = 400, kFewestChildren = 30;
    // Both names set in place: the environment is not reallocated while
    // other threads read it.
    const QByteArray zone = qgetenv("TZ");
    const bool zoneSet = qEnvironmentVariableIsSet("TZ");
    const QByteArray file = zone.isEmpty() ? QByteArray("/etc/localtime") : zone.startsWith(':') ? zone.mid(1) : zone;
    const QByteArray names[] = {':' + file, file};
    ::setenv("TZ", names[0].constData(), 1);
    ::tzset();
    struct RestoreZone {
        QByteArray zone;
        bool set;
        ~RestoreZone()
        {
            set ? void(::setenv("TZ", zone.constData(), 1)) : void(::unsetenv("TZ"));
            ::tzset();
        }
    };
    std::atomic<bool> stop {false};
    std::atomic<long> reads {0};
    std::vector<std::thread> threads;
    // Declared after the zone's restorer: the threads end before it runs.
    struct StopThreads {
        std::atomic<bool>& stop;
        std::vector<std::thread>& threads;
        ~StopThreads()
        {
            stop = true;
            for (auto& thread : threads) {
                if (thread.joinable())
                    thread.join();
            }
        }
    };
    const RestoreZone restoreZone {zone, zoneSet};
    const StopThreads stopThreads {stop, threads};
    threads.emplace_back([&] {
        for (long i = 0; !stop.load(); ++i) {
            ::setenv("TZ", names[i % 2].constData(), 1);
            ::tzset();
            reads.fetch_add(1, std::memory_order_relaxed);
        }
    });
    for (int r = 1; r < kReaders; ++r) {
        threads.emplace_back([&, r] {
            const QLocale locale;
            for (long i = 0; !stop.load(); ++i) {
                const std::time_t when = std::time(nullptr) + i % 100000;
                std::tm local {};
                switch ((r + i) % 3) {
                case 0:
                    ::localtime_r(&when, &local);
                    break;
                case 1:
                    (void)QDateTime::currentDateTime().toString();
                    break;
                default:
                    (void)locale.toString(QDateTime::fromSecsSinceEpoch(when), QLocale::LongFormat);
                    break;
                }
                reads.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    threads.emplace_back([&] {
        for (long n = 0; !stop.load(); ++n)
            CvqLogWriter::Log(CvqLogWriter::LogInfo, CString(QStringLiteral("P-n%1:").arg(n)));
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return reads.load() > 1000; }));

    int hung = 0, failed = 0, forked = 0;
    const auto forkUntil = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (; forked < kChildren && hung == 0 && std::chrono::steady_clock::now() < forkUntil; ++forked) {
        // Made before the fork: QString::arg sets up Qt's locale data once,
        // behind a guard a reading thread may hold at the fork.
        const CString text(QStringLiteral("C%1-n0:child").arg(forked));
        const pid_t child = ::fork();
        if (child == 0) {
            CvqLogWriter::Log(CvqLogWriter::LogInfo, text);
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        bool childHung = false;
        if (!reap(child, childHung))
            ++failed;
        hung += childHung;
    }
    stop = true;
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(hung, 0) << "after " << forked << " children";
    EXPECT_EQ(failed, 0);
    EXPECT_GE(forked, kFewestChildren);
    std::printf("%d children forked\n", forked);
    QByteArray log;   // the active file and any moved aside
    for (const QString& name : QDir(m_folder).entryList(QDir::Files))
        log += testsupport::readFile(QDir(m_folder).filePath(name));
    EXPECT_TRUE(log.contains("C0-n0:child"));
    EXPECT_TRUE(log.contains(QStringLiteral("C%1-n0:child").arg(forked - 1).toUtf8()));
}

// The child's time text is its parent's, in the locales' own patterns: names
// of days and months, 12-hour clocks, other digits, quoted text, the zone.
TEST_F(LogWriterForkTest, AForkedChildWritesTheTimeTextItsParentWould)
{
    const char* const locales[] = {"C", "en_US", "de_DE", "fr_FR", "ru_RU", "ja_JP", "zh_CN", "ar_EG", "fa_IR", "hi_IN"};
    for (const char* name : locales) {
        for (const CFDateFormatterStyle style : {kCFDateFormatterShortStyle, kCFDateFormatterLongStyle}) {
            SCOPED_TRACE(std::string(name) + (style == kCFDateFormatterShortStyle ? " short" : " long"));
            QLocale::setDefault(QLocale(QString::fromLatin1(name)));
            // Parent and child read the clock in the same second (tried again
            // when a second passed between).
            for (int attempt = 0; attempt < 5; ++attempt) {
                const std::time_t before = std::time(nullptr);
                const QString parent = CvqLogWriter::CurrentTimeString(style).ToQString();
                int pipeEnds[2];
                ASSERT_EQ(::pipe(pipeEnds), 0);
                const pid_t child = ::fork();
                if (child == 0) {
                    const QByteArray text = CvqLogWriter::CurrentTimeString(style).ToQString().toUtf8();
                    const bool whole = ::write(pipeEnds[1], text.constData(), size_t(text.size())) == text.size();
                    ::_exit(whole ? 0 : 1);
                }
                ASSERT_GT(child, 0);
                ::close(pipeEnds[1]);
                QByteArray written;
                char buffer[512];
                ssize_t n = 0;
                while ((n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
                    written.append(buffer, n);
                ::close(pipeEnds[0]);
                bool hung = false;
                EXPECT_TRUE(reap(child, hung));
                if (std::time(nullptr) != before)
                    continue;
                EXPECT_EQ(QString::fromUtf8(written), parent);
                EXPECT_EQ(parent, QLocale().toString(QDateTime::fromSecsSinceEpoch(before),
                                                     style == kCFDateFormatterShortStyle ? QLocale::ShortFormat
                                                                                         : QLocale::LongFormat));
                break;
            }
        }
    }
}

} // namespace

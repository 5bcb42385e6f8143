// Drives the logger's C interface as an SDK library would, one scenario per
// run, and prints what the test needs to check (results, ids) on stdout.
#include "MerxaLogger.h"

#include "heldlogwrites.h"
#include "logfilelines.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <QDateTime>
#include <QLocale>

#include <csignal>
#include <ctime>
#include <cstdlib>
#include <fstream>

#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* b(bool value)
{
    return value ? "true" : "false";
}

bool fileContains(const char* path, const char* text)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return false;
    std::string contents;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        contents.append(buffer, n);
    std::fclose(file);
    return contents.find(text) != std::string::npos;
}

// Polls for at most `seconds`.
template <typename Condition>
bool waitFor(Condition condition, int seconds = 5)
{
    for (int i = 0; i < seconds * 100; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Starts the logger and waits until its first line, "before", is in the file.
bool startWithALineWritten(const char* path)
{
    InitializeLogger(nullptr);
    LogExtension("probe.cpp", 1, "main", "before");
    return waitFor([&] { return fileContains(path, "before"); });
}

// Waits at most a minute for the child (it waits for its own lines, and a
// sanitizer's exit checks on a loaded machine take long); one still running
// then has hung and is killed. Prints how it ended.
void reapChild(pid_t child)
{
    int status = 0;
    bool ended = waitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, 60);
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        std::printf("child hung\n");
        return;
    }
    if (WIFEXITED(status))
        std::printf("child exited %d\n", WEXITSTATUS(status));
    else
        std::printf("child signalled %d\n", WTERMSIG(status));
}

// The child's part of the fork scenario; returns main's result, or ends the
// child itself.
int forkedChild(const std::string& action, const char* path)
{
    if (action == "silent")
        return 0;
    if (action == "fork-again") {
        // The child forks in turn; the grandchild ends as the child would
        // (main returns), and the child prints how.
        const pid_t grandchild = fork();
        if (grandchild < 0)
            return 3;
        if (grandchild == 0)
            return 0;
        int status = 0;
        const bool ended = waitFor([&] { return waitpid(grandchild, &status, WNOHANG) == grandchild; }, 15);
        if (!ended) {
            kill(grandchild, SIGKILL);
            waitpid(grandchild, &status, 0);
        }
        std::printf("grandchild %s %d\n", !ended ? "hung" : WIFEXITED(status) ? "exited" : "signalled",
                    !ended ? 0 : WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        std::fflush(stdout);
        return 0;
    }
    std::thread second([] {
        for (int i = 0; i < 500; ++i)
            LogExtension("probe.cpp", 2, "child", "second n%d", i);
    });
    for (int i = 0; i < 500; ++i)
        LogExtension("probe.cpp", 1, "child", "main n%d", i);
    second.join();
    // The child's own writer writes them while it lives (the exit's drain,
    // bounded, promises nothing on a busy machine; _exit runs none).
    const bool written = waitFor([&] { return fileContains(path, "main n499") && fileContains(path, "second n499"); }, 30);
    if (action == "log-_exit") {
        std::fflush(stdout);
        _exit(written ? 0 : 1);
    }
    return written ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string scenario = argv[1];
    std::printf("pid %d tid %d\n", static_cast<int>(getpid()), static_cast<int>(gettid()));

    if (scenario == "before-init") {
        std::printf("LogExtension %s\n", b(LogExtension("probe.cpp", 1, "main", "x")));
        std::printf("Log %s\n", b(Log("tag", "x")));
        std::printf("CanDoLog %s\n", b(CanDoLog()));
        return 0;
    }

    if (scenario == "format") {
        InitializeLogger(nullptr);
        std::printf("CanDoLog %s\n", b(CanDoLog()));
        LogExtension("Merxa", 12, "merxa_Init", "Call Start.");
        Log("TAG", "%s %n %d literally");
        LogExtension("probe.cpp", -3, "fmt", "n=%d s=%s", 42, "abc");
        LogExtension("probe.cpp", 4, "fmt", "%s", "a\nb\rc");
        LogExtension(nullptr, 5, nullptr, nullptr);
        Log(nullptr, nullptr);
        const std::string big(10000, 'x');
        LogExtension("probe.cpp", 6, "big", "%s|", big.c_str());
        // Around the length that still formats on the stack, and a long
        // message whose line breaks are escaped in place.
        std::string edge(1023, 'e');
        LogExtension("probe.cpp", 7, "edge", "%s", edge.c_str());
        edge += 'f';
        LogExtension("probe.cpp", 7, "edge", "%s", edge.c_str());
        std::string broken(5000, 'z');
        broken[0] = '\n';
        broken[2500] = '\r';
        broken[4999] = '\n';
        LogExtension("pro\nbe.cpp", 8, "fn\r", "%s", broken.c_str());
        return 0; // queued lines must still reach the file
    }

    if (scenario == "reinit") {
        InitializeLogger(nullptr);
        LogExtension("probe.cpp", 1, "first", "one");
        InitializeLogger(nullptr);
        LogExtension("probe.cpp", 2, "second", "two");
        return 0;
    }

    if (scenario == "delete") {
        // delete <log path> [what takes its place]: "dangling-link" (a link to
        // nothing) or, without it, nothing.
        if (argc < 3)
            return 2;
        const char* path = argv[2];
        if (!startWithALineWritten(path))
            return 3;
        std::remove(path);
        if (argc > 3 && std::string(argv[3]) == "dangling-link" && symlink("nowhere", path) != 0)
            return 3;
        std::printf("after-remove %s\n", b(LogExtension("probe.cpp", 2, "main", "dropped")));
        std::printf("turned-off %s\n", b(waitFor([] { return !CanDoLog(); })));
        std::printf("later %s\n", b(LogExtension("probe.cpp", 3, "main", "later")));
        std::printf("Log %s\n", b(Log("tag", "later")));
        return 0;
    }

    if (scenario == "disabled") {
        InitializeLogger(nullptr);
        std::printf("CanDoLog %s\n", b(CanDoLog()));
        std::printf("LogExtension %s\n", b(LogExtension("probe.cpp", 1, "main", "x")));
        return 0;
    }

    if (scenario == "threads") {
        // threads <log path>: returns once every line is written.
        if (argc < 3)
            return 2;
        const char* path = argv[2];
        InitializeLogger(nullptr);
        const int threads = 8;
        const int lines = 400;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            workers.emplace_back([t] {
                for (int i = 0; i < lines; ++i)
                    LogExtension("probe.cpp", t, "worker", "t%d n%d", t, i);
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        std::printf("written %s\n", b(waitFor([&] { return logfilelines::count(path) >= threads * lines; }, 60)));
        return 0;
    }

    if (scenario == "fork") {
        // fork <child action> <log path>: the parent's writer is busy with a
        // backlog when it forks.
        if (argc < 4)
            return 2;
        InitializeLogger(nullptr);
        for (int i = 0; i < 20000; ++i)
            LogExtension("probe.cpp", 1, "parent", "before n%d", i);
        std::fflush(stdout);
        const pid_t child = fork();
        if (child < 0)
            return 3;
        if (child == 0)
            return forkedChild(argv[2], argv[3]);
        std::printf("child-pid %d\n", static_cast<int>(child));
        reapChild(child);
        LogExtension("probe.cpp", 3, "parent", "after fork");
        // Its lines are counted: they are all written before main returns.
        const char* path = argv[3];
        std::printf("parent-written %s\n",
                    b(waitFor([&] { return logfilelines::lastLineEndsWith(path, "] after fork"); }, 60)));
        return 0;
    }

    if (scenario == "init-in-child") {
        // init-in-child: the parent never logs; its child starts the logger
        // and logs one line. Prints the local time before and after it.
        const auto localNow = [] {
            const std::time_t now = std::time(nullptr);
            std::tm local {};
            char text[32] = {};
            std::strftime(text, sizeof text, "%F %T", localtime_r(&now, &local));
            return std::string(text);
        };
        std::printf("local-before %s\n", localNow().c_str());
        std::fflush(stdout);
        const pid_t child = fork();
        if (child < 0)
            return 3;
        if (child == 0) {
            InitializeLogger(nullptr);
            LogExtension("probe.cpp", 1, "child", "first line");
            return 0;
        }
        reapChild(child);
        std::printf("local-after %s\n", localNow().c_str());
        return 0;
    }

    if (scenario == "fork-while-logging") {
        // fork-while-logging <forks> <clock readers> <seconds>: threads log
        // lines, each taking the local time anew (the clock ticks at every
        // look), and as many other threads read the local time through the
        // C library, Qt's QDateTime and QLocale without pause (the first of
        // them sets the zone anew each time, between two names of UTC, so
        // the C library holds its lock while it looks at the zone's file),
        // while main forks that many children, one by one, that log one
        // line each and end. A busy machine forks a process this size
        // slowly: main forks no more once the seconds have passed. Prints
        // how many children were forked and how many of them hung (the run
        // stops at the first).
        if (argc < 5)
            return 2;
        const int forks = std::atoi(argv[2]);
        const int readers = std::atoi(argv[3]);
        const auto forkingTime = std::chrono::seconds(std::atoi(argv[4]));
        InitializeLogger(nullptr);
        heldlogwrites::setTickingClock(true);
        std::atomic<bool> stop{false};
        std::vector<std::thread> workers;
        for (int t = 0; t < 8; ++t) {
            workers.emplace_back([t, &stop] {
                for (long i = 0; !stop; ++i)
                    LogExtension("probe.cpp", 4, "worker", "t%d n%ld", t, i);
            });
        }
        std::atomic<long> reads{0};
        for (int r = 0; r < readers; ++r) {
            workers.emplace_back([r, &stop, &reads] {
                const QLocale locale;
                for (long i = 0; !stop; ++i) {
                    const std::time_t now = std::time(nullptr) + i;
                    std::tm local {};
                    if (r == 0) {
                        setenv("TZ", i % 2 ? "UTC" : ":UTC", 1);
                        tzset();
                        reads.fetch_add(1, std::memory_order_relaxed);
                        continue;
                    }
                    switch ((r + i) % 3) {
                    case 0:
                        localtime_r(&now, &local);
                        break;
                    case 1:
                        (void)QDateTime::currentDateTime().toString();
                        break;
                    default:
                        (void)locale.toString(QDateTime::fromSecsSinceEpoch(now), QLocale::LongFormat);
                        break;
                    }
                    reads.fetch_add(1, std::memory_order_relaxed);
                }
            });
        }
        // The readers are at work before the first fork.
        waitFor([&] { return reads.load() >= readers * 100L; }, 60);
        const auto forkUntil = std::chrono::steady_clock::now() + forkingTime;
        int children = 0;
        int hung = 0;
        for (; children < forks && hung == 0 && std::chrono::steady_clock::now() < forkUntil; ++children) {
            const pid_t child = fork();
            if (child < 0)
                return 3;
            if (child == 0) {
                LogExtension("probe.cpp", 5, "child", "forked");
                _exit(0);
            }
            // A child ends within milliseconds, tens of them on a busy
            // machine; twenty seconds is a hang.
            int status = 0;
            const auto hangAfter = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            bool ended = false;
            while (!(ended = waitpid(child, &status, WNOHANG) == child) && std::chrono::steady_clock::now() < hangAfter)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            if (!ended) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                ++hung;
            }
        }
        stop = true;
        for (std::thread& worker : workers)
            worker.join();
        std::printf("children %d\nhung %d\nreads %ld\n", children, hung, reads.load());
        return 0;
    }

    if (scenario == "exit-while-logging") {
        // exit-while-logging <log path>: threads keep logging lines of up to
        // 40,000 bytes, each saying how long its filler is, while main
        // returns. They hold the backlog near 2 MB, so the writer is always
        // busy and memory stays small.
        if (argc < 3)
            return 2;
        static std::atomic<long long> queuedBytes{0};
        // Never destroyed: the threads go on reading it while the process exits.
        static const std::string& path = *new std::string(argv[2]);
        InitializeLogger(nullptr);
        for (int t = 0; t < 16; ++t) {
            std::thread([t] {
                unsigned seed = 7u + static_cast<unsigned>(t);
                const std::string filler(40000, 'f');
                for (int i = 0;; ++i) {
                    struct stat st {};
                    while (::stat(path.c_str(), &st) == 0 && queuedBytes.load() - st.st_size > (2 << 20))
                        std::this_thread::sleep_for(std::chrono::microseconds(100));
                    seed = seed * 1103515245u + 12345u;
                    const int length = static_cast<int>((seed >> 8) % 40000);
                    LogExtension("probe.cpp", t, "worker", "t%d n%d len%d %.*s|", t, i, length, length, filler.c_str());
                    queuedBytes += length + 120;
                }
            }).detach();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return 0;
    }

    if (scenario == "exit-held") {
        // exit-held: the writer's open() of the log never returns (a file
        // system that does not answer) when main returns with lines queued.
        InitializeLogger(nullptr);
        heldlogwrites::hold();
        for (int i = 0; i < 100; ++i)
            LogExtension("probe.cpp", 1, "main", "n%d", i);
        waitFor([] { return heldlogwrites::writerHeld(); });
        std::printf("held %s\n", b(heldlogwrites::writerHeld()));
        std::fflush(stdout);
        return 0;
    }

    if (scenario == "exit-note-held") {
        // exit-note-held: as backlog 1000 lines at 20 ms each, and every open
        // of the log by main's thread, where the exit runs, never returns.
        heldlogwrites::setDelay(std::chrono::milliseconds(20));
        heldlogwrites::hold();
        InitializeLogger(nullptr);
        for (int i = 0; i < 1000; ++i)
            LogExtension("probe.cpp", 1, "main", "n%d", i);
        heldlogwrites::release();
        heldlogwrites::holdThisThread();
        return 0;
    }

    if (scenario == "backlog") {
        // backlog <lines> <µs per line>: a writer slowed to that pace has
        // them all queued when main returns.
        if (argc < 4)
            return 2;
        heldlogwrites::setDelay(std::chrono::microseconds(std::atol(argv[3])));
        heldlogwrites::hold();
        InitializeLogger(nullptr);
        const int lines = std::atoi(argv[2]);
        for (int i = 0; i < lines; ++i)
            LogExtension("probe.cpp", 1, "main", "n%d", i);
        heldlogwrites::release();
        return 0;
    }

    if (scenario == "flood") {
        // flood <threads> <log path>: the threads log without pause; main
        // returns once the log says the queue was full. A process whose
        // memory passes 1 GiB ends at once with 3.
        if (argc < 4)
            return 2;
        std::thread([] {
            for (;;) {
                long pages = 0;
                long resident = 0;
                std::ifstream("/proc/self/statm") >> pages >> resident;
                if (resident * sysconf(_SC_PAGESIZE) > (1L << 30)) {
                    std::fprintf(stderr, "memory passed 1 GiB\n");
                    _exit(3);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }).detach();
        InitializeLogger(nullptr);
        const int threads = std::atoi(argv[2]);
        for (int t = 0; t < threads; ++t) {
            std::thread([t] {
                for (long i = 0;; ++i)
                    LogExtension("probe.cpp", t, "flood", "t%d n%ld", t, i);
            }).detach();
        }
        // Returns once the log says the queue was full.
        const char* path = argv[3];
        std::ifstream log;
        std::string seen;
        const bool full = waitFor([&] {
            if (!log.is_open())
                log.open(path, std::ios::binary);
            char buffer[1 << 16];
            while (log.read(buffer, sizeof buffer) || log.gcount() > 0) {
                seen.append(buffer, static_cast<std::size_t>(log.gcount()));
                if (seen.find("the queue was full") != std::string::npos)
                    return true;
                seen.erase(0, seen.size() > 64 ? seen.size() - 64 : 0);
            }
            log.clear();
            return false;
        }, 60);
        std::printf("full %s\n", b(full));
        std::fflush(stdout);
        return 0;
    }

    if (scenario == "replaced") {
        // replaced <log path>: another process puts a world-readable file in
        // the log's place between two lines.
        if (argc < 3)
            return 2;
        const char* path = argv[2];
        if (!startWithALineWritten(path))
            return 3;
        const std::string other = std::string(path) + ".other";
        FILE* file = std::fopen(other.c_str(), "wb");
        if (!file)
            return 3;
        std::fputs("other\n", file);
        std::fclose(file);
        if (chmod(other.c_str(), 0644) != 0 || std::rename(other.c_str(), path) != 0)
            return 3;
        LogExtension("probe.cpp", 2, "main", "after");
        return 0;
    }

    if (scenario == "planted-mid-batch") {
        // planted-mid-batch <log path> <flag file>: the writer is held in the
        // middle of a batch of lines (its first line already checked and
        // written); the probe says "ready" (and makes <flag file>.ready),
        // waits for the flag file (what the test planted meanwhile), lets
        // the writer go on, and prints whether logging turned off.
        if (argc < 4)
            return 2;
        const char* path = argv[2];
        const char* flag = argv[3];
        if (!startWithALineWritten(path))
            return 3;
        heldlogwrites::hold();
        LogExtension("probe.cpp", 2, "main", "batch of one");
        if (!waitFor([] { return heldlogwrites::writerHeld(); }))
            return 3;
        for (int i = 0; i < 200; ++i)
            LogExtension("probe.cpp", 3, "main", "batch n%d", i);
        heldlogwrites::holdAtOpen(11);   // the tenth line of the next batch
        heldlogwrites::release();
        if (!waitFor([&] { return fileContains(path, "batch n8\n"); }, 30) || !waitFor([] { return heldlogwrites::writerHeld(); }, 30))
            return 3;
        std::printf("ready\n");
        std::fflush(stdout);
        if (FILE* ready = std::fopen((std::string(flag) + ".ready").c_str(), "wb"))
            std::fclose(ready);
        struct stat st {};
        if (!waitFor([&] { return ::stat(flag, &st) == 0; }, 60))
            return 3;
        heldlogwrites::release();
        for (int i = 0; i < 100; ++i)
            LogExtension("probe.cpp", 4, "main", "after n%d", i);
        std::printf("off %s\n", b(waitFor([] { return !CanDoLog(); }, 30)));
        return 0;
    }

    if (scenario == "overflow-then-quiet") {
        // overflow-then-quiet <log path>: threads overflow the queue behind a
        // held writer, the writer goes on, and nothing more is logged; prints
        // whether the log said how many were dropped while the process runs.
        if (argc < 3)
            return 2;
        const char* path = argv[2];
        if (!startWithALineWritten(path))
            return 3;
        heldlogwrites::hold();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([t] {
                for (int i = 0; i < 100000; ++i)
                    LogExtension("probe.cpp", 2, "main", "t%d n%d", t, i);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        heldlogwrites::release();
        std::printf("noted %s\n", b(waitFor([&] { return fileContains(path, "the queue was full"); }, 30)));
        std::fflush(stdout);
        return 0;
    }

    if (scenario == "texts") {
        // texts <umask, octal> <text>...: each text through LogExtension and Log.
        if (argc < 3)
            return 2;
        umask(static_cast<mode_t>(std::strtol(argv[2], nullptr, 8)));
        InitializeLogger(nullptr);
        for (int i = 3; i < argc; ++i) {
            LogExtension("probe.cpp", i, "texts", "%s", argv[i]);
            Log("tag", argv[i]);
        }
        return 0;
    }

    if (scenario == "foreign-cut") {
        // foreign-cut <log path>: between two lines of the parent's, a child
        // leaves a line cut short at the end of the file, as a forked child's
        // logger does when the disk fills inside its line and the child ends
        // (the parent's writer knows nothing of it). Prints whether the
        // parent's second line reached the log.
        if (argc < 3)
            return 2;
        const char* path = argv[2];
        if (!startWithALineWritten(path))
            return 3;
        const pid_t child = fork();
        if (child < 0)
            return 3;
        if (child == 0) {
            const int fd = open(path, O_WRONLY | O_APPEND);
            static const char cut[] = "cut short by a full disk";
            _exit(fd >= 0 && write(fd, cut, sizeof cut - 1) == ssize_t(sizeof cut - 1) ? 0 : 1);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 3;
        LogExtension("probe.cpp", 2, "main", "after");
        std::printf("written %s\n", b(waitFor([&] { return fileContains(path, "] after"); }, 30)));
        return 0;
    }

    if (scenario == "full-disk") {
        // full-disk <log path> <room file> <line length> <lines> [<long line length>]:
        // logs that many lines of that length, newline included ("fill
        // n0000 xx..."; the fourth that long instead, when given), on a file
        // system too small for them, and one line more ("fill nNNNN last"),
        // at whose open the writer is held; then removes the room file,
        // logs 20 lines ("room n00 xx...") and lets the writer go on.
        // Prints whether the last of them reached the log.
        if (argc < 6)
            return 2;
        const char* path = argv[2];
        const char* room = argv[3];
        const std::size_t length = std::strtoul(argv[4], nullptr, 10);
        const int lines = std::atoi(argv[5]);
        const std::size_t longLength = argc > 6 ? std::strtoul(argv[6], nullptr, 10) : length;
        // ID PID:TID [TIME] [probe.cpp:N fill] text: the main thread's id is the process id.
        const std::size_t pidDigits = std::to_string(getpid()).size();
        const std::size_t head = 32 + 1 + pidDigits + 1 + pidDigits + 2 + 19 + 2 + std::strlen("[probe.cpp:1 fill] ");
        const auto text = [&](const char* number, std::size_t total) {
            std::string filled = number;
            filled += ' ';
            if (total > head + filled.size() + 1)
                filled.append(total - head - filled.size() - 1, 'x');
            return filled;
        };
        InitializeLogger(nullptr);
        heldlogwrites::holdAtOpen(lines + 1);
        char number[16];
        for (int i = 0; i < lines; ++i) {
            std::snprintf(number, sizeof number, "n%04d", i);
            LogExtension("probe.cpp", 1, "fill", "%s", text(number, i == 3 ? longLength : length).c_str());
        }
        LogExtension("probe.cpp", 2, "fill", "n%04d last", lines);
        if (!waitFor([] { return heldlogwrites::writerHeld(); }, 30) || std::remove(room) != 0)
            return 3;
        for (int i = 0; i < 20; ++i) {
            std::snprintf(number, sizeof number, "n%02d", i);
            LogExtension("probe.cpp", 3, "room", "%s", text(number, length).c_str());
        }
        heldlogwrites::release();
        std::printf("written %s\n", b(waitFor([&] { return fileContains(path, "room] n19 "); }, 30)));
        return 0;
    }

    return 2;
}

// A process of its own writing the XML log, for the tests of several
// processes sharing one log folder.
//
//   cvqlogwriter_probe SETTINGS FOLDER TAG THREADS ENTRIES BODY-BYTES MAX-LENGTH [PAUSE STOP-FILE]
//
// Prints "started" once the writer is initialised. Each of THREADS threads
// then logs ENTRIES entries (0: until STOP-FILE exists, or without one until
// the process is killed) whose bodies read "TAG-t<thread>-n<number>:"
// followed by the lower case of TAG's first letter up to BODY-BYTES bytes;
// the writer rotates above MAX-LENGTH bytes; a thread sleeps PAUSE
// microseconds after each entry. At the end prints the number of
// entries logged and exits 0.
//
// ENTRIES -1: the threads log without end while main returns at once (after
// printing "0"), and the process's last exit step waits for them to log
// some more entries: threads that go on logging while the process ends.
//
// With CVQLOGWRITER_PROBE_KILLED_AT=N in the environment, the process is
// killed (SIGKILL) in the middle of the Nth entry it writes to the log: half
// of that entry reaches the file, as when a kill lands inside the write.
#include <kvplatformutilities/cvqlogwriter.h>

#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

long killedAt = 0;
std::atomic<long> logWrites {0};

bool isTheLog(int fd)
{
    char link[64];
    char target[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, target, sizeof target - 1);
    static const char name[] = "/messages.xml";
    return n >= ssize_t(sizeof name - 1) && std::memcmp(target + n - (sizeof name - 1), name, sizeof name - 1) == 0;
}

std::atomic<long> logged {0};
bool loggingThroughTheExit = false;

// Runs after every library's exit handlers and static destructors (the
// executable's own finalizer): the threads log some more entries meanwhile,
// or at most two seconds pass.
__attribute__((destructor)) void waitForEntriesAfterTheExit()
{
    if (!loggingThroughTheExit)
        return;
    const long before = logged.load();
    for (int i = 0; i < 2000 && logged.load() < before + 1000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

// The writer's calls of writev bind to this, the executable's own: a kill
// by chance seldom lands inside a write, and a test waits for one at will.
extern "C" __attribute__((visibility("default"))) ssize_t writev(int fd, const iovec* parts, int count)
{
    if (killedAt > 0 && isTheLog(fd) && logWrites.fetch_add(1) + 1 == killedAt) {
        std::size_t total = 0;
        for (int i = 0; i < count; ++i)
            total += parts[i].iov_len;
        std::vector<iovec> half(parts, parts + count);
        std::size_t left = total / 2;
        int used = 0;
        for (; used < count && left > 0; ++used) {
            half[used].iov_len = std::min(half[used].iov_len, left);
            left -= half[used].iov_len;
        }
        ::syscall(SYS_writev, fd, half.data(), used);
        ::kill(::getpid(), SIGKILL);
        for (;;)
            ::pause();
    }
    return ::syscall(SYS_writev, fd, parts, count);
}

int main(int argc, char** argv)
{
    if (argc != 8 && argc != 10) {
        std::fprintf(stderr, "usage: %s settings folder tag threads entries body-bytes max-length [pause stop-file]\n",
                     argv[0]);
        return 2;
    }
    const QString tag = QString::fromUtf8(argv[3]);
    const int threads = std::atoi(argv[4]);
    const long entries = std::atol(argv[5]);
    const int bodyBytes = std::atoi(argv[6]);
    CvqLogWriter::m_maxFileLength = std::atoll(argv[7]);
    const auto pause = std::chrono::microseconds(argc == 10 ? std::atol(argv[8]) : 0);
    const char* stopFile = argc == 10 ? argv[9] : nullptr;
    if (const char* at = std::getenv("CVQLOGWRITER_PROBE_KILLED_AT"))
        killedAt = std::atol(at);
    CvqLogWriter::Init(CString::FromUtf8(argv[1]), CString::FromUtf8(argv[2]));
    std::printf("started\n");
    std::fflush(stdout);

    if (entries < 0) {
        loggingThroughTheExit = true;
        for (int t = 0; t < threads; ++t) {
            std::thread([t] {
                const CString body(QStringLiteral("through the exit t%1").arg(t));
                for (;;) {
                    CvqLogWriter::Log(CvqLogWriter::LogInfo, body);
                    ++logged;
                }
            }).detach();
        }
        while (logged.load() < threads * 10L)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::printf("0\n");
        return 0;
    }

    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (long n = 0; entries == 0 || n < entries; ++n) {
                if (entries == 0 && stopFile && ::access(stopFile, F_OK) == 0)
                    break;
                QString body = QStringLiteral("%1-t%2-n%3:").arg(tag).arg(t).arg(n);
                if (body.size() < bodyBytes)
                    body += QString(bodyBytes - body.size(), tag.at(0).toLower());
                CvqLogWriter::Log(CvqLogWriter::LogInfo, CString(body));
                ++logged;
                if (pause.count() > 0)
                    std::this_thread::sleep_for(pause);
            }
        });
    }
    for (auto& thread : pool)
        thread.join();
    CvqLogWriter::Uninitialize();
    std::printf("%ld\n", logged.load());
    return 0;
}

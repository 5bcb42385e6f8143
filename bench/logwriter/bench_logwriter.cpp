// Entries per second of CvqLogWriter with 1 and 8 threads, beside a bare
// loop that appends the very same bytes (read back from messages.xml) with
// open(O_APPEND), write, lseek and close per entry under one mutex: the least
// a writer that opens, appends, measures and closes its file for every entry
// can do. Repetitions alternate writer and bare loop; the ratio of each
// repetition is writer rate / bare rate, printed as median, min and max.
//
//   bench_logwriter [entries-per-run] [repetitions]   (default 40000, 7)
#include <kvplatformutilities/cvqlogtypes.h>
#include <kvplatformutilities/cvqlogwriter.h>

#include "logbench.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

CString message(int thread, int n)
{
    CString text;
    text.Format(CString("Map element %d of thread %d saved & indexed"), n, thread);
    return text;
}

template <typename Work>
double secondsFor(int threads, Work work)
{
    std::vector<std::thread> pool;
    const auto start = Clock::now();
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&work, t] { work(t); });
    for (auto& thread : pool)
        thread.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    // Kept below the rotation size, so every entry of a run stays in messages.xml.
    const int total = argc > 1 ? std::max(8, std::atoi(argv[1])) : 40000;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    QTemporaryDir dir;
    const QString settings = dir.filePath("settings.xml");
    QFile file(settings);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write("<LogSettings><ls:Enable>true</ls:Enable><ls:Level>LogDebug</ls:Level>"
               "<ls:IncludeCategory>*</ls:IncludeCategory></LogSettings>");
    file.close();
    const QString logs = dir.filePath("logs/");
    CvqLogWriter::Init(CString(settings), CString(logs));
    const QByteArray active = QDir(logs).filePath("messages.xml").toUtf8();
    const QByteArray bare = QDir(logs).filePath("bare.xml").toUtf8();

    std::printf("%d entries per run, %d repetitions, ratio = writer entries/s / bare entries/s\n", total,
                repetitions);
    logbench::printHeading("writer /s");
    for (int threads : {1, 8}) {
        const int each = total / threads;
        // The callers' texts are made before timing, as the bare loop's bytes are.
        std::vector<std::vector<CString>> texts(threads);
        for (int t = 0; t < threads; ++t) {
            for (int n = 0; n < each; ++n)
                texts[t].push_back(message(t, n));
        }
        std::vector<double> ratios, writerRates, bareRates;
        for (int rep = -1; rep < repetitions; ++rep) {   // rep -1 warms up
            ::unlink(active.constData());
            const double writerSeconds = secondsFor(threads, [&texts](int t) {
                for (const CString& text : texts[t])
                    CvqLogWriter::Log(CvqLogWriter::LogInfo, text, CvqLogTypes::LogTypeAsyncAction);
            });

            const auto shares = logbench::shareLines(logbench::readAll(active.constData()), threads);
            ::unlink(bare.constData());
            std::mutex mutex;
            const double bareSeconds = secondsFor(threads, [&](int t) {
                for (const std::string& line : shares[t]) {
                    std::lock_guard lock(mutex);
                    const int fd = ::open(bare.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
                    if (fd < 0 || ::write(fd, line.data(), line.size()) != ssize_t(line.size()))
                        std::abort();
                    ::lseek(fd, 0, SEEK_END);
                    ::close(fd);
                }
            });
            if (rep < 0)
                continue;
            writerRates.push_back(each * threads / writerSeconds);
            bareRates.push_back(each * threads / bareSeconds);
            ratios.push_back(bareSeconds / writerSeconds);
        }
        logbench::printRow("serial", threads, writerRates, bareRates, ratios);
    }
    CvqLogWriter::Uninitialize();
    return 0;
}

// Entries per second of CvqLogWriter with 1 and 8 threads, beside a baseline
// that appends the identical lines with write(2) to one O_APPEND descriptor,
// in the same run and the same folder.
//
//   bench_logwriter [entries-per-run]   (default 200000)
#include <kvplatformutilities/cvqlogtypes.h>
#include <kvplatformutilities/cvqlogwriter.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
double entriesPerSecond(int threads, int total, Work work)
{
    const int each = total / threads;
    std::vector<std::thread> pool;
    const auto start = Clock::now();
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&work, t, each] { work(t, each); });
    for (auto& thread : pool)
        thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return each * threads / seconds;
}

} // namespace

int main(int argc, char** argv)
{
    const int total = argc > 1 ? std::max(8, std::atoi(argv[1])) : 200000;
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

    std::printf("%-28s %8s %14s %14s %8s\n", "run", "threads", "writer e/s", "write(2) e/s", "ratio");
    for (int threads : {1, 8}) {
        // The writer, rotating at its default 20,000,000 bytes as in use.
        QDir(logs).removeRecursively();
        QDir().mkpath(logs);
        const double writer = entriesPerSecond(threads, total, [](int t, int each) {
            for (int n = 0; n < each; ++n)
                CvqLogWriter::Log(CvqLogWriter::LogInfo, message(t, n), CvqLogTypes::LogTypeAsyncAction);
        });

        // The baseline: the same entries, made before timing, appended by write(2).
        const int fd = ::open(QDir(logs).filePath("baseline.xml").toUtf8().constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return 1;
        std::vector<std::vector<std::string>> lines(threads);
        for (int t = 0; t < threads; ++t) {
            for (int n = 0; n < total / threads; ++n) {
                const CString entry = CvqLogWriter::EntryHeader(CvqLogTypes::LogTypeAsyncAction, CvqLogWriter::LogInfo,
                                                                CString(), CvqGuid::c_nullGuid)
                    + CString("<l:Body>") + CvqLogWriter::PrepareXml(message(t, n)) + CString("</l:Body>")
                    + CvqLogWriter::EntryFooter();
                lines[t].push_back(entry.ToUtf8());
            }
        }
        const double baseline = entriesPerSecond(threads, total, [&lines, fd](int t, int each) {
            for (int n = 0; n < each; ++n) {
                const std::string& line = lines[t][n];
                if (::write(fd, line.data(), line.size()) != ssize_t(line.size()))
                    std::abort();
            }
        });
        ::close(fd);
        std::printf("%-28s %8d %14.0f %14.0f %8.3f\n", "entries, writer vs write(2)", threads, writer, baseline,
                    writer / baseline);
    }
    CvqLogWriter::Uninitialize();
    return 0;
}

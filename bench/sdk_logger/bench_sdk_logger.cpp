// Lines per second of LogExtension with 1 and 8 threads, counted until every
// line is in the file, beside a bare loop that writes the very same bytes
// (read back from the log) with open(O_APPEND), write and close per line,
// one line at a time (under one mutex): the least a log that appends its
// lines one at a time in order, opening and closing its file for each, can
// do. For comparison a second bare loop lets the threads open, write and
// close at the same time. Repetitions alternate logger and bare loops; the
// ratio of each repetition is logger rate / bare rate, printed as median,
// min and max. Runs in a temporary HOME, so the real Documents folder is
// never touched.
//
//   bench_sdk_logger [lines-per-run] [repetitions]   (default 40000, 7)
#include "MerxaLogger.h"

#include "logbench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const char kText[] = "INFO: navigate to url:https://example.invalid/merxa/intro/en.html?debug=1";

// The logger writes on its own queue: a run ends when the marker logged
// after every worker has finished is in the file. A round that overflows the
// queue may see its marker dropped too: it is logged again until it is
// written.
void waitForMarker(const fs::path& log, const std::string& marker)
{
    for (int tries = 0;; ++tries) {
        if (tries % 100 == 0)
            LogExtension("bench_sdk_logger.cpp", 43, "runLogger", "%s", marker.c_str());
        std::error_code error;
        const auto size = fs::file_size(log, error);
        if (!error && size > 0) {
            if (FILE* file = std::fopen(log.c_str(), "rb")) {
                const long back = static_cast<long>(std::min<std::uintmax_t>(size, 256));
                std::fseek(file, -back, SEEK_END);
                char tail[257] = {};
                const size_t n = std::fread(tail, 1, static_cast<size_t>(back), file);
                std::fclose(file);
                if (std::string(tail, n).find(marker) != std::string::npos)
                    return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The logger's own count lines: "N lines dropped: the queue was full".
long long droppedIn(const std::string& log)
{
    static const std::string note = " lines dropped: the queue was full";
    long long dropped = 0;
    for (std::size_t at = log.find(note); at != std::string::npos; at = log.find(note, at + 1)) {
        std::size_t digits = at;
        while (digits > 0 && log[digits - 1] >= '0' && log[digits - 1] <= '9')
            --digits;
        dropped += std::atoll(log.c_str() + digits);
    }
    return dropped;
}

double runLogger(const fs::path& log, int threads, int lines, int round)
{
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([=] {
            for (int i = 0; i < lines / threads; ++i)
                LogExtension("bench_sdk_logger.cpp", 42, "runLogger", "%s %d", kText, i);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    const std::string marker = "end-of-round-" + std::to_string(round);
    waitForMarker(log, marker);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The bare loop: each thread appends its share of the logged lines, one
// open, write and close per line; serialised, one line at a time.
double runBare(const fs::path& path, const std::vector<std::vector<std::string>>& shares, bool serialised)
{
    std::mutex mutex;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        std::abort();
    ::close(fd);
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (const auto& share : shares) {
        workers.emplace_back([&path, &share, &mutex, serialised] {
            for (const std::string& line : share) {
                std::unique_lock lock(mutex, std::defer_lock);
                if (serialised)
                    lock.lock();
                const int out = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
                if (out < 0 || ::write(out, line.data(), line.size()) != ssize_t(line.size()))
                    std::abort();
                ::close(out);
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const int lines = argc > 1 ? std::max(8, std::atoi(argv[1])) : 40000;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    char pattern[] = "/tmp/bench_sdk_logger.XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path home = pattern;
    fs::create_directories(home / "Documents");
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    const fs::path log = home / "Documents" / "MERXA-LOG.log";
    const fs::path bare = home / "bare.log";

    InitializeLogger(nullptr);
    if (!CanDoLog()) {
        std::fprintf(stderr, "logger did not start\n");
        return 1;
    }

    std::printf("%d lines per run, %d repetitions, ratio = logger lines/s / bare lines/s\n", lines, repetitions);
    logbench::printHeading("logger /s");
    int round = 0;
    for (int threads : {1, 8}) {
        std::vector<double> ratios, loggerRates, bareRates, parallelRatios, parallelRates;
        long long dropped = 0;
        for (int rep = -1; rep < repetitions; ++rep) {   // rep -1 warms up
            fs::resize_file(log, 0);
            const double loggerSeconds = runLogger(log, threads, lines, ++round);
            std::string written = logbench::readAll(log.c_str());
            // Lines dropped because the queue was full are not measured: the
            // rates count the lines written, and the dropped are reported.
            dropped += droppedIn(written);
            const auto shares = logbench::shareLines(written, threads);
            size_t total = 0;
            for (const auto& share : shares)
                total += share.size();
            const double bareSeconds = runBare(bare, shares, true);
            const double parallelSeconds = threads > 1 ? runBare(bare, shares, false) : bareSeconds;
            if (rep < 0)
                continue;
            loggerRates.push_back(total / loggerSeconds);
            bareRates.push_back(total / bareSeconds);
            ratios.push_back(bareSeconds / loggerSeconds);
            parallelRates.push_back(total / parallelSeconds);
            parallelRatios.push_back(parallelSeconds / loggerSeconds);
        }
        logbench::printRow("serial", threads, loggerRates, bareRates, ratios);
        if (dropped > 0)
            std::printf("  %d threads: %lld lines dropped (queue full), not counted\n", threads, dropped);
        if (threads > 1)
            logbench::printRow("parallel", threads, loggerRates, parallelRates, parallelRatios);
    }
    fs::remove_all(home);
    return 0;
}

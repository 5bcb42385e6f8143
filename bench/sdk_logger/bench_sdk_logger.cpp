// Lines per second of LogExtension with 1 and 8 threads, counted until every
// line is in the file, beside a baseline that writes the same lines with
// fprintf and fflush per line. Runs in a temporary HOME, so the real
// Documents folder is never touched.
//
//   bench_sdk_logger [lines-per-run]
#include "MerxaLogger.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const char kText[] = "INFO: navigate to url:https://example.invalid/merxa/intro/en.html?debug=1";

std::string readAll(const fs::path& path)
{
    std::string contents;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[1 << 16];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            contents.append(buffer, n);
        std::fclose(file);
    }
    return contents;
}

// The logger writes on its own queue: the run ends when the marker logged
// after every worker has finished is in the file.
void waitForMarker(const fs::path& log, const std::string& marker)
{
    for (;;) {
        std::error_code error;
        const auto size = fs::file_size(log, error);
        if (!error && size > 0) {
            FILE* file = std::fopen(log.c_str(), "rb");
            if (file) {
                const long back = static_cast<long>(std::min<std::uintmax_t>(size, 256));
                std::fseek(file, -back, SEEK_END);
                char tail[257] = {};
                const size_t n = std::fread(tail, 1, static_cast<size_t>(back), file);
                std::fclose(file);
                if (std::string(tail, n).find(marker) != std::string::npos)
                    return;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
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
    LogExtension("bench_sdk_logger.cpp", 43, "runLogger", "%s", marker.c_str());
    waitForMarker(log, marker);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return lines / seconds;
}

// The same lines (one sample taken from the log), fprintf + fflush per line.
double runBaseline(const fs::path& path, const std::string& sampleLine, int threads, int lines)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return 0;
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([=] {
            for (int i = 0; i < lines / threads; ++i) {
                std::fprintf(file, "%s\n", sampleLine.c_str());
                std::fflush(file);
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::fclose(file);
    return lines / seconds;
}

} // namespace

int main(int argc, char** argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 200000;
    char pattern[] = "/tmp/bench_sdk_logger.XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const fs::path home = pattern;
    fs::create_directories(home / "Documents");
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    const fs::path log = home / "Documents" / "MERXA-LOG.log";

    InitializeLogger(nullptr);
    if (!CanDoLog()) {
        std::fprintf(stderr, "logger did not start\n");
        return 1;
    }
    LogExtension("bench_sdk_logger.cpp", 42, "runLogger", "%s %d", kText, 0);
    waitForMarker(log, kText);
    std::string sample = readAll(log);
    sample = sample.substr(0, sample.find('\n'));

    std::printf("%d lines per run, line of %zu bytes\n", lines, sample.size() + 1);
    std::printf("%-8s %18s %18s %8s\n", "threads", "LogExtension/s", "fprintf+fflush/s", "ratio");
    int round = 0;
    for (int threads : {1, 8}) {
        const double logger = runLogger(log, threads, lines, ++round);
        const double baseline = runBaseline(home / "baseline.log", sample, threads, lines);
        std::printf("%-8d %18.0f %18.0f %8.2f\n", threads, logger, baseline, logger / baseline);
    }
    fs::remove_all(home);
    return 0;
}

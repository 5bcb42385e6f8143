// What the two log benchmarks share: the lines a log wrote, dealt out to the
// threads of a bare loop, and the median and spread of per-repetition ratios.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace logbench {

inline std::string readAll(const char* path)
{
    std::string contents;
    if (FILE* file = std::fopen(path, "rb")) {
        char buffer[1 << 16];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            contents.append(buffer, n);
        std::fclose(file);
    }
    return contents;
}

// The lines of contents, line feed kept, dealt out to threads in turn.
inline std::vector<std::vector<std::string>> shareLines(const std::string& contents, int threads)
{
    std::vector<std::vector<std::string>> shares(threads);
    size_t begin = 0;
    for (int n = 0; begin < contents.size(); ++n) {
        size_t end = contents.find('\n', begin);
        end = end == std::string::npos ? contents.size() : end + 1;
        shares[n % threads].push_back(contents.substr(begin, end - begin));
        begin = end;
    }
    return shares;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One row: the log's and the bare loop's median rates, then the median, min
// and max of the ratios.
inline void printRow(const char* name, int threads, const std::vector<double>& logRates,
                     const std::vector<double>& bareRates, const std::vector<double>& ratios)
{
    std::printf("%-10s %-8d %14.0f %14.0f %8.3f %8.3f %8.3f\n", name, threads, median(logRates), median(bareRates),
                median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
}

inline void printHeading(const char* logName)
{
    std::printf("%-10s %-8s %14s %14s %8s %8s %8s\n", "bare loop", "threads", logName, "bare /s", "median", "min",
                "max");
}

} // namespace logbench

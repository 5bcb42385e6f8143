// Median and range of a benchmark's per-repetition values.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

struct Spread {
    double median, min, max;
};

inline Spread spread(std::vector<double> values)
{
    // Empty input yields all zeros rather than indexing an empty vector.
    if (values.empty())
        return {0, 0, 0};
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // Odd n takes the middle value, so 1, 3, 4 gives 3; even n averages the two middles, so 1, 3,
    // 4, 9 gives 3.5.
    const double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

/*
 * Times single steps and reduces the timings of repeated runs to their median.
 */
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// A step's milliseconds on the steady clock.
template <typename Step> double millisecondsOf(Step step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    return elapsed.count();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Needs at least one value; an even count takes the upper middle, so 1, 2, 3, 4 gives 3.
    return values[values.size() / 2];
}

// Polls a condition until it holds or a bound passes. The bound only catches
// a hang, so a test that waits this way holds on a loaded machine. Header
// only: probes that link nothing else of the test support use it too.
#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds bound = std::chrono::minutes(1))
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace testsupport

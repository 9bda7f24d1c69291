#pragma once
// Waiting in tests for what another thread or the network brings: bounded
// polling, never an open-ended wait.

#include <chrono>
#include <thread>

namespace ilvo::test {

inline constexpr std::chrono::seconds POLL_LIMIT{5};

// Runs `step` until `done` holds; false when `limit` passes first.
template <class Step, class Done>
bool poll_until(Step&& step, Done&& done, std::chrono::seconds limit = POLL_LIMIT) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        step();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

}  // namespace ilvo::test

#pragma once
// The server's two clocks and its sleep, behind one small interface so that
// tests run the loop on a fake clock: the monotonic clock paces ticks and
// times cooldowns and statistics, the UNIX clock dates what is stored.

#include <chrono>
#include <cstdint>

namespace ilvo {

using Instant = std::chrono::steady_clock::time_point;

class ServerClock {
public:
    virtual ~ServerClock() = default;

    virtual Instant now() = 0;
    // Whole UNIX seconds, 0 before 1970.
    virtual std::int64_t unix_now() = 0;
    // Returns at `due` or very shortly after; at once when it has passed.
    virtual void sleep_until(Instant due) = 0;
};

// The system's clocks, with a sleep that wakes within a small fraction of a
// millisecond: the thread sleeps until shortly before `due` and yields for
// the rest.
class SystemClock final : public ServerClock {
public:
    Instant now() override;
    std::int64_t unix_now() override;
    void sleep_until(Instant due) override;
};

// How long before the due time the system's sleep hands over to yielding;
// it is late by about this much on a loaded machine.
constexpr std::chrono::microseconds COARSE_SLEEP_MARGIN{1000};

}  // namespace ilvo

/*
 * Reads the steady clock for pacing and the library's UNIX time for dates, and sleeps in two
 * phases.
 */
#include "server/tick/server_clock.h"

#include <thread>

#include "db/clock.h"

namespace ilvo {

Instant SystemClock::now() { return std::chrono::steady_clock::now(); }

std::int64_t SystemClock::unix_now() { return ilvo::unix_now(); }

// A call 10 ms ahead sleeps until 1 ms before `due`, then yields; under 1 ms, only yields.
void SystemClock::sleep_until(Instant due) {
    const Instant coarse_until = due - COARSE_SLEEP_MARGIN;
    if (std::chrono::steady_clock::now() < coarse_until) std::this_thread::sleep_until(coarse_until);
    while (std::chrono::steady_clock::now() < due) std::this_thread::yield();
}

}  // namespace ilvo

/*
 * Reads the steady clock as a Duration since its epoch and turns differences of readings into
 * seconds.
 */
#include "session/session_clock.h"

#include <chrono>

namespace ilvo {

SessionClock steady_session_clock() {
    return [] { return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch()); };
}

double seconds_between(Duration from, Duration to) { return std::chrono::duration<double>(to - from).count(); }

}  // namespace ilvo

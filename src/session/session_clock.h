#pragma once
// The monotonic clock the client session reads: the time since some fixed
// instant. The game reads the steady clock; tests advance a clock by hand.

#include <functional>

#include "net/net_settings.h"

namespace ilvo {

using SessionClock = std::function<Duration()>;

SessionClock steady_session_clock();

// The time from `from` to `to` in seconds.
double seconds_between(Duration from, Duration to);

}  // namespace ilvo

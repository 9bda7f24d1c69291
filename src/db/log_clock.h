#pragma once
// The clock that spaces the checkpointer's reports of a log that keeps
// growing; tests set it, so that the spacing is checked without waiting.

#include <chrono>
#include <functional>

namespace ilvo {

using LogClock = std::function<std::chrono::steady_clock::time_point()>;

LogClock steady_log_clock();

}  // namespace ilvo

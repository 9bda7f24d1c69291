/*
 * Supplies the real steady clock as open_database's default LogClock.
 */
#include "db/log_clock.h"

namespace ilvo {

LogClock steady_log_clock() {
    return [] { return std::chrono::steady_clock::now(); };
}

}  // namespace ilvo

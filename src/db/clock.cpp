/*
 * Reads the system clock as whole seconds since the UNIX epoch, never below 0.
 */
#include "db/clock.h"

#include <algorithm>
#include <chrono>

namespace ilvo {

std::int64_t unix_now() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count());
}

}  // namespace ilvo

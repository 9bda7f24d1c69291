/*
 * Counts the CPUs in this process's affinity mask, and falls back to the hardware thread count
 * when the mask cannot be read or is empty.
 */
#include "common/processors.h"

#include <sched.h>

#include <thread>

namespace ilvo {

std::optional<unsigned> available_processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
    const unsigned count = std::thread::hardware_concurrency();
    if (count == 0) return std::nullopt;
    return count;
}

}  // namespace ilvo

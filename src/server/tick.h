#pragma once
// What lives for one tick only: its time marks and the UNIX time read once
// for the whole tick. The steps of later work add their lists here (the
// tick's changes, the feet positions, the social queue), created at the top
// of the tick and released at its end.

#include <cstdint>
#include <vector>

#include "server/tick_stats.h"

namespace ilvo {

// What the tick changed that clients near it must learn before it ends.
struct TickChanges {
    std::vector<std::uint32_t> items_changed;  // ground items that appeared or changed
    std::vector<std::uint32_t> items_removed;  // ground items that left the ground
};

struct Tick {
    TickMarks marks;
    std::int64_t unix_time = 0;  // stored and compared times of this tick
    TickChanges changes;
};

}  // namespace ilvo

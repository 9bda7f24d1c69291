#pragma once
// What lives for one tick only: its time marks and the UNIX time read once
// for the whole tick. The steps of later work add their lists here (the
// tick's changes, the feet positions, the social queue), created at the top
// of the tick and released at its end.

#include <cstdint>

#include "server/tick_changes.h"
#include "server/tick_stats.h"

namespace ilvo {

struct Tick {
    TickMarks marks;
    std::int64_t unix_time = 0;  // stored and compared times of this tick
    TickChanges changes;
};

}  // namespace ilvo

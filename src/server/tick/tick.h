#pragma once
// What lives for one tick only: its time marks, the UNIX time read once for
// the whole tick, what the rules changed for the other players to see, the
// players' feet for the requests and the queued two-player requests. All of
// it is created at the top of the tick and released at its end.

#include <cstdint>
#include <vector>

#include "scene/geometry.h"
#include "server/requests/social_actions.h"
#include "server/tick/tick_changes.h"
#include "server/tick/tick_stats.h"

namespace ilvo {

struct Tick {
    TickMarks marks;
    std::int64_t unix_time = 0;  // stored and compared times of this tick
    TickChanges changes;
    // The feet of every occupied slot, gathered once before the requests.
    std::vector<Vec3> everyone_feet;
    std::vector<SocialAction> social_queue;
};

}  // namespace ilvo

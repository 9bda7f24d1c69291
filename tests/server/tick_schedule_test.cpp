/*
 * Tests next_tick_due, which places the next tick one TICK_DURATION after due even when now has
 * passed it, so missed ticks run back to back. Once now is more than 250 ms beyond that next tick,
 * the schedule restarts at now.
 */
#include "server/tick/tick_schedule.h"

#include <gtest/gtest.h>

#include "server/server_config.h"

namespace ilvo {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

TEST(NextTickDue, AdvancesByOneTickUnlessTheBacklogIsTooLong) {
    const Instant due = Instant{} + std::chrono::hours(1);
    const Instant next = due + TICK_DURATION;
    struct Case {
        const char* what;
        Instant now;
        Instant expected;
    };
    const Case cases[] = {
        {"a quick tick: the next is due one tick later", due + milliseconds(3), next},
        {"a 30 ms tick: the next is due already and runs at once", due + milliseconds(30), next},
        {"250 ms behind the next: still caught up", next + milliseconds(250), next},
        {"a nanosecond more: the schedule restarts now", next + milliseconds(250) + nanoseconds(1),
         next + milliseconds(250) + nanoseconds(1)},
        {"a 300 ms stall", due + milliseconds(300), due + milliseconds(300)},
    };
    // The boundary: 250 ms past next still returns next, while one nanosecond more returns now.
    for (const Case& c : cases) EXPECT_EQ(next_tick_due(due, c.now), c.expected) << c.what;
}

}  // namespace
}  // namespace ilvo

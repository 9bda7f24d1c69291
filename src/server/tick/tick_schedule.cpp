/*
 * Moves the due time on by one tick, or resets it to now after a long stall.
 */
#include "server/tick/tick_schedule.h"

#include "server/server_config.h"

namespace ilvo {

Instant next_tick_due(Instant due, Instant now) {
    const Instant next = due + TICK_DURATION;
    if (now - next > BACKLOG_LIMIT) return now;
    return next;
}

}  // namespace ilvo

#pragma once
// The 60 Hz rhythm: ticks are due at an absolute schedule that advances by
// exactly one tick duration, so the average rate stays 60 Hz. A late tick is
// followed at once by the next until the schedule is met again; after a stall
// of more than BACKLOG_LIMIT the backlog is dropped and the schedule restarts
// from the present.

#include <chrono>
#include <cstdint>

#include "server/tick/server_clock.h"

namespace ilvo {

constexpr std::chrono::milliseconds BACKLOG_LIMIT{250};

struct TickSchedule {
    std::uint32_t count = 0;  // ticks run so far
    Instant next{};           // when the next tick is due
};

// When the tick after the one due at `due` is due, seen at `now`.
Instant next_tick_due(Instant due, Instant now);

}  // namespace ilvo

#pragma once
// The statistics window: what the ticks of the last five seconds cost and
// sent, summed tick by tick and printed as one line.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/tick/server_clock.h"

namespace ilvo {

constexpr std::chrono::seconds STATS_INTERVAL{5};

// Time marks of one tick: its top, the start of the simulation (before the
// regrowth), its end (after the tick count is advanced), the start of the
// send, and how long the send took.
struct TickMarks {
    Instant tick_start{};
    Instant sim_start{};
    Instant sim_end{};
    Instant send_start{};
    std::chrono::nanoseconds send_time{};
};

// Sums over the window; times in seconds.
struct TickStats {
    std::uint64_t ticks = 0;
    double tick_time_sum = 0.0;
    double tick_time_max = 0.0;
    double transport = 0.0;  // the network's share, the send included
    double sim = 0.0;
    double snapshot_build = 0.0;
    double send = 0.0;
    std::uint64_t snapshots = 0;
    std::uint64_t snapshot_bytes = 0;
    std::uint64_t snapshot_deltas = 0;
    std::uint64_t budget_limited = 0;
};

// The connection figures of the logged-in clients, added up. A client whose
// figures cannot be had adds nothing but is still counted.
struct NetworkTotals {
    std::size_t clients = 0;
    double bytes_sent_per_second = 0.0;
    double bytes_received_per_second = 0.0;
    double rtt_seconds = 0.0;
    double packet_loss = 0.0;  // sum of fractions
};

// Adds one tick that ends `now`.
void account_tick(TickStats& stats, const TickMarks& marks, Instant now);

// The line printed every STATS_INTERVAL. Averages over clients and snapshots
// divide by at least 1.
std::string statistics_line(std::uint32_t tick, const TickStats& stats, const NetworkTotals& network, std::size_t bots,
                            std::size_t free_plots);

}  // namespace ilvo

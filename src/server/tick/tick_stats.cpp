/*
 * Turns one tick's time marks into running sums for the statistics window, and formats those sums,
 * together with the network totals, into the printed line. account_tick runs once per tick after
 * the send. statistics_line runs when the window closes, and the caller then starts a fresh
 * TickStats.
 */
#include "server/tick/tick_stats.h"

#include <algorithm>

#include <fmt/format.h>

namespace ilvo {
namespace {

double seconds(std::chrono::nanoseconds duration) { return std::chrono::duration<double>(duration).count(); }

}  // namespace

// Transport is everything from the top of the tick to sim_start plus the send itself. Snapshot
// build is the gap from sim_end to send_start. The tick's full length runs up to `now`, so it also
// covers this accounting's caller.
void account_tick(TickStats& stats, const TickMarks& marks, Instant now) {
    stats.transport += seconds(marks.sim_start - marks.tick_start) + seconds(marks.send_time);
    stats.sim += seconds(marks.sim_end - marks.sim_start);
    stats.snapshot_build += seconds(marks.send_start - marks.sim_end);
    stats.send += seconds(marks.send_time);
    stats.ticks += 1;
    const double tick_time = seconds(now - marks.tick_start);
    stats.tick_time_sum += tick_time;
    // The max is the single slowest tick of the window, not an average.
    stats.tick_time_max = std::max(stats.tick_time_max, tick_time);
}

std::string statistics_line(std::uint32_t tick, const TickStats& stats, const NetworkTotals& network, std::size_t bots,
                            std::size_t free_plots) {
    // This turns a sum in seconds into average milliseconds per tick. For example, 300 ticks give
    // 1000/300 ≈ 3.33, so a 0.6 s sum prints as 2.00 ms. The floor of 1 keeps an empty window from
    // dividing by zero.
    const double per_tick_ms = 1000.0 / static_cast<double>(std::max<std::uint64_t>(stats.ticks, 1));
    const double clients = static_cast<double>(std::max<std::size_t>(network.clients, 1));
    const double snapshots = static_cast<double>(std::max<std::uint64_t>(stats.snapshots, 1));
    // Bytes per second times 8 over 1000 gives kilobits per second, so 12500 B/s prints as 100.
    const double out_kbit = network.bytes_sent_per_second * 8.0 / 1000.0;
    const double in_kbit = network.bytes_received_per_second * 8.0 / 1000.0;
    return fmt::format(
        "[server] tick {}: {} clients + {} bots | tick {:.2f} ms avg / {:.2f} ms max (transport {:.2f}, sim {:.2f}, "
        "snapshot build {:.2f}, of transport: send {:.2f}) | out {:.0f} kbit/s total ({:.0f}/client) in {:.0f} "
        "kbit/s | rtt {:.0f} ms loss {:.1f}% | snapshot {:.0f} B, {:.1f} players/pkt, {} budget-limited | {} free "
        "plots",
        tick, network.clients, bots, stats.tick_time_sum * per_tick_ms, stats.tick_time_max * 1000.0,
        stats.transport * per_tick_ms, stats.sim * per_tick_ms, stats.snapshot_build * per_tick_ms,
        stats.send * per_tick_ms, out_kbit, out_kbit / clients, in_kbit, network.rtt_seconds * 1000.0 / clients,
        network.packet_loss * 100.0 / clients, static_cast<double>(stats.snapshot_bytes) / snapshots,
        static_cast<double>(stats.snapshot_deltas) / snapshots, stats.budget_limited, free_plots);
}

}  // namespace ilvo

/*
 * Tests account_tick and statistics_line. account_tick adds one tick's timings, in seconds, from
 * its marks and end time to TickStats. statistics_line turns a window of those sums and the
 * network totals into one log line of per-tick, per-client and per-snapshot averages.
 */
#include "server/tick/tick_stats.h"

#include <gtest/gtest.h>

namespace ilvo {
namespace {

using std::chrono::microseconds;

TEST(AccountTick, SplitsTheTickIntoItsParts) {
    const Instant top = Instant{} + std::chrono::hours(1);
    const TickMarks marks{
        .tick_start = top,
        .sim_start = top + microseconds(1500),
        .sim_end = top + microseconds(2000),
        .send_start = top + microseconds(2250),
        .send_time = microseconds(500),
    };
    TickStats stats;
    // Traced: transport is sim_start minus tick_start plus send_time, 1.5 + 0.5 ms, and sim is
    // sim_end minus sim_start, 0.5 ms. Snapshot build is send_start minus sim_end, 0.25 ms, and
    // send is send_time, 0.5 ms. The ticks last 3 ms then 5 ms, so the sum is 8 ms and the max 5
    // ms.
    account_tick(stats, marks, top + microseconds(3000));
    account_tick(stats, marks, top + microseconds(5000));
    EXPECT_EQ(stats.ticks, 2u);
    EXPECT_DOUBLE_EQ(stats.transport, 2 * (0.0015 + 0.0005)) << "before the simulation, and the send";
    EXPECT_DOUBLE_EQ(stats.sim, 2 * 0.0005);
    EXPECT_DOUBLE_EQ(stats.snapshot_build, 2 * 0.00025);
    EXPECT_DOUBLE_EQ(stats.send, 2 * 0.0005);
    EXPECT_DOUBLE_EQ(stats.tick_time_sum, 0.003 + 0.005);
    EXPECT_DOUBLE_EQ(stats.tick_time_max, 0.005);
}

TEST(StatisticsLine, AveragesPerTickClientAndSnapshot) {
    TickStats stats;
    // Over 300 ticks the sums average to 1.50 ms transport, 1.00 sim, 0.50 snapshot build and 0.20
    // send, and the max prints as 12.35 ms.
    stats.ticks = 300;
    stats.tick_time_sum = 0.9;  // 3 ms a tick
    stats.tick_time_max = 0.0123456;
    stats.transport = 0.45;
    stats.sim = 0.3;
    stats.snapshot_build = 0.15;
    stats.send = 0.06;
    struct Case {
        const char* what;
        NetworkTotals network;
        std::uint64_t snapshots;
        std::uint64_t bytes;
        std::uint64_t deltas;
        std::uint64_t budget_limited;
        const char* line;
    };
    // In the second case, 15000 and 3000 print as 120 and 24 kbit/s (times 8 over 1000), and 120
    // over 3 clients gives 40 per client. 0.08 and 0.02 over 3 give rtt 27 ms and loss 0.7%. 45000
    // bytes over 150 snapshots is 300 B, and 1234 over 150 gives 8.2 players per packet.
    const Case cases[] = {
        {"nobody connected, no snapshot: per client and per snapshot divide by 1",
         {},
         0,
         0,
         0,
         0,
         "[server] tick 301: 0 clients + 2 bots | tick 3.00 ms avg / 12.35 ms max (transport 1.50, sim 1.00, snapshot "
         "build 0.50, of transport: send 0.20) | out 0 kbit/s total (0/client) in 0 kbit/s | rtt 0 ms loss 0.0% | "
         "snapshot 0 B, 0.0 players/pkt, 0 budget-limited | 214 free plots"},
        {"three clients and 150 snapshots",
         {3, 15000.0, 3000.0, 0.08, 0.02},
         150,
         45000,
         1234,
         2,
         "[server] tick 301: 3 clients + 2 bots | tick 3.00 ms avg / 12.35 ms max (transport 1.50, sim 1.00, snapshot "
         "build 0.50, of transport: send 0.20) | out 120 kbit/s total (40/client) in 24 kbit/s | rtt 27 ms loss 0.7% "
         "| snapshot 300 B, 8.2 players/pkt, 2 budget-limited | 214 free plots"},
    };
    for (const Case& c : cases) {
        TickStats window = stats;
        window.snapshots = c.snapshots;
        window.snapshot_bytes = c.bytes;
        window.snapshot_deltas = c.deltas;
        window.budget_limited = c.budget_limited;
        // 301 is printed as the tick number, 2 as the bot count and 214 as the free plots, each as
        // given.
        EXPECT_EQ(statistics_line(301, window, c.network, 2, 214), c.line) << c.what;
    }
}

}  // namespace
}  // namespace ilvo

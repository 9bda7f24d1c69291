#include <fmt/format.h>

#include "common/console.h"
#include "server/autosave.h"
#include "server/dispatch.h"
#include "server/hand_work.h"
#include "server/input_intake.h"
#include "server/item_replication.h"
#include "server/move_bodies.h"
#include "server/plot_replication.h"
#include "server/server.h"
#include "server/snapshot_build.h"
#include "server/social_actions.h"
#include "server/tick.h"
#include "server/upkeep.h"

namespace ilvo {
namespace {

// The connection layer moves on by one tick duration, whatever time has
// really passed; a failing socket is reported and the tick goes on.
void update_connections(Server& server) {
    if (Status updated = server.connections->update(TICK_DURATION); !updated) {
        console_err(fmt::format("[server] transport error: {}", updated.error()));
    }
}

// Connections and disconnections, and the login handshakes under way.
void handle_connections(Server& server, Tick& tick) {
    take_connection_events(server, tick);
    advance_pending_logins(server, tick);
}

void read_tick_time(Server& server, Tick& tick) { tick.unix_time = server.deps.clock->unix_now(); }

// Each logged-in client's movement input, then its requests.
void take_client_messages(Server& server, Tick& tick) {
    gather_feet(server, tick);
    for (const auto& [client, index] : server.players.logged_in) {
        PlayerSlot& slot = server.players.slots[index];
        if (slot.occupied()) take_input_batches(*server.connections, client, slot, server.schedule.count);
        take_requests(server, tick, client, index);
    }
}

// Each client's view of the players around it.
void send_snapshots(Server& server) {
    build_snapshots(server.schedule.count, server.players, server.config.interest_radius, *server.connections,
                    server.stats.stats, *server.snapshot_tables);
}

void send_packets(Server& server, Tick& tick) {
    server.connections->send_packets();
    tick.marks.send_time = server.deps.clock->now() - tick.marks.send_start;
}

NetworkTotals network_totals(const Server& server) {
    NetworkTotals totals;
    totals.clients = server.players.logged_in.size();
    for (const auto& [client, slot] : server.players.logged_in) {
        const std::optional<ConnectionStats> figures = server.connections->stats(client);
        if (!figures) continue;
        totals.bytes_sent_per_second += figures->bytes_sent_per_second;
        totals.bytes_received_per_second += figures->bytes_received_per_second;
        totals.rtt_seconds += figures->rtt_seconds;
        totals.packet_loss += figures->packet_loss;
    }
    return totals;
}

std::size_t bot_count(const Players& players) {
    std::size_t bots = 0;
    for (const PlayerSlot& slot : players.slots) {
        if (slot.occupied() && slot.wander) ++bots;
    }
    return bots;
}

std::size_t free_plot_count(const World& world) {
    std::size_t free = 0;
    for (const PlotSlot& plot : world.plot_slots) {
        if (plot.kind == PlotSlotKind::vacant) ++free;
    }
    return free;
}

// Adds the tick to the window and, once the window is STATS_INTERVAL old,
// prints its line and starts the next window.
void account_and_report(Server& server, const Tick& tick) {
    const Instant now = server.deps.clock->now();
    account_tick(server.stats.stats, tick.marks, now);
    if (now - server.stats.start < STATS_INTERVAL) return;
    console_out(statistics_line(server.schedule.count, server.stats.stats, network_totals(server),
                                bot_count(server.players), free_plot_count(server.world)));
    server.stats = StatsWindow{TickStats{}, now};
}

}  // namespace

Tick run_tick(Server& server) {
    ServerClock& clock = *server.deps.clock;
    Tick tick;
    tick.marks.tick_start = clock.now();
    // Take in what the network brought.
    update_connections(server);
    // Who came, who left, who is logging in.
    handle_connections(server, tick);
    // The tick's UNIX time, read once.
    read_tick_time(server, tick);
    // Movement input and requests, client by client.
    take_client_messages(server, tick);
    // Two-player requests queued by the requests.
    run_social_actions(server, tick);
    // Hand crafting.
    run_hand_work(server, tick);
    // Kilns, open kiln panels, changed skills.
    run_machines(server, tick);
    refresh_machine_views(server, tick);
    refresh_skills(server, tick);
    // Ground items to the clients near them.
    replicate_ground_items(server, tick);
    // The building pieces' periodic check.
    run_piece_checks(server, tick);
    // Plots to the clients near them.
    replicate_plots(server, tick);
    tick.marks.sim_start = clock.now();
    // Resource nodes regrow.
    regrow_nodes(server.world.nodes);
    // Everything is saved every 30 s.
    autosave(server, tick);
    // Bots and players move.
    move_bodies(server.players, server.collision);
    // The tick is done.
    server.schedule.count += 1;
    tick.marks.sim_end = clock.now();
    // Snapshots, every few ticks.
    if (server.schedule.count % server.ticks_per_snapshot == 0) send_snapshots(server);
    tick.marks.send_start = clock.now();
    // Everything queued leaves.
    send_packets(server, tick);
    // Statistics, and their line every 5 s.
    account_and_report(server, tick);
    return tick;
}

void pace_tick(Server& server) {
    ServerClock& clock = *server.deps.clock;
    const Instant now = clock.now();
    server.schedule.next = next_tick_due(server.schedule.next, now);
    if (now < server.schedule.next) clock.sleep_until(server.schedule.next);
}

}  // namespace ilvo

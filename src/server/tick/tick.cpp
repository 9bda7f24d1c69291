#include <fmt/format.h>

#include <string_view>

#include "common/console.h"
#include "server/movement/input_intake.h"
#include "server/movement/move_bodies.h"
#include "server/replication/item_replication.h"
#include "server/replication/plot_replication.h"
#include "server/requests/dispatch.h"
#include "server/requests/hand_work.h"
#include "server/requests/social_actions.h"
#include "server/server.h"
#include "server/snapshots/snapshot_build.h"
#include "server/tick/tick.h"
#include "server/upkeep/autosave.h"
#include "server/upkeep/upkeep.h"

namespace ilvo {
namespace {

// The connection layer moves on by one tick duration, whatever time has
// really passed; a failing socket is reported and the tick goes on.
void update_connections(Server& server, Tick&) {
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

// The steps that read the tick without changing it, in the table's form.
template <void (*Run)(Server&, const Tick&)>
void reading(Server& server, Tick& tick) {
    Run(server, tick);
}

void mark_sim_start(Server& server, Tick& tick) { tick.marks.sim_start = server.deps.clock->now(); }

void regrow(Server& server, Tick&) { regrow_nodes(server.world.nodes); }

void move_everybody(Server& server, Tick&) { move_bodies(server.players, server.collision); }

// The tick is done: its count moves on.
void count_tick(Server& server, Tick& tick) {
    server.schedule.count += 1;
    tick.marks.sim_end = server.deps.clock->now();
}

void send_snapshots_when_due(Server& server, Tick&) {
    if (server.schedule.count % server.ticks_per_snapshot == 0) send_snapshots(server);
}

void mark_send_start(Server& server, Tick& tick) { tick.marks.send_start = server.deps.clock->now(); }

struct TickStep {
    std::string_view name;
    void (*run)(Server&, Tick&);
};

// The tick order, one named step after the other.
constexpr TickStep TICK_ORDER[] = {
    // Take in what the network brought.
    {"update_connections", update_connections},
    // Who came, who left, who is logging in.
    {"handle_connections", handle_connections},
    // The tick's UNIX time, read once.
    {"read_tick_time", read_tick_time},
    // Movement input and requests, client by client.
    {"take_client_messages", take_client_messages},
    // Two-player requests queued by the requests.
    {"run_social_actions", run_social_actions},
    // Hand crafting.
    {"run_hand_work", reading<run_hand_work>},
    // Kilns, open kiln panels, changed skills.
    {"run_machines", run_machines},
    {"refresh_machine_views", reading<refresh_machine_views>},
    {"refresh_skills", reading<refresh_skills>},
    // Ground items to the clients near them.
    {"replicate_ground_items", reading<replicate_ground_items>},
    // The building pieces' periodic check.
    {"run_piece_checks", run_piece_checks},
    // Plots to the clients near them.
    {"replicate_plots", reading<replicate_plots>},
    {"sim_start", mark_sim_start},
    // Resource nodes regrow.
    {"regrow_nodes", regrow},
    // Everything is saved every 30 s.
    {"autosave", reading<autosave>},
    // Bots and players move.
    {"move_bodies", move_everybody},
    {"count_tick", count_tick},
    // Snapshots, every few ticks.
    {"build_snapshots", send_snapshots_when_due},
    {"send_start", mark_send_start},
    // Everything queued leaves.
    {"send_packets", send_packets},
    // Statistics, and their line every 5 s.
    {"account_and_report", reading<account_and_report>},
};

}  // namespace

Tick run_tick(Server& server) {
    Tick tick;
    tick.marks.tick_start = server.deps.clock->now();
    server.world.db.allow_lock_waits(LockWaits{.in_all = TICK_LOCK_WAIT_STEPS});
    for (const TickStep& step : TICK_ORDER) {
        if (server.watch_steps) server.watch_steps(step.name);
        step.run(server, tick);
    }
    return tick;
}

void pace_tick(Server& server) {
    ServerClock& clock = *server.deps.clock;
    const Instant now = clock.now();
    server.schedule.next = next_tick_due(server.schedule.next, now);
    if (now < server.schedule.next) clock.sleep_until(server.schedule.next);
}

}  // namespace ilvo

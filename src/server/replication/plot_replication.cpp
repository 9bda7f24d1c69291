/*
 * Sends plots to clients by distance. Each tick, every logged-in client first gets the piece
 * changes of the plots it holds. Then, on the pass phase or when the slot's plot_refresh is set,
 * recompute_known_plots loads plots within PLOT_LOAD_DISTANCE and unloads held plots that are
 * beyond PLOT_UNLOAD_DISTANCE or vacant. The slot's known_plots records what was sent, and both
 * steps read it.
 */
#include "server/replication/plot_replication.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/plot_pieces.h"
#include "protocol/fields.h"
#include "protocol/plot_pieces.h"
#include "protocol/server_messages.h"
#include "server/replies.h"

namespace ilvo {
namespace {

void forward_piece_changes(Server& server, const TickChanges& changes, const PlayerSlot& slot) {
    const PieceTable& pieces = server.world.construction.piece_table;
    for (const auto& [plot, piece] : changes.pieces_changed) {
        // A client not holding the plot gets its pieces whole when it loads it, so single changes
        // are skipped here.
        if (!slot.known_plots.contains(plot)) continue;
        send_to_player(server, slot, encode_plot_pieces(pieces, plot, std::span(&piece, 1)));
    }
    for (const auto& [plot, piece_id] : changes.pieces_removed) {
        if (!slot.known_plots.contains(plot)) continue;
        send_to_player(server, slot, encode_tagged(PieceRemoved{plot, piece_id}));
    }
}

// How far (x, z) is from every plot, worked out in one loop without a
// branch before any plot is looked at.
std::array<float, PLOT_COUNT> plot_distances(const PlotCorners& corners, float x, float z) {
    std::array<float, PLOT_COUNT> distances;
    for (std::size_t plot = 0; plot < PLOT_COUNT; ++plot) distances[plot] = plot_distance(corners[plot], x, z);
    return distances;
}

void recompute_known_plots(Server& server, PlayerSlot& slot) {
    const World& world = server.world;
    const std::array<float, PLOT_COUNT> distances = plot_distances(world.plot_corners, slot.pose.x, slot.pose.z);
    for (std::uint16_t plot = 0; plot < PLOT_COUNT; ++plot) {
        const float distance = distances[plot];
        const bool vacant = world.plot_slots[plot].kind == PlotSlotKind::vacant;
        if (slot.known_plots.contains(plot)) {
            // Between the two distances nothing happens: a held plot at 260 m stays held, and an
            // unheld plot at 260 m is not loaded.
            if (distance > PLOT_UNLOAD_DISTANCE || vacant) {
                send_to_player(server, slot, encode_tagged(PlotUnloaded{plot}));
                slot.known_plots.erase(plot);
            }
        } else if (distance <= PLOT_LOAD_DISTANCE && !vacant) {
            // A plot without pieces sends nothing and is held all the same.
            for (const Message& chunk :
                 encode_plot_piece_chunks(world.construction.piece_table, plot, plot_pieces_at_slot(world, plot))) {
                send_to_player(server, slot, chunk);
            }
            slot.known_plots.insert(plot);
        }
    }
}

}  // namespace

float plot_distance(const PlotCorner& corner, float x, float z) {
    // Clamping the point into the square gives the square's nearest point. With a corner at (0, 0)
    // and a point at (50, 10), the clamp gives (40, 10), so the distance is 10; any point inside
    // gives 0.
    const float dx = x - std::clamp(x, corner.x, corner.x + PLOT_SIDE);
    const float dz = z - std::clamp(z, corner.z, corner.z + PLOT_SIDE);
    return std::sqrt(dx * dx + dz * dz);
}

void replicate_plots(Server& server, const Tick& tick) {
    // With a period of 30 and a phase of 15, ticks 15, 45, 75 and so on recompute every client.
    const bool phase = server.schedule.count % PLOT_PASS_PERIOD == PLOT_PASS_PHASE;
    for (const auto& [client, slot_index] : server.players.logged_in) {
        PlayerSlot& slot = server.players.slots[slot_index];
        if (!slot.occupied()) continue;
        forward_piece_changes(server, tick.changes, slot);
        // plot_refresh lets one slot recompute at once instead of waiting for the phase. It is
        // cleared here, so the next tick waits again.
        if (!phase && !slot.plot_refresh) continue;
        slot.plot_refresh = false;
        recompute_known_plots(server, slot);
    }
}

}  // namespace ilvo

/*
 * Reads the connection each frame and applies what the server sent. Reliable messages are decoded
 * and dispatched by type onto the session state and the collision world. Unreliable ones follow as
 * snapshots, driving the interpolation clock, the own reconciliation and the remote samples. The
 * login request goes out on the first frame the connection is up, and a refusal stops further
 * reading.
 */
#include "session/message_handling.h"

#include <fmt/format.h>

#include <type_traits>
#include <variant>

#include "common/console.h"
#include "construction/piece_geometry.h"
#include "protocol/login.h"
#include "protocol/server_reader.h"
#include "scene/zone.h"
#include "session/interpolation.h"
#include "session/prediction.h"

namespace ilvo {
namespace {

void send_reliable(ClientState& state, const Message& message) {
    state.connection->send(NetChannel::Reliable, message);
}

void send_login_request(ClientState& state) {
    // Sent once, because login_sent guards it; moving to LoggingIn is what lets a challenge be
    // answered.
    send_reliable(state, encode_login_request(state.name, state.key.public_key()));
    state.login_sent = true;
    state.phase = SessionPhase::LoggingIn;
}

void remove_colliders_of(const PlotPieceMap& pieces, CollisionWorld& world) {
    // Only the colliders go; the caller erases the map entry.
    for (const auto& [id, piece] : pieces) remove_piece_colliders(world, id);
}

// What each server message changes in the state.
struct MessageEffects {
    ClientState& state;
    CollisionWorld& world;

    void operator()(const IgnoredMessage&) {}

    void operator()(const Welcome& welcome) {
        OwnPlayer& own = state.own;
        own.slot = welcome.slot;
        own.snapshot_rate = welcome.snapshot_rate;
        // Both poses start at the server's, so the camera's blend of the two shows no jump on the
        // first frame.
        own.current = welcome.pose;
        own.previous = welcome.pose;
        own.pose_valid = true;
        state.phase = SessionPhase::InGame;
        console_out(fmt::format("[net] logged in as {} (#{}, {} Hz snapshots)", state.name, welcome.slot,
                                welcome.snapshot_rate));
    }

    void operator()(const PlayerInfo& info) {
        // A remote player already drawn takes the new appearance now; players created later read
        // it from player_infos.
        if (auto remote = state.remote_players.find(info.slot); remote != state.remote_players.end()) {
            remote->second.appearance = info.appearance;
        }
        state.player_infos[info.slot] = PlayerInfoEntry{info.name, info.appearance};
    }

    void operator()(const PlayerLeft& left) {
        // Both the name and the drawn player go, so a slot reused later starts fresh.
        state.player_infos.erase(left.slot);
        state.remote_players.erase(left.slot);
    }

    // Signed only while logging in: a server that asks at any other time gets
    // no signature of the player's key.
    void operator()(const LoginChallenge& challenge) {
        if (state.phase != SessionPhase::LoggingIn) return;
        send_reliable(state, encode_login_proof(state.key, challenge.challenge, state.name));
    }

    void operator()(const LoginRefused& refused) {
        // Final: update_network stops reading as soon as it sees this phase.
        state.phase = SessionPhase::Refused;
        state.refusal = refused.reason;
        console_err(fmt::format("[net] login refused: {}", refused.reason));
    }

    void operator()(const ItemNames& names) { state.item_names = names.names; }

    void operator()(const Inventory& inventory) { state.inventory = inventory.slots; }

    void operator()(const WorldItemAdded& added) {
        // An id already known is overwritten, so a resend acts as an update.
        state.ground_items[added.id] =
            GroundItem{static_cast<std::int32_t>(added.qty), added.item, added.quality, added.x, added.y, added.z};
    }

    void operator()(const WorldItemRemoved& removed) { state.ground_items.erase(removed.id); }

    void operator()(const Notice& notice) {
        // Stamped with the local clock; past six entries, the oldest are dropped.
        state.notices.push_back(NoticeEntry{notice.text, state.clock()});
        while (state.notices.size() > MAX_NOTICES) state.notices.pop_front();
    }

    // A plot outside the origin table is none of the world's: an owner there
    // would give the player an own plot that nothing can place.
    void operator()(const PlotOwner& owner) {
        if (owner.plot >= PLOT_COUNT) return;
        // An empty owner frees the plot.
        if (owner.owner) {
            state.plot_owners[owner.plot] = *owner.owner;
        } else {
            state.plot_owners.erase(owner.plot);
        }
    }

    void operator()(const PieceCatalog& catalog) { state.pieces = catalog.table; }

    // The decoder has kept the plot index below the plot count and skipped
    // pieces of types outside the catalogue.
    void operator()(const PlotPieces& update) {
        // An empty update creates no map entry, so a plot shows in plot_pieces only once it has
        // pieces.
        if (update.pieces.empty()) return;
        const PlotCorner& origin = state.plot_origins[update.plot];
        PlotPieceMap& plot = state.plot_pieces[update.plot];
        for (const PlacedPiece& piece : update.pieces) {
            // Bounds come from the piece's catalogue type and the plot's corner; an existing id's
            // map entry is replaced.
            PieceBounds bounds = piece_bounds(state.pieces.pieces[piece.type], piece, origin.x, origin.z);
            add_piece_colliders(world, piece.id, std::move(bounds.boxes), std::move(bounds.surfaces));
            plot[piece.id] = piece;
        }
    }

    void operator()(const PieceRemoved& removed) {
        if (auto plot = state.plot_pieces.find(removed.plot); plot != state.plot_pieces.end()) {
            // The colliders go even when the plot is not loaded, and a chest view open on the
            // piece is closed.
            plot->second.erase(removed.piece_id);
        }
        if (state.chest_view && state.chest_view->piece_id == removed.piece_id) state.chest_view.reset();
        remove_piece_colliders(world, removed.piece_id);
    }

    void operator()(const PlotUnloaded& unloaded) {
        const auto plot = state.plot_pieces.find(unloaded.plot);
        if (plot == state.plot_pieces.end()) return;
        // The colliders are removed before the map entry, because the removal walks that map.
        remove_colliders_of(plot->second, world);
        state.plot_pieces.erase(plot);
    }

    void operator()(const ChestContents& chest) { state.chest_view = ChestView{chest.piece_id, chest.slots}; }

    void operator()(const RecipeCatalog& catalog) { state.recipes = catalog.table; }

    void operator()(const Skills& skills) {
        state.skills = skills.rows;
        state.training = skills.training;
    }

    void operator()(const CraftStatus& status) {
        if (status.job) {
            state.work_status = WorkStatus{state.clock(), *status.job};
        } else {
            state.work_status.reset();
        }
    }

    void operator()(const MachineStatus& status) {
        // Every status replaces the whole view and records its local arrival time.
        state.machine_view =
            MachineView{status.piece_id, status.input, status.output, status.status, state.clock(), status.job};
    }
};

}  // namespace

Status update_network(ClientState& state, Duration frame_time, CollisionWorld& world) {
    // A failed connection update is returned as is; a connection that is not yet up is no error
    // and reads nothing.
    if (Status updated = state.connection->update(frame_time); !updated) return updated;
    if (!state.connection->is_connected()) return {};
    if (!state.login_sent) send_login_request(state);
    // A refusal is final: what the server sent after it is left unread.
    const auto refused = [&state] { return state.phase == SessionPhase::Refused; };
    // Reliable messages go first, so a Welcome, catalogue or plot update from this frame is in
    // place before this frame's snapshots.
    while (!refused()) {
        const std::optional<Message> message = state.connection->receive(NetChannel::Reliable);
        if (!message) break;
        handle_server_message(state, *message, world);
    }
    while (!refused()) {
        const std::optional<Message> message = state.connection->receive(NetChannel::Unreliable);
        if (!message) break;
        handle_snapshot(state, *message, world);
    }
    return {};
}

void handle_server_message(ClientState& state, Bytes message, CollisionWorld& world) {
    std::visit(MessageEffects{state, world}, decode_server_message(message, state.pieces));
}

void handle_snapshot(ClientState& state, Bytes message, const CollisionWorld& world) {
    // A snapshot the ring cannot decode is dropped whole and not counted.
    const std::optional<DecodedSnapshot> snapshot = decode_snapshot(state.snapshots, message);
    if (!snapshot) return;
    const SnapshotHeader& header = snapshot->header;
    ++state.snapshot_window.received;
    // The clock goes first, then reconciliation, which waits for Welcome's pose, then the remote
    // samples for this tick.
    update_interpolation_clock(state, header.tick);
    if (state.own.pose_valid) reconcile_own_player(state, header.last_applied_seq, header.pose, world);
    apply_entity_changes(state, snapshot->changes, header.tick);
}

}  // namespace ilvo

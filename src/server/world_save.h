#pragma once
// The one save of everything the server holds in memory, run by the
// autosave and by the stop sequence: every player with an account, the
// resource nodes, the pieces' hit points and every kiln with a job.
//
// Pieces are the bulk of it, so only those whose hit points moved since the
// database last took them are written; the stored state is the same as when
// all of them are. A failed write leaves what it knew unchanged, so the next
// save writes those pieces again.

#include <chrono>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "server/server_clock.h"
#include "server/tick_changes.h"

namespace ilvo {

struct Server;
struct World;

constexpr std::chrono::seconds AUTOSAVE_INTERVAL{30};

struct SaveState {
    // The monotonic instant the last autosave ended; the server's start at first.
    Instant last_autosave{};
    // Piece id to the hit points the database holds, as far as known.
    std::unordered_map<std::uint32_t, float> stored_hp;
};

// Writes the hit points of every loaded piece whose value differs from
// `stored_hp`, in one batch, and notes them on success; prints
// "[db] save pieces: {}" on a failure.
void flush_changed_piece_hp(World& world, SaveState& state);

// The tick's placed, repaired and removed pieces had their rows written by
// their rules: their remembered values no longer count.
void forget_stored_pieces(SaveState& state, const TickChanges& changes);

// Saves the players (a failure prints "[db] {label}: {}"), the node amounts,
// the pieces and the kilns; each part reports its own failure and none stops
// the others.
void save_server_state(Server& server, std::string_view label);

}  // namespace ilvo

#pragma once
// The pieces of loaded plots: an account's pieces count as loaded while it
// holds a plot slot, and only then have colliders, decay and reach clients.
// The queries the construction rules share, the colliders of a plot and the
// batch save of hit points.

#include "common/result.h"
#include "construction/placed_piece.h"
#include "db/pieces.h"
#include "game/plot_slot.h"
#include "sim/collision.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ilvo {

struct World;

// The pieces of the account holding the slot; empty for a slot out of range,
// vacant or a bot's, or an account without pieces. Valid until the pieces change.
std::span<const PlacedPiece> plot_pieces_at_slot(const World& world, std::size_t slot);

struct OwnPiece {
    std::uint16_t plot = 0;
    PlacedPiece piece;
};

// The caller's plot and a copy of the piece, when the id is in the caller's
// own list; otherwise the player's refusal.
Result<OwnPiece> find_own_piece(const World& world, std::int64_t account, std::uint32_t piece_id);

// Puts the pieces of the slot's holder into the collision world at that
// slot's corner, or takes them out.
void load_plot_colliders(const World& world, std::size_t slot, CollisionWorld& collision, bool add);

// (id, hp) of every loaded piece: slots in ascending order, each list in order.
std::vector<PieceHp> loaded_piece_hp_rows(const World& world);

// Writes the hit points of every loaded piece in one batch; a failure is
// printed and the values stay in memory for the next save.
void flush_piece_hp(World& world);

}  // namespace ilvo

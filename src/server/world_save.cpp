/*
 * Writes the server's state to the database: players, node amounts, machines, and the piece hit
 * points that differ from what the last successful write noted. stored_hp is the only memory
 * carried between calls, and forget_stored_pieces trims it when rules write rows themselves.
 */
#include "server/world_save.h"

#include <fmt/format.h>

#include <bit>

#include "common/console.h"
#include "db/accounts.h"
#include "game/machine_save.h"
#include "game/plot_pieces.h"
#include "game/resource_node.h"
#include "server/server.h"

namespace ilvo {
namespace {

// Bit equality: a NaN that was written is not written again.
bool same_hp(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

}  // namespace

void flush_changed_piece_hp(World& world, SaveState& state) {
    std::vector<PieceHp> rows = loaded_piece_hp_rows(world);
    // A row is dropped only when its remembered value is bit-equal; an unknown piece is always
    // written. Stored 50.0 and now 50.0 is skipped; stored 50.0 and now 49.5 is written.
    std::erase_if(rows, [&](const PieceHp& row) {
        const auto stored = state.stored_hp.find(static_cast<std::uint32_t>(row.id));
        return stored != state.stored_hp.end() && same_hp(stored->second, row.hp);
    });
    if (Status saved = save_piece_hp(world.db, rows); !saved) {
        console_err(fmt::format("[db] save pieces: {}", saved.error()));
        return;
    }
    for (const PieceHp& row : rows) state.stored_hp[static_cast<std::uint32_t>(row.id)] = row.hp;
}

void forget_stored_pieces(SaveState& state, const TickChanges& changes) {
    // Erasing rather than updating makes the next flush rewrite these pieces, whatever the rule
    // stored.
    for (const auto& [plot, piece] : changes.pieces_changed) state.stored_hp.erase(piece.id);
    for (const auto& [plot, piece_id] : changes.pieces_removed) state.stored_hp.erase(piece_id);
}

void save_server_state(Server& server, std::string_view label) {
    World& world = server.world;
    const std::vector<AccountSaveRow> rows = collect_account_rows(server.players, world.item_table);
    if (Status saved = save_players(world.db, rows); !saved) {
        console_err(fmt::format("[db] {}: {}", label, saved.error()));
    }
    // Each step runs whatever the one before it returned; a player failure is only printed.
    save_node_amounts(world, server.deps.clock->unix_now());
    flush_changed_piece_hp(world, server.saves);
    save_all_machines(world);
}

}  // namespace ilvo

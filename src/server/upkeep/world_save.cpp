#include "server/upkeep/world_save.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <optional>
#include <span>

#include "common/console.h"
#include "construction/place_piece.h"
#include "db/accounts.h"
#include "game/machine_save.h"
#include "game/plot_pieces.h"
#include "game/plot_slot.h"
#include "game/resource_node.h"
#include "server/server.h"

namespace ilvo {
namespace {

// Bit equality: a NaN that was written is not written again.
bool same_hp(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// Writes those of the rows whose values differ from what the database holds,
// in one transaction, and notes them on success; prints
// "[db] save pieces: {}" on a failure.
bool write_changed_hp(World& world, SaveState& state, std::vector<PieceHp> rows) {
    std::erase_if(rows, [&](const PieceHp& row) {
        const std::optional<float> stored = state.stored_hp.find(static_cast<std::uint32_t>(row.id));
        return stored && same_hp(*stored, row.hp);
    });
    if (Status saved = save_piece_hp(world.db, rows); !saved) {
        console_err(fmt::format("[db] save pieces: {}", saved.error()));
        return false;
    }
    for (const PieceHp& row : rows) state.stored_hp.remember(static_cast<std::uint32_t>(row.id), row.hp);
    return true;
}

bool copy_under_way(const SaveState& state) { return state.next_hp_row < state.copied_hp.size(); }

void drop_copy(SaveState& state) {
    state.copied_hp.clear();
    state.next_hp_row = 0;
    state.written_since_copy.clear();
}

void save_players_and_nodes(Server& server, std::string_view label) {
    World& world = server.world;
    const std::vector<AccountSaveRow> rows = collect_account_rows(server.players, world.item_table);
    if (Status saved = save_players(world.db, rows); !saved) {
        console_err(fmt::format("[db] {}: {}", label, saved.error()));
    }
    save_node_amounts(world, server.deps.clock->unix_now());
}

// Adds to `rows` the pieces of the players whose departure could not write
// them and who are still away: nothing changes pieces off a plot, so their
// values are those the departure meant to write. A player back on a plot
// has them among the loaded pieces, and one whose every piece the database
// holds is done with.
template <typename Rows>
void add_departed_unsaved(const World& world, SaveState& state, Rows& rows) {
    std::vector<std::int64_t> still_unsaved;
    for (const std::int64_t account : state.departed_unsaved) {
        if (find_occupant_slot(world.plot_slots, PlotSlot::player(account))) continue;
        const auto pieces = world.construction.pieces_by_owner.find(account);
        if (pieces == world.construction.pieces_by_owner.end()) continue;
        const std::size_t before = rows.size();
        for (const PlacedPiece& piece : pieces->second) {
            const std::optional<float> stored = state.stored_hp.find(piece.id);
            if (!stored || !same_hp(*stored, piece.hp)) rows.push_back(PieceHp{piece.id, piece.hp});
        }
        if (rows.size() != before) still_unsaved.push_back(account);
    }
    state.departed_unsaved = std::move(still_unsaved);
}

void copy_piece_hp(const World& world, SaveState& state) {
    drop_copy(state);
    // Into the last copy's memory (at first the one taken at start-up): a
    // full world's copy is megabytes, and fresh pages cost more than the copy
    // itself.
    for (std::size_t slot = 0; slot < world.plot_slots.size(); ++slot) {
        for (const PlacedPiece& piece : plot_pieces_at_slot(world, slot)) {
            state.copied_hp.push_back(PieceHp{piece.id, piece.hp});
        }
    }
    add_departed_unsaved(world, state, state.copied_hp);
}

void write_kiln_chunk(World& world, SaveState& state) {
    if (state.next_kiln >= state.kilns_to_save.size()) return;
    const std::span<const std::uint32_t> rest = std::span(state.kilns_to_save).subspan(state.next_kiln);
    const std::size_t count = std::min(KILNS_PER_TICK, rest.size());
    // Another program's lock would meet every later chunk too: the save
    // leaves the rest of its kilns to the next one.
    const bool all_tried = save_machines(world, rest.first(count));
    if (!all_tried) leave_machines_for_next_save(world, rest.subspan(count));
    state.next_kiln += count;
    if (all_tried && state.next_kiln < state.kilns_to_save.size()) return;
    state.kilns_to_save.clear();
    state.next_kiln = 0;
}

void write_copied_hp_chunk(World& world, SaveState& state) {
    if (!copy_under_way(state)) return;
    const auto begin = state.copied_hp.begin() + static_cast<std::ptrdiff_t>(state.next_hp_row);
    const std::size_t count = std::min(state.hp_rows_per_tick, state.copied_hp.size() - state.next_hp_row);
    std::vector<PieceHp> chunk(begin, begin + static_cast<std::ptrdiff_t>(count));
    if (!state.written_since_copy.empty()) {
        std::erase_if(chunk, [&](const PieceHp& row) {
            return state.written_since_copy.contains(static_cast<std::uint32_t>(row.id));
        });
    }
    const bool written = write_changed_hp(world, state, std::move(chunk));
    state.next_hp_row += count;
    if (!written || !copy_under_way(state)) drop_copy(state);
}

}  // namespace

SaveState initial_save_state(const World& world, const Instant now) {
    SaveState state{.last_autosave = now};
    std::size_t count = 0;
    std::uint32_t max_id = 0;
    for (const auto& [account, pieces] : world.construction.pieces_by_owner) {
        count += pieces.size();
        for (const PlacedPiece& piece : pieces) max_id = std::max(max_id, piece.id);
    }
    // A copy holds the pieces of the plots held by players alone.
    state.copied_hp.resize(std::min(count, world.plot_slots.size() * MAX_PIECES_PER_PLOT));
    state.copied_hp.clear();
    state.stored_hp.reserve_ids(max_id, count);
    return state;
}

bool autosave_under_way(const SaveState& state) {
    return copy_under_way(state) || state.next_kiln < state.kilns_to_save.size();
}

void begin_autosave(Server& server) {
    save_players_and_nodes(server, "autosave");
    copy_piece_hp(server.world, server.saves);
    server.saves.kilns_to_save = machines_to_save(server.world);
    server.saves.next_kiln = 0;
}

void continue_autosave(World& world, SaveState& state) {
    write_kiln_chunk(world, state);
    write_copied_hp_chunk(world, state);
}

void save_plot_piece_hp(World& world, SaveState& state, std::uint16_t plot) {
    const std::span<const PlacedPiece> pieces = plot_pieces_at_slot(world, plot);
    std::vector<PieceHp> rows;
    rows.reserve(pieces.size());
    for (const PlacedPiece& piece : pieces) rows.push_back(PieceHp{piece.id, piece.hp});
    if (!write_changed_hp(world, state, std::move(rows))) {
        const std::int64_t account = world.plot_slots[plot].account;
        if (std::ranges::find(state.departed_unsaved, account) == state.departed_unsaved.end()) {
            state.departed_unsaved.push_back(account);
        }
        return;
    }
    if (!copy_under_way(state)) return;
    for (const PlacedPiece& piece : pieces) state.written_since_copy.insert(piece.id);
}

void forget_stored_pieces(SaveState& state, const TickChanges& changes) {
    const auto forget = [&](std::uint32_t piece_id) {
        state.stored_hp.forget(piece_id);
        if (copy_under_way(state)) state.written_since_copy.insert(piece_id);
    };
    for (const std::uint32_t piece_id : changes.pieces_stored) forget(piece_id);
    for (const auto& [plot, piece_id] : changes.pieces_removed) forget(piece_id);
}

void save_server_state(Server& server, std::string_view label) {
    save_players_and_nodes(server, label);
    server.saves.kilns_to_save.clear();
    server.saves.next_kiln = 0;
    save_all_machines(server.world);
    drop_copy(server.saves);
    std::vector<PieceHp> rows = loaded_piece_hp_rows(server.world);
    add_departed_unsaved(server.world, server.saves, rows);
    (void)write_changed_hp(server.world, server.saves, std::move(rows));
}

}  // namespace ilvo

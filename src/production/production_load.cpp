/*
 * Builds the production state at load. The recipe catalogue is read from the data directory and
 * its stations are checked against the piece types. Then the stored kiln stores and jobs are read,
 * and any stored kiln job naming a missing recipe stops the start. Each kiln piece of each account
 * is rebuilt into a MachineState, and the machine permissions are read last. Each step hands its
 * error straight back, so a failure returns only that error and no partial state. The two checks
 * must run before restore_kiln, which quietly leaves a kiln idle when its job's recipe is gone.
 */
#include "production/production_load.h"

#include "common/console.h"
#include "db/chests.h"
#include "db/permissions.h"
#include "items/inventory_text.h"
#include "items/missing_ids.h"

#include <fmt/format.h>

#include <algorithm>

namespace ilvo {
namespace {

// Reads the chest stores first, then the job rows, and stops at the first failing read.
Result<StoredMachines> load_stored_machines(Database& db) {
    Result<StoredStores> stores = load_chest_items(db);
    if (!stores) return std::move(stores).take_error();
    Result<std::vector<MachineJob>> jobs = load_machine_jobs(db);
    if (!jobs) return std::move(jobs).take_error();
    StoredMachines stored{std::move(*stores), {}};
    // Jobs are keyed by piece id, so if two rows share a piece id, the later row read replaces the
    // earlier one.
    for (MachineJob& job : *jobs) stored.jobs.insert_or_assign(job.piece_id, std::move(job));
    return stored;
}

// Turns each stored permission row into one owner, guest entry of the map the production state
// keeps.
Result<MachinePermissions> load_machine_permissions(Database& db) {
    Result<std::vector<Permission>> rows = load_permissions(db);
    if (!rows) return std::move(rows).take_error();
    MachinePermissions permissions;
    for (const Permission& row : *rows) permissions.emplace(row.owner, row.guest);
    return permissions;
}

}  // namespace

// Recipes without a station pass. The first recipe whose station id is not in the piece table, or
// names a piece of a kind other than kiln, fails the whole check.
Status check_stations(const RecipeTable& recipes, const PieceTable& pieces) {
    for (const RecipeDef& recipe : recipes.recipes) {
        if (!recipe.station) continue;
        const auto type = pieces.by_id.find(*recipe.station);
        if (type == pieces.by_id.end() || pieces.pieces[type->second].kind != PieceKind::kiln) {
            return Error{fmt::format("recipe {}: station '{}' is not a machine piece", recipe.id, *recipe.station)};
        }
    }
    return {};
}

Status refuse_unknown_job_recipes(const StoredMachines& stored, const RecipeTable& recipes,
                                  const ConstructionState& construction) {
    const auto unknown = [&](const MachineJob& job) { return !recipes.by_id.contains(job.recipe); };
    // With no unknown job at all, the placed pieces are not scanned.
    if (std::none_of(stored.jobs.begin(), stored.jobs.end(), [&](const auto& row) { return unknown(row.second); })) {
        return {};
    }
    const PieceTable& table = construction.piece_table;
    std::map<std::int64_t, std::int64_t> owners;  // by piece id, so the line reads the same on every start
    for (const auto& [owner, pieces] : construction.pieces_by_owner) {
        for (const PlacedPiece& piece : pieces) {
            // Only placed pieces of a valid kiln type are looked at. A job row of a piece that is
            // not a placed kiln is neither reported nor removed.
            if (piece.type >= table.pieces.size() || table.pieces[piece.type].kind != PieceKind::kiln) continue;
            const auto row = stored.jobs.find(static_cast<std::int64_t>(piece.id));
            // If one piece id turns up under two owners, emplace keeps the first owner seen.
            if (row != stored.jobs.end() && unknown(row->second)) owners.emplace(row->first, owner);
        }
    }
    MissingIds missing;
    for (const auto& [id, owner] : owners) {
        // Each entry pairs the recipe with its kiln, e.g. piece 12 of account 3 reads "kiln #12 of
        // account #3".
        missing.add(stored.jobs.at(id).recipe, fmt::format("kiln #{} of account #{}", id, owner));
    }
    // The unknown jobs may all belong to pieces that are no placed kiln, and then the start goes
    // on.
    if (missing.empty()) return {};
    return Error{fmt::format(
        "stored kiln jobs name recipes that recipes.toml lacks ({} jobs): {}; put them back in recipes.toml before "
        "starting, as the next save would erase those jobs and the inputs they took",
        missing.uses(), missing.text())};
}

void restore_kiln(const PieceTable& pieces, const RecipeTable& recipes, const ItemTable& items,
                  const StoredMachines& stored, const PlacedPiece& piece,
                  std::unordered_map<std::uint32_t, MachineState>& machines) {
    if (piece.type >= pieces.pieces.size()) return;
    const PieceDef& def = pieces.pieces[piece.type];
    if (def.kind != PieceKind::kiln) return;
    const std::size_t slots = machine_store_slots(def);
    // The input store is keyed by the piece id and the output store by its negation, e.g. piece 12
    // reads stores 12 and -12.
    const auto id = static_cast<std::int64_t>(piece.id);

    MachineState state = new_machine_state(slots);
    if (const auto row = stored.jobs.find(id); row != stored.jobs.end()) {
        const MachineJob& job = row->second;
        // A job whose recipe is not in the catalogue leaves the job as new_machine_state set it.
        if (const auto recipe = recipes.by_id.find(job.recipe); recipe != recipes.by_id.end()) {
            state.job = KilnJob{job.operator_account, job.remaining, job.qty, recipe->second, job.quality};
        }
    }
    state.input = decode_inventory_text(stored_inventory_text(stored.stores, id), items, slots);
    state.output = decode_inventory_text(stored_inventory_text(stored.stores, -id), items, slots);
    // insert_or_assign replaces any state an earlier call stored for the same piece id.
    machines.insert_or_assign(piece.id, std::move(state));
}

Result<ProductionState> load_recipes(Database& db, const ItemTable& items, const ConstructionState& construction,
                                     const std::filesystem::path& data_dir) {
    Result<RecipeTable> recipes = build_recipe_catalog((data_dir / "recipes.toml").string(), items);
    if (!recipes) return std::move(recipes).take_error();
    if (Status stations = check_stations(*recipes, construction.piece_table); !stations) {
        return std::move(stations).take_error();
    }

    Result<StoredMachines> stored = load_stored_machines(db);
    if (!stored) return std::move(stored).take_error();
    if (Status known = refuse_unknown_job_recipes(*stored, *recipes, construction); !known) {
        return std::move(known).take_error();
    }
    // From here the catalogue is read through state.recipes, because *recipes has been moved from.
    ProductionState state{std::move(*recipes), {}, {}};
    for (const auto& [owner, pieces] : construction.pieces_by_owner) {
        for (const PlacedPiece& piece : pieces) {
            // restore_kiln skips pieces of other kinds, so every placed piece can be passed in.
            restore_kiln(construction.piece_table, state.recipes, items, *stored, piece, state.machines);
        }
    }

    // Read after the kilns are restored; a failure here still discards the whole state.
    Result<MachinePermissions> permissions = load_machine_permissions(db);
    if (!permissions) return std::move(permissions).take_error();
    state.permissions = std::move(*permissions);

    console_out(fmt::format("[prod] {} recipes, {} machines", state.recipes.recipes.size(), state.machines.size()));
    return state;
}

}  // namespace ilvo

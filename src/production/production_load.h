#pragma once
// Building the production part of the world at load: the recipe catalogue
// with its stations checked against the pieces, every stored kiln and the
// machine permissions.

#include "common/result.h"
#include "construction/construction_state.h"
#include "crafting/recipe_catalog.h"
#include "db/database.h"
#include "db/machine_jobs.h"
#include "items/item_catalog.h"
#include "production/machine_state.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <unordered_map>

namespace ilvo {

// What the database holds for kilns: both stores under the piece id and its
// negation, and the running job by piece id.
struct StoredMachines {
    StoredStores stores;
    std::map<std::int64_t, MachineJob> jobs;
};

// Every station a recipe names must be a kiln piece type.
Status check_stations(const RecipeTable& recipes, const PieceTable& pieces);

// Every job of a stored kiln must name a recipe of the catalogue. A job took
// its inputs when it started, and a kiln without a job is saved by deleting
// its row: a job the catalogue lacks would be lost with them, so the start
// stops with a line naming each recipe and its kilns until the operator puts
// the recipes back. Rows of pieces that are no kiln are never saved and stay.
Status refuse_unknown_job_recipes(const StoredMachines& stored, const RecipeTable& recipes,
                                  const ConstructionState& construction);

// Adds the state of a kiln piece to `machines`, with its stores and its job
// as stored; a job whose recipe is gone (refused at load before) gives an
// idle kiln. Pieces of other kinds are skipped.
void restore_kiln(const PieceTable& pieces, const RecipeTable& recipes, const ItemTable& items,
                  const StoredMachines& stored, const PlacedPiece& piece,
                  std::unordered_map<std::uint32_t, MachineState>& machines);

// Reads "recipes.toml" from `data_dir`, restores every kiln of every account
// and the permissions.
Result<ProductionState> load_recipes(Database& db, const ItemTable& items, const ConstructionState& construction,
                                     const std::filesystem::path& data_dir);

}  // namespace ilvo

#pragma once
// A kiln's rows: its input store under the piece id, its output store under
// the negated id and its job, written in one transaction so that a failed
// write can neither lose the inputs of a started batch nor let a finished
// one run again after a restart.

#include "common/result.h"
#include "crafting/recipe_catalog.h"
#include "db/database.h"
#include "items/item_catalog.h"
#include "production/machine_state.h"

#include <cstdint>

namespace ilvo {

// All three rows or, on a failure, none; a job whose recipe index is outside
// the catalogue is stored without a recipe.
Status write_machine(Database& db, std::int64_t id, const MachineState& state, const RecipeTable& recipes,
                     const ItemTable& items);

}  // namespace ilvo

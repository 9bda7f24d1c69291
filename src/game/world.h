#pragma once
// The server's rule state, owned by the server loop for the whole run: the
// hub one tier above the part states. It composes the construction part
// (construction/: piece catalogue, every account's pieces, chest stores), the
// production part (production/: recipes, kilns, permissions) and the parts of
// its own (items on the ground, plots, resource nodes, the random state).
// Every rule that takes the World lives here in game/, as free functions in
// files of their own; construction/ and production/ hold their states and
// the decisions taken on copies, and never include game/.

#include "construction/construction_state.h"
#include "db/database.h"
#include "game/ground_item.h"
#include "game/plot_slot.h"
#include "game/resource_node.h"
#include "items/item_catalog.h"
#include "production/machine_state.h"
#include "scene/layout.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace ilvo {

struct World {
    ItemTable item_table;
    std::vector<ResourceNode> nodes;  // index = node id
    PlotCorners plot_corners;
    PlotSlots plot_slots;
    ConstructionState construction;
    ProductionState production;
    Database db;
    GroundItems ground_items;           // public ground and plots of present owners
    StoredPlotItems stored_plot_items;  // plots of absent owners
    std::uint64_t rng = 1;              // xorshift state, never 0; tests may set it
};

// Opens the database at `db_path` and builds the world from it, the item
// catalogue, the catalogues "pieces.toml" and "recipes.toml" in `data_dir`
// and the scene's node spots. `now` (UNIX seconds) is when stored node
// amounts are grown to. Every plot slot starts vacant, every owned item
// stored. On an error the parts built so far are dropped, the database closed.
// The world writes its database and keeps it for itself alone
// (DatabaseAccess::sole_writer).
Result<World> load_world(const std::string& db_path, ItemTable item_table, std::span<const NodeSpot> spots,
                         const std::filesystem::path& data_dir, std::int64_t now);

}  // namespace ilvo

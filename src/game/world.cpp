/*
 * Builds the World at start-up in a fixed order: node amounts, ground items, the piece catalogue,
 * the stored-item check, construction, then recipes. Each step's error is returned at once, and
 * the Results built so far go out of scope with it. The world is assembled only after every step
 * has succeeded; it is then logged and given a fresh random seed.
 */
#include "game/world.h"

#include "common/console.h"
#include "construction/construction_state.h"
#include "construction/piece_catalog.h"
#include "db/world_items.h"
#include "game/unknown_stored_items.h"
#include "game/world_random.h"
#include "production/production_load.h"

#include <fmt/format.h>

namespace ilvo {

Result<World> load_world(const std::string& db_path, ItemTable item_table, std::span<const NodeSpot> spots,
                         const std::filesystem::path& data_dir, std::int64_t now) {
    Result<Database> db = open_database(db_path, DatabaseAccess::sole_writer);
    // Only the open error gets the path added; later errors pass through unchanged.
    if (!db) return Error{fmt::format("open {}: {}", db_path, db.error())};

    Result<std::map<std::uint32_t, StoredNodeAmount>> amounts = load_resource_nodes(*db);
    if (!amounts) return std::move(amounts).take_error();
    std::vector<ResourceNode> nodes = restore_node_amounts(spots, *amounts, now);

    Result<std::vector<StoredItem>> item_rows = load_world_items(*db);
    if (!item_rows) return std::move(item_rows).take_error();
    LoadedGroundItems items = restore_ground_items(*item_rows, item_table);

    Result<PieceTable> pieces = build_piece_catalog((data_dir / "pieces.toml").string(), item_table);
    if (!pieces) return std::move(pieces).take_error();
    // Before any store is read, so that no line says an item is skipped in a
    // world that does not start.
    if (Status known = refuse_unknown_stored_items(*db, item_table, *pieces); !known) {
        return std::move(known).take_error();
    }
    // The piece catalogue is moved into the construction state, and recipes are loaded against
    // that state, so construction must be loaded first.
    Result<ConstructionState> construction = load_construction(*db, item_table, std::move(*pieces));
    if (!construction) return std::move(construction).take_error();
    Result<ProductionState> production = load_recipes(*db, item_table, *construction, data_dir);
    if (!production) return std::move(production).take_error();

    // rng starts at 1 so the state is never 0 before the seed replaces it.
    World world{std::move(item_table),    std::move(nodes),
                compute_plot_corners(),   vacant_plot_slots(),
                std::move(*construction), std::move(*production),
                std::move(*db),           std::move(items.ground),
                std::move(items.stored),  1};
    console_out(
        fmt::format("[game] {} item types, {} resource nodes, {} plot slots, {} items on public ground, "
                    "{} stored on plots",
                    world.item_table.items.size(), world.nodes.size(), world.plot_slots.size(),
                    world.ground_items.size(), stored_plot_item_count(world.stored_plot_items)));
    world.rng = seed_world_random();
    return world;
}

}  // namespace ilvo

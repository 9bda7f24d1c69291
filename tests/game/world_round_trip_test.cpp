// Everything the construction and production states hold, written through
// the world's own saves, comes back equal from the same file after the world
// is dropped.

#include "../support/temp_dir.h"
#include "../support/world_files.h"
#include "db/chests.h"
#include "db/permissions.h"
#include "db/pieces.h"
#include "game/machine_save.h"
#include "game/plot_pieces.h"
#include "game/world.h"
#include "items/inventory_text.h"
#include "production/production_load.h"

#include <gtest/gtest.h>

#include <string>

namespace ilvo {
namespace {

class WorldRoundTrip : public ::testing::Test {
protected:
    std::string path() const { return (dir_.path() / "server.db").string(); }

    // EXPECT rather than ASSERT is used because the helper must return a World.
    World load() {
        Result<World> world = test::load_test_world(path(), SPOTS);
        EXPECT_TRUE(world.ok()) << world.error();
        return std::move(world).value();
    }

    // Stores the row, then the piece in memory, as building does.
    static PlacedPiece build(World& world, std::int64_t account, const char* kind, std::uint8_t ax, std::uint8_t az,
                             std::uint8_t level, std::uint8_t rot, std::uint8_t quality) {
        // The kind text maps to the piece-type index through the table; at() throws on an unknown
        // kind.
        const std::uint16_t type = world.construction.piece_table.by_id.at(kind);
        const PieceDef& def = world.construction.piece_table.pieces[type];
        PlacedPiece piece{0, 0.0f, type, ax, az, level, rot, quality};
        piece.hp = piece_max_hp(def, piece);
        // The row is inserted first because the database id becomes the piece's in-memory id,
        // narrowed to 32 bits.
        Result<std::int64_t> id =
            insert_piece(world.db, {account, kind, ax, az, level, rot, quality, piece.hp}, test::TEST_NOW);
        EXPECT_TRUE(id.ok()) << id.error();
        piece.id = static_cast<std::uint32_t>(*id);
        // Chests and kilns also get empty in-memory stores sized from their definition, which the
        // reload must rebuild with equal sizes.
        if (def.kind == PieceKind::chest) world.construction.chests[piece.id] = ItemSlots(def.storage);
        if (def.kind == PieceKind::kiln)
            world.production.machines[piece.id] = new_machine_state(machine_store_slots(def));
        world.construction.pieces_by_owner[account].push_back(piece);
        return piece;
    }

    static inline const std::vector<NodeSpot> SPOTS = {NodeSpot{0.0f, 0.0f, 2.0f, 1.0f, NodeKind::debris_heap, 0}};
    test::TempDir dir_;
};

// Seven pieces of two owners are built: a filled chest, an empty chest, a kiln with a job and an
// idle kiln with input. After wear, permissions and the shutdown saves, the reloaded construction
// and production states must equal the copies taken before the world was dropped.
TEST_F(WorldRoundTrip, PiecesChestsKilnsAndPermissions) {
    ConstructionState construction;
    ProductionState production;
    {
        World world = load();
        const std::uint16_t stone = *find_item(world.item_table, "pedra");
        const std::uint16_t clay = *find_item(world.item_table, "argila");
        const std::uint16_t brick = *find_item(world.item_table, "tijolo_queimado");
        const std::uint16_t shovel = *find_item(world.item_table, "pa");

        build(world, 42, "piso_pedra", 0, 0, 0, 0, 50);
        build(world, 42, "parede_pedra", 1, 0, 0, 0, 73);
        const PlacedPiece chest = build(world, 42, "bau_pedra", 1, 1, 0, 3, 12);
        const PlacedPiece kiln = build(world, 42, "forno_pedra", 3, 3, 0, 1, 100);
        build(world, 7, "piso_madeira", 40, 40, 3, 0, 1);
        const PlacedPiece idle_kiln = build(world, 7, "forno_madeira", 39, 39, 3, 2, 99);
        const PlacedPiece empty_chest = build(world, 7, "bau_madeira", 38, 39, 3, 0, 50);

        ItemSlots& store = world.construction.chests.at(chest.id);
        store[0] = ItemStack{stone, 50, 0, 80};
        store[15] = ItemStack{shovel, 1, 17, 64};
        // Chest contents are written as inventory text when they change; the shutdown saves below
        // do not write them.
        ASSERT_TRUE(save_chest(world.db, chest.id, encode_inventory_text(store, world.item_table)).ok());

        MachineState& running = world.production.machines.at(kiln.id);
        running.input[3] = ItemStack{clay, 6, 0, 35};
        running.output[0] = ItemStack{brick, 2, 0, 90};
        running.job = KilnJob{7, 12.75f, 2, world.production.recipes.by_id.at("tijolo_forno_pedra"), 77};
        MachineState& idle = world.production.machines.at(idle_kiln.id);
        idle.input[1] = ItemStack{*find_item(world.item_table, "madeira"), 2, 0, 45};
        // The idle kiln has no job, so its input is saved here directly.
        save_machine(world, idle_kiln.id);

        // The pairs include both directions between 42 and 7, and a guest, 9, that owns no pieces.
        for (const auto& [owner, guest] : {std::pair<std::int64_t, std::int64_t>{42, 7}, {7, 42}, {42, 9}}) {
            ASSERT_TRUE(set_permission(world.db, owner, guest, true).ok());
            world.production.permissions.emplace(owner, guest);
        }

        // Worn pieces of both owners while they hold plots; then the saves of a shutdown.
        world.plot_slots[100] = PlotSlot::player(42);
        world.plot_slots[3] = PlotSlot::player(7);
        for (auto& [owner, pieces] : world.construction.pieces_by_owner) {
            // Each piece loses 0.375 × its id, so every piece has its own wear. Because 0.375 is
            // an exact binary fraction, the reloaded hit points compare equal.
            for (PlacedPiece& piece : pieces) piece.hp -= 0.375f * static_cast<float>(piece.id);
        }
        ConsoleCapture capture;
        flush_piece_hp(world);
        save_all_machines(world);
        // Neither flush_piece_hp nor save_all_machines printed anything.
        EXPECT_TRUE(capture.lines().empty());

        // An untouched chest still holds 12 empty slots, and the reload must restore that size.
        EXPECT_EQ(world.construction.chests.at(empty_chest.id).size(), 12u);
        construction = world.construction;
        production = world.production;
    }
    const World loaded = load();
    // The whole states compare equal, so every piece, store, job and permission written through
    // the saves came back.
    EXPECT_EQ(loaded.construction, construction);
    EXPECT_EQ(loaded.production, production);
}

}  // namespace
}  // namespace ilvo

// Loading every account's pieces and chest stores, the queries over the
// pieces of loaded plots, colliders that follow the plot, and the batch save
// of hit points.

#include "construction/construction_state.h"
#include "../support/temp_dir.h"
#include "../support/world_files.h"
#include "construction/piece_geometry.h"
#include "construction/piece_reach.h"
#include "db/chests.h"
#include "db/pieces.h"
#include "game/plot_assignment.h"
#include "game/plot_pieces.h"
#include "game/world.h"
#include "items/inventory_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ilvo {
namespace {

using ::testing::ElementsAre;

constexpr std::int64_t ALICE = 42;
constexpr std::int64_t BRUNO = 43;
// Values put in world.rng before assign_plot; with these states the plot drawn is 0 and 185, as
// the collider test asserts.
constexpr std::uint64_t PLOT_0_DRAW = 1;                     // first draw 0: the first vacant plot
constexpr std::uint64_t PLOT_185_DRAW = 0x9E3779B97F4A7C15;  // 216 × 0.8597941

// Each test writes rows through a database opened on db_path inside a scope, then loads a World
// from the same file in the temporary directory.
class ConstructionLoad : public ::testing::Test {
protected:
    std::string db_path() const { return (dir_.path() / "server.db").string(); }

    // Inserts a piece row stamped with TEST_NOW and returns its id narrowed to 32 bits, or 0 after
    // recording the failure; the 50 in the row comes back as the last field of PlacedPiece.
    std::uint32_t insert(Database& db, std::int64_t account, const char* kind, std::uint8_t ax, std::uint8_t az,
                         std::uint8_t level = 0, std::uint8_t rot = 0, float hp = 250.0f) {
        Result<std::int64_t> id = insert_piece(db, {account, kind, ax, az, level, rot, 50, hp}, test::TEST_NOW);
        EXPECT_TRUE(id.ok()) << id.error();
        return id ? static_cast<std::uint32_t>(*id) : 0;
    }

    struct TwoFloors {
        std::uint32_t alice = 0;
        std::uint32_t bruno = 0;
    };

    // One floor each for Alice and Bruno, at the same slot of their own plots.
    TwoFloors store_two_floors() {
        // The database goes out of scope when this returns, before any load reads the two rows.
        Database db = test::open_test_database(db_path());
        const std::uint32_t alice = insert(db, ALICE, "piso_pedra", 1, 1);
        return TwoFloors{alice, insert(db, BRUNO, "piso_pedra", 1, 1)};
    }

    World load() {
        Result<World> world = test::load_test_world(db_path());
        EXPECT_TRUE(world.ok()) << world.error();
        return std::move(world).value();
    }

    // Index of a piece kind in the loaded piece table, used to build the expected PlacedPiece
    // values.
    std::uint16_t type_of(const World& world, const char* id) { return world.construction.piece_table.by_id.at(id); }

    test::TempDir dir_;
};

TEST_F(ConstructionLoad, PiecesOfEveryAccountAndTheirChests) {
    std::uint32_t floor = 0, chest = 0, empty_chest = 0, wall = 0;
    {
        Database db = test::open_test_database(db_path());
        floor = insert(db, ALICE, "piso_pedra", 1, 1);
        chest = insert(db, ALICE, "bau_pedra", 1, 1, 0, 2);
        insert(db, ALICE, "torre_de_vigia", 3, 3);
        wall = insert(db, BRUNO, "parede_pedra", 2, 1, 1, 1, 399.5f);
        empty_chest = insert(db, BRUNO, "bau_madeira", 5, 5);
        // A store line is slot, item id, count and a value that becomes the stack's fourth field:
        // the first fills slot 0, the second slot 15, and the third is reported and skipped.
        ASSERT_TRUE(save_chest(db, chest, "0 pedra 20 40\n15 argila 3 60\n3 pedra 1 300\n").ok());
    }
    ConsoleCapture capture;
    Result<World> loaded =
        load_world(db_path(), test::items_of(test::shipped_data_dir()), {}, test::shipped_data_dir(), test::TEST_NOW);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    World& world = *loaded;

    // Four pieces, not five, because the unknown kind is left out; the chest with no store row
    // still counts as a chest.
    EXPECT_EQ(capture.texts(Stream::out).front(), "[build] 28 piece types, 4 pieces on 2 plots, 2 chests");
    EXPECT_THAT(capture.texts(Stream::err), ElementsAre("[build] piece 3 has unknown kind 'torre_de_vigia', ignored",
                                                        "[db] skipping unknown inventory entry: 3 pedra 1 300"));

    const ConstructionState& state = world.construction;
    // Pieces are grouped by owner and kept in the order they were inserted.
    ASSERT_EQ(state.pieces_by_owner.size(), 2u);
    EXPECT_THAT(state.pieces_by_owner.at(ALICE),
                ElementsAre(PlacedPiece{floor, 250.0f, type_of(world, "piso_pedra"), 1, 1, 0, 0, 50},
                            PlacedPiece{chest, 250.0f, type_of(world, "bau_pedra"), 1, 1, 0, 2, 50}));
    EXPECT_THAT(state.pieces_by_owner.at(BRUNO),
                ElementsAre(PlacedPiece{wall, 399.5f, type_of(world, "parede_pedra"), 2, 1, 1, 1, 50},
                            PlacedPiece{empty_chest, 250.0f, type_of(world, "bau_madeira"), 5, 5, 0, 0, 50}));
    EXPECT_EQ(state.check_timer, 0.0f);

    ASSERT_EQ(state.chests.size(), 2u);
    const ItemSlots& store = state.chests.at(chest);
    // The store size comes from the chest type: bau_pedra gives 16 slots and bau_madeira 12, all
    // empty when no store row exists.
    ASSERT_EQ(store.size(), 16u);
    EXPECT_EQ(store[0], (ItemStack{*find_item(world.item_table, "pedra"), 20, 0, 40}));
    EXPECT_EQ(store[15], (ItemStack{*find_item(world.item_table, "argila"), 3, 0, 60}));
    const ItemSlots& empty = state.chests.at(empty_chest);
    EXPECT_EQ(empty.size(), 12u);
    for (const auto& slot : empty) EXPECT_FALSE(slot);

    // The unknown piece stays in the database for a catalogue that knows it again.
    Result<std::vector<StoredPiece>> rows = load_plot_pieces(world.db);
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows->size(), 5u);
}

// restore_chest adds a store only for a piece whose type indexes the table and is a chest: piece 1
// is the kiln, piece 2's type 7 is past the two-entry table, and only piece 3 gets one.
TEST_F(ConstructionLoad, RestoreChestSkipsOtherKindsAndTypesOutsideTheTable) {
    ConstructionState state;
    state.piece_table.pieces = {PieceDef{"forno", "Forno", PieceKind::kiln, PieceMaterial::stone, 100.0f, 4, {}},
                                PieceDef{"bau", "Baú", PieceKind::chest, PieceMaterial::stone, 100.0f, 0, {}}};
    const StoredStores rows = {{1, "0 pedra 1 50\n"}, {2, "0 pedra 1 50\n"}, {3, "0 pedra 1 50\n"}};
    const ItemTable items = test::items_of(test::shipped_data_dir());
    restore_chest(state, rows, items, PlacedPiece{1, 1.0f, 0, 0, 0, 0, 0, 50});
    restore_chest(state, rows, items, PlacedPiece{2, 1.0f, 7, 0, 0, 0, 0, 50});
    restore_chest(state, rows, items, PlacedPiece{3, 1.0f, 1, 0, 0, 0, 0, 50});
    ASSERT_EQ(state.chests.size(), 1u);
    EXPECT_TRUE(state.chests.at(3).empty());  // a chest type of storage 0 has no slot to restore into
}

TEST_F(ConstructionLoad, PlotPiecesAtSlot) {
    {
        Database db = test::open_test_database(db_path());
        insert(db, ALICE, "piso_pedra", 1, 1);
        insert(db, ALICE, "piso_pedra", 3, 1);
    }
    World world = load();
    world.plot_slots[10] = PlotSlot::player(ALICE);
    world.plot_slots[11] = PlotSlot::player(BRUNO);
    world.plot_slots[12] = PlotSlot::for_bot(ALICE);
    world.plot_slots[13] = PlotSlot{PlotSlotKind::vacant, 0, ALICE};

    // Slot 10 holds ALICE as player, so both of her floors come back.
    EXPECT_EQ(plot_pieces_at_slot(world, 10).size(), 2u);
    const struct {
        const char* name;
        std::size_t slot;
    } empty_cases[] = {
        {"player without pieces", 11}, {"bot", 12},          {"vacant slot left by the owner", 13}, {"never held", 0},
        {"beyond the slots", 216},     {"far beyond", 70000}};
    // Only a player slot yields pieces: a bot slot, a vacant slot that still names ALICE, a slot
    // never assigned and any index past the slots all yield none.
    for (const auto& c : empty_cases) EXPECT_TRUE(plot_pieces_at_slot(world, c.slot).empty()) << c.name;
}

TEST_F(ConstructionLoad, FindOwnPiece) {
    const auto [mine, theirs] = store_two_floors();
    World world = load();
    // Before any slot holds ALICE the lookup fails as having no loaded plot; afterwards another
    // owner's piece and an unknown id both get the owner-only refusal.
    EXPECT_EQ(find_own_piece(world, ALICE, mine).error(), "Você não tem lote carregado");

    world.plot_slots[7] = PlotSlot::player(ALICE);
    world.plot_slots[8] = PlotSlot::player(BRUNO);
    const Result<OwnPiece> own = find_own_piece(world, ALICE, mine);
    ASSERT_TRUE(own.ok()) << own.error();
    EXPECT_EQ(own->plot, 7);
    EXPECT_EQ(own->piece.id, mine);

    EXPECT_EQ(find_own_piece(world, ALICE, theirs).error(), "Só o dono pode mexer nesta peça");
    EXPECT_EQ(find_own_piece(world, ALICE, 9999).error(), "Só o dono pode mexer nesta peça");
    // Account 44 has a loaded plot but owns no pieces, so ALICE's piece is refused to it as well.
    world.plot_slots[9] = PlotSlot::player(44);
    EXPECT_EQ(find_own_piece(world, 44, mine).error(), "Só o dono pode mexer nesta peça");
}

TEST(PieceReach, NineMetresAcrossAndSixAndAHalfUp) {
    const PlotCorner corner{-370.0f, -370.0f};
    const PlacedPiece floor{1, 1.0f, 0, 10, 20, 1, 0, 50};  // at (-360, 3, -350)
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        Vec3 feet;
        bool reach;
    } cases[] = {
        {"on the slot", {-360.0f, 3.0f, -350.0f}, true},
        {"9 m away", {-351.0f, 3.0f, -350.0f}, true},
        {"9.01 m away", {-350.99f, 3.0f, -350.0f}, false},
        {"diagonal 6, 6.7", {-354.0f, 3.0f, -343.3f}, true},
        {"6.5 m below the level", {-360.0f, -3.5f, -350.0f}, true},
        {"6.5 m above the level", {-360.0f, 9.5f, -350.0f}, true},
        {"6.6 m above the level", {-360.0f, 9.6f, -350.0f}, false},
        {"NaN position", {nan, 3.0f, -350.0f}, false},
        {"NaN height", {-360.0f, nan, -350.0f}, false},
    };
    // Reach is horizontal distance plus height: the diagonal case is √(36 + 44.89) ≈ 8.99 m,
    // within 9; exactly 9 m and exactly 6.5 m still reach, and any NaN coordinate never does.
    for (const auto& c : cases) EXPECT_EQ(piece_in_reach(floor, corner, c.feet), c.reach) << c.name;
}

// Compares two box lists in order with exact float equality on every corner coordinate; lists of
// different length never match.
bool same_boxes(const std::vector<Aabb>& a, const std::vector<Aabb>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].min.x != b[i].min.x || a[i].min.y != b[i].min.y || a[i].min.z != b[i].min.z ||
            a[i].max.x != b[i].max.x || a[i].max.y != b[i].max.y || a[i].max.z != b[i].max.z) {
            return false;
        }
    }
    return true;
}

TEST_F(ConstructionLoad, CollidersFollowThePlot) {
    std::uint32_t wall = 0, chest = 0;
    {
        Database db = test::open_test_database(db_path());
        wall = insert(db, ALICE, "parede_pedra", 10, 21, 0, 1);
        chest = insert(db, ALICE, "bau_pedra", 11, 21);
        insert(db, BRUNO, "parede_pedra", 4, 3);
    }
    World world = load();
    CollisionWorld collision = build_collision_world(SceneLayout{});
    const std::vector<PlacedPiece>& pieces = world.construction.pieces_by_owner.at(ALICE);

    // Slot 3 is a bot's and slot 4 was never assigned, so loading either adds no collider.
    world.plot_slots[3] = PlotSlot::for_bot(0);
    load_plot_colliders(world, 3, collision, true);
    load_plot_colliders(world, 4, collision, true);
    EXPECT_TRUE(collision.pieces().empty()) << "a bot's or a vacant plot has no pieces";

    // Seeding world.rng places ALICE on plot 0 and then on 185, so the same pieces are checked at
    // two corners; the plot is released at the end of each round so the next assignment can take
    // place.
    for (const auto& [state, plot] : {std::pair{PLOT_0_DRAW, 0}, std::pair{PLOT_185_DRAW, 185}}) {
        world.rng = state;
        const std::optional<PlotChange> assigned = assign_plot(world, PlotSlot::player(ALICE));
        ASSERT_TRUE(assigned);
        ASSERT_EQ(assigned->plot, plot);
        load_plot_colliders(world, assigned->plot, collision, true);

        const PlotCorner corner = world.plot_corners[assigned->plot];
        // Only ALICE's wall and chest are present; BRUNO's wall stays out because no slot holds
        // him.
        ASSERT_EQ(collision.pieces().size(), 2u);
        for (const PlacedPiece& piece : pieces) {
            // The expected boxes are recomputed from the piece definition and the plot corner, so
            // the check follows whichever plot was drawn.
            const PieceBounds expected =
                piece_bounds(world.construction.piece_table.pieces[piece.type], piece, corner.x, corner.z);
            const std::vector<Aabb>& boxes = collision.pieces().at(piece.id).boxes;
            EXPECT_TRUE(same_boxes(boxes, expected.boxes)) << "piece " << piece.id << " on plot " << plot;
            // Every box lies in the plot's square, from its corner to 41 m beyond it on x and z.
            for (const Aabb& box : boxes) {
                EXPECT_GE(box.min.x, corner.x);
                EXPECT_LE(box.max.x, corner.x + 41.0f);
                EXPECT_GE(box.min.z, corner.z);
                EXPECT_LE(box.max.z, corner.z + 41.0f);
            }
        }
        EXPECT_FALSE(collision.pieces().at(wall).boxes.empty());
        EXPECT_FALSE(collision.pieces().at(chest).boxes.empty());

        // Passing false removes the plot's colliders again, leaving none behind.
        load_plot_colliders(world, assigned->plot, collision, false);
        EXPECT_TRUE(collision.pieces().empty());
        ASSERT_TRUE(release_plot(world, PlotSlot::player(ALICE)));
    }
}

TEST_F(ConstructionLoad, FlushWritesTheHitPointsOfLoadedPiecesOnly) {
    const auto [alice_piece, bruno_piece] = store_two_floors();
    {
        World world = load();
        world.plot_slots[20] = PlotSlot::player(ALICE);
        world.plot_slots[2] = PlotSlot::player(BRUNO);
        // BRUNO's slot is set to vacant after being assigned, so his changed hp is never written
        // and the reload still shows 250.
        world.plot_slots[2].kind = PlotSlotKind::vacant;
        world.construction.pieces_by_owner.at(ALICE)[0].hp = 123.25f;
        world.construction.pieces_by_owner.at(BRUNO)[0].hp = 7.0f;
        // Only ALICE's piece is listed, matching what the reload below shows was saved.
        EXPECT_THAT(loaded_piece_hp_rows(world), ElementsAre(::testing::Field(&PieceHp::id, alice_piece)));
        ConsoleCapture capture;
        flush_piece_hp(world);
        // A successful flush prints nothing on either stream.
        EXPECT_TRUE(capture.lines().empty());
    }
    const World world = load();
    EXPECT_EQ(world.construction.pieces_by_owner.at(ALICE)[0].hp, 123.25f);
    EXPECT_EQ(world.construction.pieces_by_owner.at(BRUNO)[0].hp, 250.0f);
    EXPECT_EQ(world.construction.pieces_by_owner.at(BRUNO)[0].id, bruno_piece);
}

TEST_F(ConstructionLoad, FailedFlushIsReportedAndKeepsMemory) {
    {
        Database db = test::open_test_database(db_path());
        insert(db, ALICE, "piso_pedra", 1, 1);
    }
    World world = load();
    world.plot_slots[20] = PlotSlot::player(ALICE);
    world.construction.pieces_by_owner.at(ALICE)[0].hp = 99.0f;
    test::refuse_writes(world.db, "plot_pieces", "UPDATE", "1");

    ConsoleCapture capture;
    // The refused UPDATE is reported on the error stream and the in-memory hp stays 99, so the
    // next flush, once writes are allowed again, stores it.
    flush_piece_hp(world);
    EXPECT_THAT(capture.texts(Stream::err), ElementsAre("[db] save pieces: refused by test"));
    EXPECT_EQ(world.construction.pieces_by_owner.at(ALICE)[0].hp, 99.0f);

    test::allow_writes(world.db, "plot_pieces");
    flush_piece_hp(world);
    Result<std::vector<StoredPiece>> rows = load_plot_pieces(world.db);
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ((*rows)[0].hp, 99.0f);
}

}  // namespace
}  // namespace ilvo

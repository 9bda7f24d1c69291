// Storing a new piece: the row first, then the store, the colliders and the
// owner's list, which must agree with each other and with the database; a
// refused row leaves everything as it was.

#include "../support/building_world.h"
#include "common/hash.h"
#include "construction/piece_geometry.h"
#include "db/pieces.h"
#include "game/plot_pieces.h"
#include "production/machine_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ilvo {
namespace {

using namespace test;
using ::testing::ElementsAre;

// Boxes compared bit for bit.
std::uint64_t box_bits(const std::vector<Aabb>& boxes) { return fnv1a(std::span<const Aabb>(boxes)); }

// Sums the quantity in each slot holding item; the condition parses as (slot && slot->item ==
// item), so empty slots add 0 and are never dereferenced.
std::uint64_t held(const ItemSlots& slots, std::uint16_t item) {
    std::uint64_t total = 0;
    for (const auto& slot : slots) total += slot && slot->item == item ? slot->qty : 0;
    return total;
}

class BuildRequestTest : public BuildingWorld {};

TEST_F(BuildRequestTest, RowCollidersAndListAgree) {
    // ALICE's default plot is emptied and plot 185 given to her, so the checks below use the
    // corner of plot 185.
    world().plot_slots[ALICE_PLOT] = PlotSlot{};
    world().plot_slots[185] = PlotSlot::player(ALICE);  // any plot: the pieces follow the owner
    // Five pieces in build order; the chest at index 2 and the kiln at index 4 are used by the
    // store checks further down.
    const std::vector<PlacedPiece> built = {build("piso_pedra", 1, 1), build("parede_pedra", 2, 1, 0, 1),
                                            build("bau_pedra", 1, 1, 0, 3), build("piso_madeira", 3, 1),
                                            build("forno_pedra", 3, 1)};
    EXPECT_EQ(pieces_of(ALICE), built);

    // Rows load in build order, so row i is checked against built[i].
    Result<std::vector<StoredPiece>> rows = load_plot_pieces(world().db);
    ASSERT_TRUE(rows.ok()) << rows.error();
    ASSERT_EQ(rows->size(), built.size());
    const PlotCorner corner = world().plot_corners[185];
    for (std::size_t i = 0; i < built.size(); ++i) {
        const PlacedPiece& piece = built[i];
        const StoredPiece& row = (*rows)[i];
        const PieceDef& def = world().construction.piece_table.pieces[piece.type];
        EXPECT_EQ(row.id, piece.id);
        EXPECT_EQ(row.account, ALICE);
        EXPECT_EQ(row.kind, def.id);
        EXPECT_EQ((std::vector<int>{row.ax, row.az, row.level, row.rot, row.quality}),
                  (std::vector<int>{piece.ax, piece.az, piece.level, piece.rot, piece.quality}));
        EXPECT_EQ(row.hp, piece.hp);
        // A new piece starts at its full hit points.
        EXPECT_EQ(piece.hp, piece_max_hp(def, piece)) << def.id;

        // Expected colliders come from plot 185's corner; the boxes are compared by an FNV-1a hash
        // of their bytes, so even a last-bit float difference fails.
        const PieceBounds expected = piece_bounds(def, piece, corner.x, corner.z);
        const PieceColliders& colliders = collision().pieces().at(piece.id);
        EXPECT_EQ(colliders.boxes.size(), expected.boxes.size()) << def.id;
        EXPECT_EQ(box_bits(colliders.boxes), box_bits(expected.boxes)) << def.id;
        EXPECT_EQ(colliders.surfaces.size(), expected.surfaces.size()) << def.id;
    }
    // One collider entry for each built piece and no others.
    EXPECT_EQ(collision().pieces().size(), built.size());

    ASSERT_EQ(world().construction.chests.size(), 1u);
    // Only the chest gets a store, of 16 empty slots, and only the kiln gets a machine state, with
    // 4 store slots.
    EXPECT_EQ(world().construction.chests.at(built[2].id), ItemSlots(16));
    ASSERT_EQ(world().production.machines.size(), 1u);
    EXPECT_EQ(world().production.machines.at(built[4].id), new_machine_state(4));

    // What the database holds loads back as the same pieces and stores.
    const auto pieces = world().construction.pieces_by_owner;
    const auto chests = world().construction.chests;
    const auto machines = world().production.machines;
    world_.reset();
    const World reloaded = load();
    EXPECT_EQ(reloaded.construction.pieces_by_owner, pieces);
    EXPECT_EQ(reloaded.construction.chests, chests);
    EXPECT_EQ(reloaded.production.machines, machines);
}

TEST_F(BuildRequestTest, TakesTheMaterialsAndTrainsTheBuildingSkill) {
    // The player starts with 50 of each material, so 44 pedra and 48 argamassa left means 6 and 2
    // taken, the 8 materials counted below.
    const ItemSlots before = materials(50);
    const Result<BuildOutcome> outcome =
        build_request(world(), Actor{ALICE, before, {}, at_slot(2, 1)}, BuildRequest{type("parede_pedra"), 2, 1, 0, 1},
                      collision(), {}, TEST_NOW);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome->plot, ALICE_PLOT);
    EXPECT_EQ(outcome->piece.quality, 43);
    EXPECT_EQ(held(outcome->player.inventory, item("pedra")), 44u);
    EXPECT_EQ(held(outcome->player.inventory, item("argamassa")), 48u);
    // 8 materials: 8 × 0.125 + 1.
    EXPECT_EQ(outcome->player.skills->skills[static_cast<std::size_t>(SkillId::alvenaria)].xp, 2.0f);
    EXPECT_EQ(outcome->player.skills->skills[static_cast<std::size_t>(SkillId::alvenaria)].last_used, TEST_NOW);
}

TEST_F(BuildRequestTest, ANewKilnReplacesAnyStateUnderItsId) {
    const PlacedPiece floor = build("piso_pedra", 1, 1);
    // A stale job is planted under the id the next piece will get.
    MachineState stale = new_machine_state(1);
    stale.job = KilnJob{ALICE, 3.0f, 1, 0, 50};
    world().production.machines[floor.id + 1] = stale;
    const PlacedPiece kiln = build("forno_pedra", 1, 1);
    // Ids are handed out in sequence, so the kiln lands on the stale entry.
    ASSERT_EQ(kiln.id, floor.id + 1);
    // The build must replace the stale state with a fresh one sized by the kiln's store slots,
    // dropping the job.
    EXPECT_EQ(world().production.machines.at(kiln.id), new_machine_state(machine_store_slots(def("forno_pedra"))));
}

TEST_F(BuildRequestTest, OnlyOnTheBuildersOwnLoadedPlot) {
    // A build by BRUNO is refused with the same message as the two slot kinds below.
    Result<BuildOutcome> outcome = try_build("piso_pedra", 1, 1, 0, 0, BRUNO);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "Você não tem lote carregado");

    // A bot slot or a vacant slot does not count, even when it names ALICE.
    world().plot_slots[ALICE_PLOT] = PlotSlot{PlotSlotKind::bot, 3, ALICE};
    outcome = try_build("piso_pedra", 1, 1);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "Você não tem lote carregado");
    world().plot_slots[ALICE_PLOT] = PlotSlot{PlotSlotKind::vacant, 0, ALICE};
    outcome = try_build("piso_pedra", 1, 1);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "Você não tem lote carregado");
}

TEST_F(BuildRequestTest, ARefusedRowChangesNothing) {
    const PlacedPiece floor = build("piso_pedra", 1, 1);
    const struct {
        const char* name;
        const char* kind;
        void (*refuse)(Database&);
        void (*allow)(Database&);
        std::string refusal;
    } cases[] = {
        {"insert refused by a trigger", "bau_pedra",
         [](Database& db) { refuse_writes(db, "plot_pieces", "INSERT", "1"); },
         [](Database& db) { allow_writes(db, "plot_pieces"); }, "Erro ao salvar: refused by test"},
        {"read-only database", "forno_pedra",
         [](Database& db) { ASSERT_TRUE(db.execute("PRAGMA query_only = 1").ok()); },
         [](Database& db) { ASSERT_TRUE(db.execute("PRAGMA query_only = 0").ok()); },
         "Erro ao salvar: attempt to write a readonly database"},
        {"a refusal of the rule itself", "piso_pedra", [](Database&) {}, [](Database&) {}, "Já existe uma peça aqui"},
    };
    for (const auto& c : cases) {
        // Each case arms its refusal, snapshots state and collider count, tries a build at 1,1 and
        // disarms before asserting, so the database is writable again whatever the assertions do.
        c.refuse(world().db);
        const ConstructionState construction = world().construction;
        const ProductionState production = world().production;
        const auto colliders = collision().pieces().size();

        // The third case builds piso_pedra where the floor already stands, so the rule itself
        // refuses it; the first two reach the database and are refused there.
        const Result<BuildOutcome> outcome = try_build(c.kind, 1, 1);
        c.allow(world().db);
        ASSERT_FALSE(outcome.ok()) << c.name;
        EXPECT_EQ(outcome.error(), c.refusal) << c.name;
        // A refusal must leave construction and production state equal to the snapshots, not only
        // the piece list.
        EXPECT_EQ(world().construction, construction) << c.name;
        EXPECT_EQ(world().production, production) << c.name;
        EXPECT_EQ(collision().pieces().size(), colliders) << c.name;
        EXPECT_THAT(pieces_of(ALICE), ElementsAre(floor)) << c.name;
    }
    // After all three refusals only the floor's row exists.
    Result<std::vector<StoredPiece>> rows = load_plot_pieces(world().db);
    ASSERT_TRUE(rows.ok());
    EXPECT_EQ(rows->size(), 1u);
}

TEST_F(BuildRequestTest, ARefusedFirstRowCreatesNoList) {
    refuse_writes(world().db, "plot_pieces", "INSERT", "1");
    ASSERT_FALSE(try_build("piso_pedra", 1, 1).ok());
    // A refused first piece must not leave an empty list for ALICE behind.
    EXPECT_FALSE(world().construction.pieces_by_owner.contains(ALICE));
    EXPECT_TRUE(collision().pieces().empty());
}

}  // namespace
}  // namespace ilvo

// Dismantling a piece of the player's own plot: the refusals in their order,
// and rows, store, colliders and list that go together or not at all.

#include "game/dismantle_request.h"
#include "../support/building_world.h"
#include "construction/dismantle.h"
#include "db/chests.h"
#include "db/pieces.h"
#include "game/machine_save.h"
#include "items/inventory_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace ilvo {
namespace {

using ::testing::ElementsAre;

// Tests dismantle_request on a BuildingWorld, which removes a piece of Alice's own plot only when
// every check passes. On success, its plot_pieces row, its chest_items rows, its chest or machine
// state, its colliders and its place in the owner's piece list all go together. Alice also gets a
// materials refund scaled by the piece's condition. The first dismantle overload sends the request
// as Alice with a given inventory and feet. rows counts one piece id's saved rows by reloading
// pieces and stores. Each refusal test snapshots construction, production and the collider count,
// to show a refused or failed request changes none of them.
class DismantleRequest : public test::BuildingWorld {
protected:
    Result<DismantleOutcome> dismantle(std::uint32_t id, const ItemSlots& held, Vec3 feet) {
        return dismantle_request(world(), Actor{test::ALICE, held, {}, feet}, id, collision());
    }
    // With room for any refund, from within reach of the first cells.
    Result<DismantleOutcome> dismantle(std::uint32_t id) { return dismantle(id, ItemSlots(3), at_slot(5, 5)); }

    std::int64_t rows(const std::string& table, std::int64_t piece_id) {
        Result<std::vector<StoredPiece>> pieces = load_plot_pieces(world().db);
        Result<StoredStores> stores = load_chest_items(world().db);
        EXPECT_TRUE(pieces.ok() && stores.ok());
        if (table == "plot_pieces") {
            return std::count_if(pieces->begin(), pieces->end(),
                                 [&](const StoredPiece& row) { return row.id == piece_id; });
        }
        // Any table name but plot_pieces counts store rows keyed by the id; a key may be negative,
        // as the kiln's second row shows.
        return static_cast<std::int64_t>(stores->count(piece_id));
    }
};

TEST_F(DismantleRequest, RemovesRowsStoreCollidersAndKeepsTheOrder) {
    const PlacedPiece first = build("piso_pedra", 1, 1);
    const PlacedPiece chest = build("bau_pedra", 1, 1);
    const PlacedPiece last = build("piso_pedra", 5, 5);
    // Saving an empty store gives the chest a chest_items row, so the test can see that row go as
    // well.
    ASSERT_TRUE(save_chest(world().db, chest.id, "").ok());

    const Result<DismantleOutcome> outcome = dismantle(chest.id);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    // Cost 2 argamassa, 6 stones, 2 planks at full condition; one "+" leads the lines.
    EXPECT_EQ(outcome->player.notice, "Desmontado: Baú de pedra · +1 Argamassa, 3 Pedra, 1 Tábua");
    EXPECT_EQ(outcome->plot, test::ALICE_PLOT);
    const std::uint8_t quality = chest.quality;
    // The refund fills the first three slots in the order of the notice, and each stack takes the
    // dismantled piece's quality.
    EXPECT_THAT(outcome->player.inventory,
                ElementsAre(ItemStack{item("argamassa"), 1, 0, quality}, ItemStack{item("pedra"), 3, 0, quality},
                            ItemStack{item("tabua"), 1, 0, quality}));

    // Only the middle piece leaves Alice's list; the pieces before and after it keep their order.
    EXPECT_THAT(pieces_of(test::ALICE), ElementsAre(first, last));
    EXPECT_FALSE(world().construction.chests.contains(chest.id));
    EXPECT_FALSE(collision().pieces().contains(chest.id));
    EXPECT_TRUE(collision().pieces().contains(first.id));
    EXPECT_EQ(rows("plot_pieces", chest.id), 0);
    EXPECT_EQ(rows("chest_items", chest.id), 0);
    EXPECT_EQ(rows("plot_pieces", first.id), 1);
}

TEST_F(DismantleRequest, AKilnGoesWithItsRowsAndState) {
    build("piso_pedra", 1, 1);
    const PlacedPiece kiln = build("forno_pedra", 1, 1);
    // save_machine leaves two store rows for the kiln, one under its id and one under its negated
    // id; both must be deleted.
    save_machine(world(), kiln.id);
    ASSERT_EQ(rows("chest_items", kiln.id), 1);
    ASSERT_EQ(rows("chest_items", -static_cast<std::int64_t>(kiln.id)), 1);

    ASSERT_TRUE(dismantle(kiln.id).ok());
    EXPECT_FALSE(world().production.machines.contains(kiln.id));
    EXPECT_EQ(rows("chest_items", kiln.id), 0);
    EXPECT_EQ(rows("chest_items", -static_cast<std::int64_t>(kiln.id)), 0);
}

// Checks run in a fixed order. Ownership comes before reach, and reach before support: the wall,
// seen from 15 cells away, is refused as too far even though something rests on it. Support comes
// before the refund room check, so the floor under a kiln fails on support despite a full
// inventory.
TEST_F(DismantleRequest, RefusalsInTheirOrder) {
    const PlacedPiece wall = build("parede_pedra", 2, 1, 0, 1);
    // Built at the next level up on the wall's cell, this floor is what makes the wall
    // unremovable.
    build("piso_pedra", 1, 1, 1);  // rests on the wall
    const PlacedPiece floor = build("piso_pedra", 7, 7);
    const PlacedPiece chest = build("bau_pedra", 7, 7);
    const PlacedPiece under_kiln = build("piso_pedra", 9, 7);
    const PlacedPiece kiln = build("forno_pedra", 9, 7);
    build("piso_pedra", 11, 7);
    const PlacedPiece idle_kiln = build("forno_pedra", 11, 7);
    world().plot_slots[9] = PlotSlot::player(test::BRUNO);
    const PlacedPiece theirs = build("piso_pedra", 1, 1, 0, 0, test::BRUNO);

    const std::uint16_t stone = item("pedra");
    // Thirty full stacks of 50 wood leave no slot for any refund.
    ItemSlots full(PLAYER_INVENTORY_SLOTS, ItemStack{item("madeira"), 50, 0, 50});
    const struct {
        const char* name;
        std::uint32_t id;
        Vec3 feet;
        ItemSlots held;
        std::function<void()> setup;
        std::string refusal;
    } cases[] = {
        {"another player's piece", theirs.id, at_slot(1, 1), {}, [] {}, "Só o dono pode mexer nesta peça"},
        {"reach before support", wall.id, at_slot(15, 1), {}, [] {}, "Longe demais"},
        {"something rests on the wall",
         wall.id,
         at_slot(2, 1),
         {},
         [] {},
         "Remova antes o que está apoiado nesta peça"},
        {"a floor carrying a chest", floor.id, at_slot(7, 7), {}, [] {}, "Remova antes o que está apoiado nesta peça"},
        {"a chest holding a stack",
         chest.id,
         at_slot(7, 7),
         {},
         [&] {
             // One stone in slot 11 is enough to make the chest count as not empty.
             world().construction.chests.at(chest.id)[11] = ItemStack{stone, 1, 0, 50};
         },
         "Esvazie o baú antes de desmontá-lo"},
        {"a kiln with a running job",
         kiln.id,
         at_slot(9, 7),
         {},
         [&] {
             // Setups build on one another across cases: the next case clears this job before
             // filling an input, and the one after clears that input before filling an output.
             world().production.machines.at(kiln.id).job = KilnJob{test::ALICE, 5.0f, 1, 0, 50};
         },
         "Esvazie o forno (e espere a fornada) antes de desmontá-lo"},
        {"a kiln with an input",
         kiln.id,
         at_slot(9, 7),
         {},
         [&] {
             MachineState& machine = world().production.machines.at(kiln.id);
             machine.job.reset();
             machine.input[3] = ItemStack{stone, 1, 0, 50};
         },
         "Esvazie o forno (e espere a fornada) antes de desmontá-lo"},
        {"a kiln with an output",
         kiln.id,
         at_slot(9, 7),
         {},
         [&] {
             MachineState& machine = world().production.machines.at(kiln.id);
             machine.input[3].reset();
             machine.output[0] = ItemStack{stone, 1, 0, 50};
         },
         "Esvazie o forno (e espere a fornada) antes de desmontá-lo"},
        {"a floor carrying a kiln", under_kiln.id, at_slot(9, 7), full, [] {},
         "Remova antes o que está apoiado nesta peça"},
        {"no room for the refund", idle_kiln.id, at_slot(11, 7), full, [] {},
         "Inventário cheio: abra espaço para receber os materiais"},
    };
    for (const auto& c : cases) {
        // Setup runs before the snapshot, so the snapshot includes the case's own state and only
        // the request's effects could differ.
        c.setup();
        const ConstructionState construction = world().construction;
        const ProductionState production = world().production;
        const std::size_t colliders = collision().pieces().size();
        const Result<DismantleOutcome> outcome = dismantle(c.id, c.held, c.feet);
        ASSERT_FALSE(outcome.ok()) << c.name;
        EXPECT_EQ(outcome.error(), c.refusal) << c.name;
        EXPECT_EQ(world().construction, construction) << c.name;
        EXPECT_EQ(world().production, production) << c.name;
        EXPECT_EQ(collision().pieces().size(), colliders) << c.name;
    }
}

TEST_F(DismantleRequest, NothingComesBackFromAWornPiece) {
    const PlacedPiece floor = build("piso_pedra", 1, 1);
    // Index 0 is the floor, Alice's only piece here; an hp of 1 leaves it too worn to return
    // anything.
    world().construction.pieces_by_owner.at(test::ALICE)[0].hp = 1.0f;
    // A full inventory does not stand in the way of an empty refund.
    const ItemSlots full(PLAYER_INVENTORY_SLOTS, ItemStack{item("madeira"), 50, 0, 50});
    const Result<DismantleOutcome> outcome = dismantle(floor.id, full, at_slot(1, 1));
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome->player.notice, "Desmontado: Piso de pedra (nada aproveitável)");
    EXPECT_EQ(outcome->player.inventory, full);
}

TEST_F(DismantleRequest, HalfWornRefundAtThePiecesQuality) {
    const PlacedPiece floor = build("piso_pedra", 1, 1);  // 1 argamassa, 4 stones
    PlacedPiece& held = world().construction.pieces_by_owner.at(test::ALICE)[0];
    // At half its maximum hp, the floor's 4 stones return 1 and its single argamassa returns none.
    held.hp = piece_max_hp(def("piso_pedra"), held) * 0.5f;
    const Result<DismantleOutcome> outcome = dismantle(floor.id, ItemSlots(3), at_slot(1, 1));
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome->player.notice, "Desmontado: Piso de pedra · +1 Pedra");
    EXPECT_THAT(outcome->player.inventory,
                ElementsAre(ItemStack{item("pedra"), 1, 0, floor.quality}, std::nullopt, std::nullopt));
}

TEST_F(DismantleRequest, AFailedDeleteKeepsEverything) {
    build("piso_pedra", 1, 1);
    const PlacedPiece chest = build("bau_pedra", 1, 1);
    ASSERT_TRUE(save_chest(world().db, chest.id, "").ok());
    // The piece's own row goes first; its store's row then refuses, and the
    // first delete must come back with the rest of the transaction.
    test::refuse_writes(world().db, "chest_items", "DELETE", "1");

    const ConstructionState construction = world().construction;
    const std::size_t colliders = collision().pieces().size();
    const Result<DismantleOutcome> outcome = dismantle(chest.id);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), "Erro ao salvar: refused by test");
    // The deleted plot_pieces row comes back with the transaction, and memory was never touched,
    // so piece list, colliders and both rows all stand.
    EXPECT_EQ(world().construction, construction);
    EXPECT_EQ(collision().pieces().size(), colliders);
    EXPECT_TRUE(collision().pieces().contains(chest.id));
    EXPECT_EQ(rows("plot_pieces", chest.id), 1);
    EXPECT_EQ(rows("chest_items", chest.id), 1);

    test::allow_writes(world().db, "chest_items");
    // With writes allowed again, the same request succeeds, so the refusal left the chest fully
    // dismantlable.
    const Result<DismantleOutcome> retried = dismantle(chest.id);
    ASSERT_TRUE(retried.ok()) << retried.error();
    EXPECT_EQ(rows("plot_pieces", chest.id), 0);
}

}  // namespace
}  // namespace ilvo

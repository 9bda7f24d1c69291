// Chests in the world: who may open one, and a store that is written before
// it stands, so that a restart finds exactly what the players saw.

#include "game/chest_requests.h"
#include "../support/building_world.h"
#include "db/chests.h"
#include "items/inventory_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ilvo {
namespace {

// Tests the chest rules on a BuildingWorld fixture. open_chest checks ownership, reach and piece
// kind, and on success returns a pointer into the world's chest stores. chest_transfer_request
// moves one stack between the actor's inventory and a chest, and must write the chest_items row
// before memory changes. SetUp builds a floor, chest, wall and kiln on Alice's plot. transfer
// stands Alice at cell (1,1) beside the chest. stored_text reads the saved row back, so each test
// can compare memory with what a restart would load.
class ChestRequest : public test::BuildingWorld {
protected:
    void SetUp() override {
        BuildingWorld::SetUp();
        // The floor goes down first on the chest's cell, as the dismantle tests show a floor
        // carrying a chest. The kiln at (3,1) gets its own floor in the same order.
        floor_ = build("piso_pedra", 1, 1);
        chest_ = build("bau_pedra", 1, 1);
        wall_ = build("parede_pedra", 2, 1, 0, 1);
        build("piso_pedra", 3, 1);
        kiln_ = build("forno_pedra", 3, 1);
    }

    // from_chest selects the chest's store as the source area, otherwise the inventory; slot
    // indexes that area. The actor carries the given inventory, no skills, and stands at cell
    // (1,1) within reach.
    Result<ChestTransferOutcome> transfer(const ItemSlots& held, bool from_chest, std::uint8_t slot,
                                          std::int64_t account = test::ALICE) {
        const ContainerArea area = from_chest ? ContainerArea::store : ContainerArea::inventory;
        return chest_transfer_request(world(), Actor{account, held, {}, at_slot(1, 1)},
                                      ContainerTransfer{chest_.id, area, slot});
    }

    // "(none)" stands for a chest with no saved row at all. The refusal tests expect it to show
    // that a failed or refused transfer wrote nothing.
    std::string stored_text() {
        Result<StoredStores> stores = load_chest_items(world().db);
        EXPECT_TRUE(stores.ok());
        const auto row = stores->find(chest_.id);
        return row == stores->end() ? "(none)" : row->second;
    }

    PlacedPiece floor_, chest_, wall_, kiln_;
};

TEST_F(ChestRequest, OnlyTheOwnerWithinReachOpensAChest) {
    // Plot slot 9 goes to Bruno so that pieces built for BRUNO land there; at_slot(1, 1, 0, 9)
    // then stands Alice beside his chest rather than hers.
    world().plot_slots[9] = PlotSlot::player(test::BRUNO);
    const PlacedPiece theirs_floor = build("piso_pedra", 1, 1, 0, 0, test::BRUNO);
    const PlacedPiece theirs = build("bau_pedra", 1, 1, 0, 0, test::BRUNO);
    // Bruno's chest needs its floor; a zero id would mean that floor was never placed and the case
    // would test nothing.
    ASSERT_NE(theirs_floor.id, 0u);
    const struct {
        const char* name;
        std::int64_t account;
        Vec3 feet;
        std::uint32_t id;
        std::string refusal;  // empty: opens
    } cases[] = {
        {"the owner's chest", test::ALICE, at_slot(1, 1), chest_.id, ""},
        {"another player's chest", test::ALICE, at_slot(1, 1, 0, 9), theirs.id, "Só o dono pode abrir este baú"},
        {"no plot loaded", 77, at_slot(1, 1), chest_.id, "Só o dono pode abrir este baú"},
        {"out of reach", test::ALICE, at_slot(11, 1), chest_.id, "Longe demais"},
        {"a wall", test::ALICE, at_slot(1, 1), wall_.id, "Isto não é um baú"},
        {"a kiln", test::ALICE, at_slot(1, 1), kiln_.id, "Isto não é um baú"},
    };
    for (const auto& c : cases) {
        const Result<const ItemSlots*> store = open_chest(world(), Actor{c.account, {}, {}, c.feet}, c.id);
        if (c.refusal.empty()) {
            ASSERT_TRUE(store.ok()) << c.name << ": " << store.error();
            // Success hands back the address of the world's own store for that chest, so callers
            // read the live slots.
            EXPECT_EQ(*store, &world().construction.chests.at(c.id)) << c.name;
            continue;
        }
        ASSERT_FALSE(store.ok()) << c.name;
        EXPECT_EQ(store.error(), c.refusal) << c.name;
    }
}

TEST_F(ChestRequest, ATransferIsWrittenAndSurvivesARestart) {
    const ItemStack stones{item("pedra"), 30, 0, 70};
    ItemSlots held(PLAYER_INVENTORY_SLOTS);
    held[4] = stones;
    // Inventory slot 4 goes into the chest's first free slot, 0; the saved text lists that slot,
    // the item, the 30 and the quality 70.
    const Result<ChestTransferOutcome> stored = transfer(held, false, 4);
    ASSERT_TRUE(stored.ok()) << stored.error();
    EXPECT_EQ(stored->notice, "No baú: 30 Pedra");
    EXPECT_FALSE(stored->inventory[4]);
    EXPECT_EQ(world().construction.chests.at(chest_.id)[0], stones);
    EXPECT_EQ(stored_text(), "0 pedra 30 70\n");

    // Taking chest slot 0 back puts the stones in the first free inventory slot, 0, not in their
    // old slot 4.
    const Result<ChestTransferOutcome> taken = transfer(stored->inventory, true, 0);
    ASSERT_TRUE(taken.ok()) << taken.error();
    EXPECT_EQ(taken->notice, "+30 Pedra do baú");
    EXPECT_EQ(taken->inventory[0], stones);
    // Storing them once more leaves the chest non-empty, so the restart check below compares real
    // contents.
    ASSERT_TRUE(transfer(taken->inventory, false, 0).ok());

    const ItemSlots in_memory = world().construction.chests.at(chest_.id);
    world_.reset();
    EXPECT_EQ(load().construction.chests.at(chest_.id), in_memory);
}

TEST_F(ChestRequest, AFailedSaveRefusesTheTransfer) {
    ItemSlots held(PLAYER_INVENTORY_SLOTS);
    held[0] = ItemStack{item("pedra"), 30, 0, 70};
    const struct {
        const char* name;
        void (*refuse)(Database&);
        void (*allow)(Database&);
        std::string refusal;
    } cases[] = {
        {"refused by a trigger", [](Database& db) { test::refuse_writes(db, "chest_items", "INSERT", "1"); },
         [](Database& db) { test::allow_writes(db, "chest_items"); }, "Erro ao salvar: refused by test"},
        {"read-only database", [](Database& db) { ASSERT_TRUE(db.execute("PRAGMA query_only = 1").ok()); },
         [](Database& db) { ASSERT_TRUE(db.execute("PRAGMA query_only = 0").ok()); },
         "Erro ao salvar: attempt to write a readonly database"},
    };
    for (const auto& c : cases) {
        // Each case starts from the chest as it stands; a refused write must leave exactly these
        // slots.
        const ItemSlots before = world().construction.chests.at(chest_.id);
        c.refuse(world().db);
        ConsoleCapture capture;
        const Result<ChestTransferOutcome> outcome = transfer(held, false, 0);
        // Writes are allowed again right after the call, so the next case and the final restart
        // start from a writable database.
        c.allow(world().db);
        ASSERT_FALSE(outcome.ok()) << c.name;
        EXPECT_EQ(outcome.error(), c.refusal) << c.name;
        EXPECT_EQ(world().construction.chests.at(chest_.id), before) << c.name;
        EXPECT_EQ(stored_text(), "(none)") << c.name;
    }
    // Nothing stood unsaved: the chest still opens empty after a restart.
    world_.reset();
    EXPECT_EQ(load().construction.chests.at(chest_.id), ItemSlots(16));
}

TEST_F(ChestRequest, RefusalsOfTheMoveChangeNothing) {
    // Both an empty inventory slot and chest slot 16, one past the chest's 16 slots, read as
    // "Espaço vazio".
    const Result<ChestTransferOutcome> empty = transfer(ItemSlots(PLAYER_INVENTORY_SLOTS), false, 3);
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error(), "Espaço vazio");
    const Result<ChestTransferOutcome> beyond = transfer(ItemSlots(PLAYER_INVENTORY_SLOTS), true, 16);
    ASSERT_FALSE(beyond.ok());
    EXPECT_EQ(beyond.error(), "Espaço vazio");
    // Bruno holds materials yet is refused as a stranger; the chest stays empty and nothing is
    // saved.
    const Result<ChestTransferOutcome> stranger = transfer(materials(), false, 0, test::BRUNO);
    ASSERT_FALSE(stranger.ok());
    EXPECT_EQ(stranger.error(), "Só o dono pode abrir este baú");
    EXPECT_EQ(world().construction.chests.at(chest_.id), ItemSlots(16));
    EXPECT_EQ(stored_text(), "(none)");
}

}  // namespace
}  // namespace ilvo

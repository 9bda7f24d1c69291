// Repairing: the threshold below which a piece is in good repair, the cost in
// proportion to what it lost (single-precision arithmetic as it falls), and
// the saving of the repaired hit points.

#include "building_world.h"
#include "construction/plot_pieces.h"
#include "construction/repair.h"
#include "db/pieces.h"
#include "piece_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ilvo {
namespace {

using ::testing::ElementsAre;

TEST(RepairCost, ShareOfTheCostRoundedUp) {
    const struct {
        const char* name;
        std::uint32_t count;
        float missing;
        std::uint32_t cost;  // 0: left out
    } cases[] = {
        // 1 - 0.9f is 0.10000002, so 20 × 0.5 × missing lies just above 1.
        {"20 at 90 %", 20, 1.0f - 0.9f, 2},
        {"19 at 90 %", 19, 1.0f - 0.9f, 1},
        {"1 at 90 %", 1, 1.0f - 0.9f, 1},
        {"4 at half", 4, 0.5f, 1},
        {"5 at half", 5, 0.5f, 2},
        {"8 at nothing left", 8, 1.0f, 4},
        {"count 0 is left out", 0, 0.5f, 0},
        {"nothing missing is left out", 8, 0.0f, 0},
        {"beyond the full cost saturates", 4'000'000'000u, 4.0f, 4'294'967'295u},
    };
    for (const auto& c : cases) {
        const std::vector<ItemCount> cost = repair_cost({{7, c.count}}, c.missing);
        if (c.cost == 0) {
            EXPECT_TRUE(cost.empty()) << c.name;
        } else {
            EXPECT_THAT(cost, ElementsAre(ItemCount{7, c.cost})) << c.name;
        }
    }
}

ItemTable two_items() {
    ItemTable table;
    table.items = {ItemDef{"pedra", "Pedra", 50, 0}, ItemDef{"tabua", "Tábua", 50, 0}};
    table.by_id = {{"pedra", 0}, {"tabua", 1}};
    return table;
}

TEST(RepairPiece, ThresholdCostAndTexts) {
    PieceTable table = testing::one_type_per_kind();
    table.pieces[testing::WALL].name = "Parede";
    table.pieces[testing::WALL].cost = {{0, 20}, {1, 4}};
    const ItemTable items = two_items();
    const ItemSlots plenty = {ItemStack{0, 50, 0, 50}, ItemStack{1, 50, 0, 50}, std::nullopt};
    const ItemSlots short_of_stone = {ItemStack{0, 1, 0, 50}, ItemStack{1, 50, 0, 50}};
    const struct {
        const char* name;
        float hp;  // of a maximum of 100
        ItemSlots held;
        std::string refusal;  // empty: repaired
        std::vector<std::uint32_t> left;  // stones, planks
    } cases[] = {
        {"untouched", 100.0f, plenty, "Parede está em bom estado", {}},
        {"at 99.5 %", 99.5f, plenty, "Parede está em bom estado", {}},
        {"above the maximum", 120.0f, plenty, "Parede está em bom estado", {}},
        {"at 98 %", 98.0f, plenty, "", {49, 49}},
        {"at 90 %: 2 of 20 and 1 of 4", 90.0f, plenty, "", {48, 49}},
        {"at 1 hit point", 1.0f, plenty, "", {40, 48}},
        {"one line per short item", 90.0f, short_of_stone, "Para reparar faltam: 1 Pedra", {}},
        {"nothing held", 50.0f, {}, "Para reparar faltam: 5 Pedra, 1 Tábua", {}},
    };
    for (const auto& c : cases) {
        const PlacedPiece worn{9, c.hp, testing::WALL, 2, 1, 0, 1, 50};
        const Result<RepairedPiece> repaired = repair_piece(table, items, worn, c.held);
        if (!c.refusal.empty()) {
            ASSERT_FALSE(repaired.ok()) << c.name;
            EXPECT_EQ(repaired.error(), c.refusal) << c.name;
            continue;
        }
        ASSERT_TRUE(repaired.ok()) << c.name << ": " << repaired.error();
        PlacedPiece expected = worn;
        expected.hp = 100.0f;
        EXPECT_EQ(repaired->piece, expected) << c.name;
        EXPECT_EQ(repaired->notice, "Parede reparada") << c.name;
        EXPECT_EQ(repaired->inventory[0]->qty, c.left[0]) << c.name;
        EXPECT_EQ(repaired->inventory[1]->qty, c.left[1]) << c.name;
    }
}

TEST(RepairPiece, UnknownType) {
    const Result<RepairedPiece> repaired = repair_piece(testing::one_type_per_kind(), two_items(),
                                                       PlacedPiece{9, 1.0f, testing::UNKNOWN_TYPE, 1, 1, 0, 0, 50}, {});
    ASSERT_FALSE(repaired.ok());
    EXPECT_EQ(repaired.error(), "Peça desconhecida");
}

class RepairRequest : public test::BuildingWorld {
protected:
    // A stone wall worn down to 90 % of its maximum, in memory and stored.
    PlacedPiece worn_wall() {
        PlacedPiece wall = build("parede_pedra", 2, 1, 0, 1);
        PlacedPiece& held = world().construction.pieces_by_owner.at(test::ALICE).back();
        held.hp = piece_max_hp(def("parede_pedra"), held) * 0.9f;
        wall.hp = held.hp;
        flush_piece_hp(world());
        return wall;
    }

    float stored_hp(std::uint32_t id) {
        Result<std::vector<StoredPiece>> rows = load_plot_pieces(world().db);
        EXPECT_TRUE(rows.ok());
        for (const StoredPiece& row : *rows) {
            if (row.id == id) return row.hp;
        }
        return -1.0f;
    }
};

TEST_F(RepairRequest, RestoresTheListAndTheRow) {
    build("piso_pedra", 1, 1);
    const PlacedPiece wall = worn_wall();
    const float max = piece_max_hp(def("parede_pedra"), wall);
    const Result<RepairOutcome> outcome = repair_request(world(), test::ALICE, materials(), at_slot(2, 1), wall.id);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_EQ(outcome->plot, test::ALICE_PLOT);
    EXPECT_EQ(outcome->piece.hp, max);
    EXPECT_EQ(outcome->notice, "Parede de pedra reparada");
    EXPECT_EQ(pieces_of(test::ALICE)[1].hp, max);
    EXPECT_EQ(stored_hp(wall.id), max);
}

TEST_F(RepairRequest, RefusalsBeforeTheRepair) {
    const PlacedPiece wall = worn_wall();
    world().plot_slots[5] = PlotSlot::player(test::BRUNO);
    const PlacedPiece theirs = build("piso_pedra", 1, 1, 0, 0, test::BRUNO);
    const struct {
        const char* name;
        std::int64_t account;
        Vec3 feet;
        std::uint32_t id;
        const char* refusal;
    } cases[] = {
        {"another player's piece", test::ALICE, at_slot(1, 1), theirs.id, "Só o dono pode mexer nesta peça"},
        {"an id nobody has", test::ALICE, at_slot(1, 1), 9999, "Só o dono pode mexer nesta peça"},
        {"no plot loaded", 77, at_slot(1, 1), wall.id, "Você não tem lote carregado"},
        {"out of reach", test::ALICE, at_slot(12, 1), wall.id, "Longe demais"},
        {"without materials", test::ALICE, at_slot(2, 1), wall.id, "Para reparar faltam: 1 Argamassa, 1 Pedra"},
    };
    for (const auto& c : cases) {
        const Result<RepairOutcome> outcome = repair_request(world(), c.account, {}, c.feet, c.id);
        ASSERT_FALSE(outcome.ok()) << c.name;
        EXPECT_EQ(outcome.error(), c.refusal) << c.name;
        EXPECT_EQ(pieces_of(test::ALICE).back().hp, wall.hp) << c.name;
    }
}

TEST_F(RepairRequest, AFailedWriteIsPrintedAndTheRepairStands) {
    const PlacedPiece wall = worn_wall();
    const float max = piece_max_hp(def("parede_pedra"), wall);
    test::refuse_writes(world().db, "plot_pieces", "UPDATE", "1");
    ConsoleCapture capture;
    const Result<RepairOutcome> outcome = repair_request(world(), test::ALICE, materials(), at_slot(2, 1), wall.id);
    ASSERT_TRUE(outcome.ok()) << outcome.error();
    EXPECT_THAT(capture.texts(Stream::err), ElementsAre("[db] save piece hp: refused by test"));
    EXPECT_EQ(pieces_of(test::ALICE).back().hp, max);
    EXPECT_EQ(stored_hp(wall.id), wall.hp);

    // The next batch save writes the repaired value.
    test::allow_writes(world().db, "plot_pieces");
    flush_piece_hp(world());
    EXPECT_EQ(stored_hp(wall.id), max);
}

}  // namespace
}  // namespace ilvo

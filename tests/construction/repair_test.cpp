// What a repair costs and when a piece needs none.

#include "construction/repair.h"
#include "../support/piece_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ilvo {
namespace {

using ::testing::ElementsAre;

// Each item costs count × 0.5 × missing, rounded up and saturating at the largest uint32_t, and
// items whose cost is 0 are dropped: 5 at half is 1.25, paid as 2, and 4'000'000'000 × 0.5 × 4 is
// far past the limit.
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
        // A one-item cost list of item 7, so the result has either no entry or exactly one.
        const std::vector<ItemCount> cost = repair_cost({{7, c.count}}, c.missing);
        if (c.cost == 0) {
            EXPECT_TRUE(cost.empty()) << c.name;
        } else {
            EXPECT_THAT(cost, ElementsAre(ItemCount{7, c.cost})) << c.name;
        }
    }
}

// Two items at indexes 0 and 1, which the wall's cost below refers to by index.
ItemTable two_items() {
    ItemTable table;
    table.items = {ItemDef{"pedra", "Pedra", 50, 0}, ItemDef{"tabua", "Tábua", 50, 0}};
    table.by_id = {{"pedra", 0}, {"tabua", 1}};
    return table;
}

// The cases bracket where repair is refused as unneeded, between 98 % and 99.5 %, and a refusal
// for missing items lists every short item with its shortfall, in item order.
TEST(RepairPiece, ThresholdCostAndTexts) {
    PieceTable table = test::one_type_per_kind();
    table.pieces[test::WALL].name = "Parede";
    // At 1 hit point the missing share is 0.99: 20 × 0.5 × 0.99 = 9.9 is paid as 10 stones and
    // 1.98 as 2 planks, leaving 40 and 48.
    table.pieces[test::WALL].cost = {{0, 20}, {1, 4}};
    const ItemTable items = two_items();
    // A held list may contain empty slots; the third slot here is empty.
    const ItemSlots plenty = {ItemStack{0, 50, 0, 50}, ItemStack{1, 50, 0, 50}, std::nullopt};
    // One stone is held against the 2 the 90 % case needs, so the refusal names a shortfall of 1.
    const ItemSlots short_of_stone = {ItemStack{0, 1, 0, 50}, ItemStack{1, 50, 0, 50}};
    const struct {
        const char* name;
        float hp;  // of a maximum of 100
        ItemSlots held;
        std::string refusal;              // empty: repaired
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
        const PlacedPiece worn{9, c.hp, test::WALL, 2, 1, 0, 1, 50};
        const Result<RepairedPiece> repaired = repair_piece(table, items, worn, c.held);
        if (!c.refusal.empty()) {
            ASSERT_FALSE(repaired.ok()) << c.name;
            EXPECT_EQ(repaired.error(), c.refusal) << c.name;
            continue;
        }
        ASSERT_TRUE(repaired.ok()) << c.name << ": " << repaired.error();
        // A repair sets hit points to 100 and must change no other field of the piece.
        PlacedPiece expected = worn;
        expected.hp = 100.0f;
        EXPECT_EQ(repaired->piece, expected) << c.name;
        EXPECT_EQ(repaired->notice, "Parede reparada") << c.name;
        EXPECT_EQ(repaired->inventory[0]->qty, c.left[0]) << c.name;
        EXPECT_EQ(repaired->inventory[1]->qty, c.left[1]) << c.name;
    }
}

// An unknown type is refused before anything else, even with nothing held.
TEST(RepairPiece, UnknownType) {
    const Result<RepairedPiece> repaired = repair_piece(test::one_type_per_kind(), two_items(),
                                                        PlacedPiece{9, 1.0f, test::UNKNOWN_TYPE, 1, 1, 0, 0, 50}, {});
    ASSERT_FALSE(repaired.ok());
    EXPECT_EQ(repaired.error(), "Peça desconhecida");
}

}  // namespace
}  // namespace ilvo

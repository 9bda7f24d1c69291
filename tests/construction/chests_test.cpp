// Moving one stack between a chest and an inventory: whole, partial or nothing.

#include "construction/chests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ilvo {
namespace {

// Positions of the two kinds in the ItemTable built below, used as the item type of each stack.
constexpr std::uint16_t BRICK = 0;
constexpr std::uint16_t CLAY = 1;

ItemTable small_stacks() {
    ItemTable table;
    // Both kinds stack to 20, so a stack of 20 has no room and one of 15 has room for 5.
    table.items = {ItemDef{"tijolo", "Tijolo", 20, 0}, ItemDef{"argila", "Argila", 20, 0}};
    table.by_id = {{"tijolo", BRICK}, {"argila", CLAY}};
    return table;
}

TEST(MoveChestStack, WholePartialOrNothing) {
    const ItemTable items = small_stacks();
    const ItemStack twenty{BRICK, 20, 0, 40};
    const ItemStack fifteen{BRICK, 15, 0, 40};
    const ItemStack clay{CLAY, 20, 0, 40};
    // Each case gives both slot lists, the direction and source slot, then either the refusal text
    // or the notice and both lists afterwards; refused cases leave the after-lists empty and
    // unchecked.
    const struct {
        const char* name;
        ItemSlots chest;
        ItemSlots inventory;
        bool from_chest;
        std::size_t slot;
        std::string refusal;  // empty: moved
        std::string notice;
        ItemSlots chest_after;
        ItemSlots inventory_after;
    } cases[] = {
        {"storing tops up the only room",
         {fifteen, clay},
         {twenty, std::nullopt},
         false,
         0,
         "",
         "No baú: 5 Tijolo",
         {twenty, clay},
         {fifteen, std::nullopt}},
        {"storing a whole stack",
         {std::nullopt, std::nullopt},
         {std::nullopt, clay},
         false,
         1,
         "",
         "No baú: 20 Argila",
         {clay, std::nullopt},
         {std::nullopt, std::nullopt}},
        {"taking out",
         {std::nullopt, fifteen},
         {clay, std::nullopt},
         true,
         1,
         "",
         "+15 Tijolo do baú",
         {std::nullopt, std::nullopt},
         {clay, fifteen}},
        {"taking out into a partly full inventory",
         {twenty},
         {fifteen, clay},
         true,
         0,
         "",
         "+5 Tijolo do baú",
         {fifteen},
         {twenty, clay}},
        {"a full chest", {twenty, clay}, {fifteen}, false, 0, "Baú cheio", "", {}, {}},
        {"a full inventory", {twenty}, {clay, clay}, true, 0, "Inventário cheio", "", {}, {}},
        {"an empty slot", {std::nullopt, twenty}, {clay}, true, 0, "Espaço vazio", "", {}, {}},
        {"a chest slot beyond its storage", {twenty, twenty}, {std::nullopt}, true, 2, "Espaço vazio", "", {}, {}},
        {"an inventory slot beyond its length", {std::nullopt}, {twenty}, false, 255, "Espaço vazio", "", {}, {}},
    };
    for (const auto& c : cases) {
        // In the first case the inventory's 20 bricks meet a chest whose only room is 5 on its
        // stack of 15, so 5 move, 15 stay in the inventory, and the notice counts only the 5.
        const Result<ChestMove> move = move_chest_stack(items, c.chest, c.inventory, c.from_chest, c.slot);
        // A slot past either list is refused with the same message as an empty slot, slot 255
        // included.
        if (!c.refusal.empty()) {
            ASSERT_FALSE(move.ok()) << c.name;
            EXPECT_EQ(move.error(), c.refusal) << c.name;
            continue;
        }
        ASSERT_TRUE(move.ok()) << c.name << ": " << move.error();
        EXPECT_EQ(move->notice, c.notice) << c.name;
        EXPECT_EQ(move->chest, c.chest_after) << c.name;
        EXPECT_EQ(move->inventory, c.inventory_after) << c.name;
    }
}

// An item type with no catalogue entry still moves; only its name in the notice becomes a question
// mark.
TEST(MoveChestStack, AnItemOutsideTheCatalogueIsNamedWithAQuestionMark) {
    const Result<ChestMove> move =
        move_chest_stack(small_stacks(), {ItemStack{300, 1, 0, 50}}, {std::nullopt}, true, 0);
    ASSERT_TRUE(move.ok()) << move.error();
    EXPECT_EQ(move->notice, "+1 ? do baú");
}

}  // namespace
}  // namespace ilvo

/*
 * Exercises the inventory operations against a three-item table. Each operation takes slot lists
 * by const reference and returns new lists, and the tests check that the input list stays as it
 * was. Two stacks merge only when item, quality and uses all match. Quantities are 32-bit, but
 * several cases push the totals past that width. The cases cover adding stacks and whole lists,
 * taking items and materials, wearing tools, transferring a stack between lists, picking the best
 * tool and averaging quality.
 */
#include "items/inventory.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ilvo {
namespace {

// Each constant is a position in the table built by items(); B's stack size is the largest 32-bit
// value, so it never limits a merge.
constexpr std::uint16_t A = 0;     // stack size 20
constexpr std::uint16_t TOOL = 1;  // a tool: stack size 1
constexpr std::uint16_t B = 2;     // stack size 4294967295

const ItemTable& items() {
    // The first list holds definitions in index order as id, name, stack size and durability; the
    // second maps each id to its index.
    static const ItemTable table{
        {{"a", "A", 20, 0}, {"tool", "Tool", 1, 100}, {"b", "B", 4294967295u, 0}},
        {{"a", A}, {"tool", TOOL}, {"b", B}},
    };
    return table;
}

// ItemStack takes uses before quality, so this helper reorders the arguments and defaults uses to
// 0.
ItemStack stack(std::uint16_t item, std::uint32_t qty, std::uint8_t quality, std::uint16_t uses = 0) {
    return ItemStack{item, qty, uses, quality};
}

const std::nullopt_t EMPTY = std::nullopt;

TEST(InventoryAdd, TopsUpThenFills) {
    struct Case {
        const char* name;
        ItemSlots slots;
        ItemStack added;
        ItemSlots expected;
        std::uint32_t leftover;
    };
    // First case traced: of 10 units, 5 top up slot 0 (15 to 20) and 1 tops up slot 2 (19 to 20);
    // only then do the other 4 go into the empty slot 1. The tool case puts one unit in each empty
    // slot and leaves 1 over.
    const Case cases[] = {
        {"both top-ups happen before the empty slot is filled",
         {stack(A, 15, 50), EMPTY, stack(A, 19, 50)},
         stack(A, 10, 50),
         {stack(A, 20, 50), stack(A, 4, 50), stack(A, 20, 50)},
         0},
        {"another quality merges with nothing",
         {stack(A, 15, 50), EMPTY, stack(A, 19, 50)},
         stack(A, 10, 51),
         {stack(A, 15, 50), stack(A, 10, 51), stack(A, 19, 50)},
         0},
        {"other uses merge with nothing", {stack(A, 1, 50, 3)}, stack(A, 1, 50, 4), {stack(A, 1, 50, 3)}, 1},
        {"no room and nothing to top up",
         {stack(B, 1, 50), stack(A, 20, 50)},
         stack(A, 7, 50),
         {stack(B, 1, 50), stack(A, 20, 50)},
         7},
        {"a stack above the stack size is left alone",
         {stack(A, 25, 50), EMPTY},
         stack(A, 3, 50),
         {stack(A, 25, 50), stack(A, 3, 50)},
         0},
        {"each unit of a tool takes its own slot",
         {EMPTY, stack(A, 1, 50), EMPTY},
         stack(TOOL, 3, 70, 90),
         {stack(TOOL, 1, 70, 90), stack(A, 1, 50), stack(TOOL, 1, 70, 90)},
         1},
        {"a large stack fills several slots",
         {EMPTY, EMPTY, EMPTY},
         stack(A, 45, 50),
         {stack(A, 20, 50), stack(A, 20, 50), stack(A, 5, 50)},
         0},
        {"an unknown item counts as stack size 1",
         {EMPTY, EMPTY},
         stack(9, 3, 50),
         {stack(9, 1, 50), stack(9, 1, 50)},
         1},
    };
    for (const Case& c : cases) {
        const ItemSlots before = c.slots;
        const AddResult result = inventory_add(items(), c.slots, c.added);
        EXPECT_EQ(result.slots, c.expected) << c.name;
        EXPECT_EQ(result.leftover, c.leftover) << c.name;
        // The caller's list must be unchanged, since the result is built on a copy.
        EXPECT_EQ(c.slots, before) << c.name;
    }
}

TEST(InventoryAddAll, AllOrNothing) {
    const ItemSlots slots = {stack(A, 18, 50), EMPTY};
    const std::vector<ItemStack> fitting = {stack(A, 2, 50), stack(B, 9, 10)};
    EXPECT_EQ(inventory_add_all(slots, items(), fitting), (ItemSlots{stack(A, 20, 50), stack(B, 9, 10)}));

    // The first stack fits alone, the second does not: neither is added.
    const std::vector<ItemStack> too_much = {stack(B, 9, 10), stack(A, 3, 50)};
    // B 9 takes the only empty slot, so A 3 finds 2 units of room on slot 0 (18 to 20), and the
    // whole list is refused rather than added in part.
    EXPECT_EQ(inventory_add_all(slots, items(), too_much), std::nullopt);
}

TEST(InventoryTakeItem, TakesTheHighestQualityFirst) {
    struct Case {
        const char* name;
        ItemSlots slots;
        std::uint16_t item;
        std::uint32_t count;
        std::optional<ItemSlots> expected;
        std::vector<ConsumedStack> consumed;
    };
    // Units come from the highest quality first, with slot order breaking ties. Consumed holds one
    // entry per stack touched, giving the amount taken and its quality. Last case: 4294967295
    // comes as 4000000000 at quality 60, then 294967295 at quality 30, which leaves 3705032705.
    // Checking the available 8e9 needs a type wider than qty.
    const Case cases[] = {
        {"equal qualities are taken in slot order",
         {stack(A, 3, 40), stack(A, 2, 70), stack(A, 5, 70)},
         A,
         4,
         ItemSlots{stack(A, 3, 40), EMPTY, stack(A, 3, 70)},
         {{2, 70}, {2, 70}}},
        {"other items and empty slots are copied",
         {stack(B, 3, 90), EMPTY, stack(A, 3, 10), stack(A, 3, 20)},
         A,
         5,
         ItemSlots{stack(B, 3, 90), EMPTY, stack(A, 1, 10), EMPTY},
         {{3, 20}, {2, 10}}},
        {"not enough in all", {stack(A, 6, 40), stack(A, 4, 70)}, A, 11, std::nullopt, {}},
        {"a count of 0 changes nothing", {stack(A, 6, 40)}, A, 0, ItemSlots{stack(A, 6, 40)}, {}},
        // Two stacks of 4e9 hold more than 32 bits can count.
        {"a total beyond 32 bits",
         {stack(B, 4000000000u, 30), stack(B, 4000000000u, 60)},
         B,
         4294967295u,
         ItemSlots{stack(B, 3705032705u, 30), EMPTY},
         {{4000000000u, 60}, {294967295u, 30}}},
    };
    for (const Case& c : cases) {
        const std::optional<TakeResult> result = inventory_take_item(c.slots, c.item, c.count);
        ASSERT_EQ(result.has_value(), c.expected.has_value()) << c.name;
        // A refused take is only checked for absence; there are no slots to compare.
        if (!result) continue;
        EXPECT_EQ(result->slots, *c.expected) << c.name;
        EXPECT_EQ(result->consumed, c.consumed) << c.name;
    }
}

TEST(InventoryTakeMaterials, EveryEntryOrNone) {
    const ItemSlots slots = {stack(A, 3, 50), stack(B, 5, 80)};
    const std::vector<ItemCount> twice = {{A, 2}, {A, 2}};
    // Repeated entries are taken in sequence, so two requests of 2 need 4 of the 3 present and the
    // whole request fails.
    EXPECT_EQ(inventory_take_materials(slots, twice), std::nullopt);

    const std::vector<ItemCount> both = {{B, 1}, {A, 3}};
    const std::optional<TakeResult> taken = inventory_take_materials(slots, both);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->slots, (ItemSlots{EMPTY, stack(B, 4, 80)}));
    // Consumed follows the request order, with B first and then A.
    EXPECT_EQ(taken->consumed, (std::vector<ConsumedStack>{{1, 80}, {3, 50}}));
}

TEST(WearTool, SpendsOneUse) {
    struct Case {
        const char* name;
        std::size_t index;
        ItemSlots expected;
        bool broke;
    };
    const ItemSlots slots = {stack(TOOL, 1, 50, 2), stack(TOOL, 1, 50, 1), EMPTY, stack(A, 5, 50)};
    // Each case wears one slot of the same starting list. An empty slot or an index past the end
    // changes nothing and reports no break. A stack at 0 uses, like A's, is removed whole and
    // counts as broken.
    const Case cases[] = {
        {"two uses leave one", 0, {stack(TOOL, 1, 50, 1), stack(TOOL, 1, 50, 1), EMPTY, stack(A, 5, 50)}, false},
        {"the last use breaks the tool", 1, {stack(TOOL, 1, 50, 2), EMPTY, EMPTY, stack(A, 5, 50)}, true},
        {"an empty slot", 2, slots, false},
        {"an index outside the list", 9, slots, false},
        {"a stack without uses goes whole", 3, {stack(TOOL, 1, 50, 2), stack(TOOL, 1, 50, 1), EMPTY, EMPTY}, true},
    };
    for (const Case& c : cases) {
        const WearResult result = wear_tool(slots, c.index);
        EXPECT_EQ(result.slots, c.expected) << c.name;
        EXPECT_EQ(result.broke, c.broke) << c.name;
    }
}

TEST(InventoryTransfer, MovesWhatFits) {
    const ItemSlots source = {stack(A, 30, 50), EMPTY};
    // The single empty destination slot holds 20 of the 30 units (stack size 20), so 10 stay at
    // the source. The stack field reports the source stack as it was before the move.
    const std::optional<TransferResult> partial = inventory_transfer(items(), source, ItemSlots{EMPTY}, 0);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->source, (ItemSlots{stack(A, 10, 50), EMPTY}));
    EXPECT_EQ(partial->destination, (ItemSlots{stack(A, 20, 50)}));
    EXPECT_EQ(partial->stack, stack(A, 30, 50));
    EXPECT_EQ(partial->moved, 20u);

    const std::optional<TransferResult> whole =
        inventory_transfer(items(), ItemSlots{stack(A, 5, 50)}, ItemSlots{stack(A, 1, 50), EMPTY}, 0);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->source, (ItemSlots{EMPTY}));
    EXPECT_EQ(whole->destination, (ItemSlots{stack(A, 6, 50), EMPTY}));
    EXPECT_EQ(whole->moved, 5u);

    const std::optional<TransferResult> none = inventory_transfer(items(), source, ItemSlots{stack(B, 1, 1)}, 0);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->source, source);
    EXPECT_EQ(none->moved, 0u);

    // An empty source slot and an index past the end give nullopt, while a destination with no
    // room still gives a result with 0 moved.
    EXPECT_EQ(inventory_transfer(items(), source, ItemSlots{EMPTY}, 1), std::nullopt);
    EXPECT_EQ(inventory_transfer(items(), source, ItemSlots{EMPTY}, 2), std::nullopt);
}

TEST(BestToolSlot, HighestQualityWithUsesLaterSlotOnTies) {
    struct Case {
        const char* name;
        ItemSlots slots;
        std::optional<std::size_t> expected;
    };
    // A stack with 0 uses is skipped. In the first case slots 0 and 2 tie at quality 50, and the
    // later slot wins whatever uses they have left.
    const Case cases[] = {
        {"a worn-out better tool is never chosen",
         {stack(TOOL, 1, 50, 3), stack(TOOL, 1, 70, 0), stack(TOOL, 1, 50, 1)},
         2},
        {"the better quality wins", {stack(TOOL, 1, 60, 3), stack(TOOL, 1, 50, 9)}, 0},
        {"other items do not count", {stack(A, 1, 90, 5), EMPTY}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(best_tool_slot(c.slots, TOOL), c.expected) << c.name;
    }
}

TEST(AverageQuality, WeightedByQuantity) {
    struct Case {
        const char* name;
        std::vector<ConsumedStack> consumed;
        float expected;
    };
    // Weighted mean traced: (1×100 + 3×40) / 4 = 220 / 4 = 55. An empty list gives 0 instead of
    // dividing by zero. The last case is (4e9×100 + 4e9×50) / 8e9 = 75.
    const Case cases[] = {
        {"weighted mean", {{1, 100}, {3, 40}}, 55.0f},
        {"nothing consumed", {}, 0.0f},
        // qty × quality and the sum of qty both pass 32 bits here.
        {"sums beyond 32 bits", {{4000000000u, 100}, {4000000000u, 50}}, 75.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(average_quality(c.consumed), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace ilvo

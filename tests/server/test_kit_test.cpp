/*
 * Tests grant_test_kit, which returns a topped-up copy of a player inventory using the catalog in
 * data/items.toml and leaves the given inventory unchanged. The first case shows pedra counted
 * toward its target across every quality held, and holdings above a target kept as they are. The
 * second shows a full inventory gaining only what fits into matching stacks.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "items/item_catalog.h"
#include "server/connections/test_kit.h"

namespace ilvo {
namespace {

ItemTable shipped_items() {
    Result<ItemTable> items = load_item_catalog((std::filesystem::path(ILVO_SOURCE_DIR) / "data/items.toml").string());
    EXPECT_TRUE(items.ok()) << items.error();
    // On a failed load the failure is reported and an empty table is returned.
    return items.ok() ? std::move(*items) : ItemTable{};
}

// Sums the quantity of item over all filled slots, limited to one quality when quality is given.
std::uint32_t held(const ItemSlots& slots, std::uint16_t item, std::optional<std::uint8_t> quality = std::nullopt) {
    std::uint32_t sum = 0;
    for (const std::optional<ItemStack>& stack : slots) {
        if (stack && stack->item == item && (!quality || stack->quality == *quality)) sum += stack->qty;
    }
    return sum;
}

TEST(TestKit, TopsUpToTheTargetWhateverTheQualityHeld) {
    const ItemTable items = shipped_items();
    const std::uint16_t pedra = *find_item(items, "pedra");
    const std::uint16_t madeira = *find_item(items, "madeira");
    ItemSlots inventory(PLAYER_INVENTORY_SLOTS);
    inventory[0] = ItemStack{.item = pedra, .qty = 40, .uses = 0, .quality = 30};
    inventory[1] = ItemStack{.item = madeira, .qty = 50, .uses = 0, .quality = 10};
    inventory[2] = ItemStack{.item = madeira, .qty = 50, .uses = 0, .quality = 10};
    inventory[3] = ItemStack{.item = madeira, .qty = 50, .uses = 0, .quality = 10};
    inventory[4] = ItemStack{.item = madeira, .qty = 50, .uses = 0, .quality = 10};
    const ItemSlots before = inventory;

    const ItemSlots kit = grant_test_kit(items, inventory);
    EXPECT_EQ(inventory, before) << "the input stays as it was";
    // Worked through: 40 pedra held at quality 30 stay, and 110 are added at quality 55, making
    // 150 in all.
    EXPECT_EQ(held(kit, pedra, 30), 40u);
    EXPECT_EQ(held(kit, pedra, 55), 110u);
    // Four stacks of 50 madeira, 200 in all, are left alone.
    EXPECT_EQ(held(kit, madeira), 200u) << "more than the target is kept, and nothing added";
    // Entulho, absent before, arrives as 60 at quality 50.
    EXPECT_EQ(held(kit, *find_item(items, "entulho"), 50), 60u);
}

TEST(TestKit, AFullInventoryTakesOnlyWhatFitsIntoMatchingStacks) {
    const ItemTable items = shipped_items();
    const std::uint16_t pedra = *find_item(items, "pedra");
    const std::uint16_t argila = *find_item(items, "argila");
    ItemSlots inventory(PLAYER_INVENTORY_SLOTS, ItemStack{.item = argila, .qty = 1, .uses = 0, .quality = 1});
    inventory[0] = ItemStack{.item = pedra, .qty = 20, .uses = 0, .quality = 55};
    const ItemSlots kit = grant_test_kit(items, inventory);
    // Slot 0's pedra at quality 55 grows to the item's stack size and no slot is freed for more,
    // so argila stays at one in each of the other slots.
    EXPECT_EQ(held(kit, pedra, 55), items.items[pedra].stack);
    EXPECT_EQ(held(kit, argila), PLAYER_INVENTORY_SLOTS - 1);
}

}  // namespace
}  // namespace ilvo

/*
 * Tops up a copy of an inventory to the test kit: held sums an item's quantity over every stack,
 * whatever its quality, and grant_test_kit goes through TEST_KIT in order, adding to the copy the
 * shortfall of each row whose item the catalogue has.
 */
#include "server/connections/test_kit.h"

#include "items/inventory.h"

namespace ilvo {
namespace {

std::uint64_t held(const ItemSlots& inventory, std::uint16_t item) {
    std::uint64_t sum = 0;
    for (const std::optional<ItemStack>& stack : inventory) {
        if (stack && stack->item == item) sum += stack->qty;
    }
    return sum;
}

}  // namespace

ItemSlots grant_test_kit(const ItemTable& items, const ItemSlots& inventory) {
    ItemSlots result = inventory;
    for (const TestKitRow& row : TEST_KIT) {
        const std::optional<std::uint16_t> item = find_item(items, row.item);
        if (!item) continue;
        // Counted on the growing copy, so a row sees what earlier rows added.
        const std::uint64_t sum = held(result, *item);
        if (sum >= row.target) continue;
        // With a target of 150 and 40 held, a stack of 110 is added at the row's quality; because
        // sum is below the target, the difference fits in 32 bits.
        const ItemStack missing{
            .item = *item, .qty = static_cast<std::uint32_t>(row.target - sum), .uses = 0, .quality = row.quality};
        // What does not fit is dropped.
        result = inventory_add(items, result, missing).slots;
    }
    return result;
}

}  // namespace ilvo

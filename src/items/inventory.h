#pragma once
// The operations every world rule uses on item slots. Each takes its lists by
// reference and returns new ones, so a rule can try an operation and keep its
// old list when it refuses the outcome. Failure is only an absent result or a
// leftover count; the player's texts belong to the rules.

#include "items/item_catalog.h"
#include "items/item_stack.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ilvo {

// What one take removed from one stack.
struct ConsumedStack {
    std::uint32_t qty = 0;
    std::uint8_t quality = 0;

    bool operator==(const ConsumedStack&) const = default;
};

struct AddResult {
    ItemSlots slots;
    std::uint32_t leftover = 0;
};

struct TakeResult {
    ItemSlots slots;
    std::vector<ConsumedStack> consumed;  // highest quality first
};

struct WearResult {
    ItemSlots slots;
    bool broke = false;
};

struct TransferResult {
    ItemSlots source;
    ItemSlots destination;
    ItemStack stack;  // as it was in the source slot
    std::uint32_t moved = 0;
};

// Tops up stacks of the same kind (item, quality and uses) to the stack size,
// then fills empty slots in order.
AddResult inventory_add(const ItemTable& table, const ItemSlots& slots, const ItemStack& stack);

// All stacks or none.
std::optional<ItemSlots> inventory_add_all(const ItemSlots& slots, const ItemTable& table,
                                           std::span<const ItemStack> stacks);

// Takes from the highest quality first; absent when the slots hold less.
std::optional<TakeResult> inventory_take_item(const ItemSlots& slots, std::uint16_t item, std::uint32_t count);

std::optional<TakeResult> inventory_take_materials(const ItemSlots& slots, std::span<const ItemCount> materials);

// Spends one use; the tool's last use empties its slot.
WearResult wear_tool(const ItemSlots& slots, std::size_t index);

// Offers the source slot's stack to the destination; absent for an empty or
// unknown slot, present with 0 moved when nothing fits.
std::optional<TransferResult> inventory_transfer(const ItemTable& table, const ItemSlots& source,
                                                 const ItemSlots& destination, std::size_t index);

// Among the slots of the tool with uses left: the highest quality, ties to
// the later slot.
std::optional<std::size_t> best_tool_slot(const ItemSlots& slots, std::uint16_t tool);

// Sum of qty × quality over the sum of qty (at least 1), in single precision;
// the sums are 64-bit so that large stacks cannot wrap them.
float average_quality(std::span<const ConsumedStack> consumed);

}  // namespace ilvo

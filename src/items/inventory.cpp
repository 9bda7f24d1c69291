/*
 * Adds, takes, wears and moves item stacks within slot lists, always working on a copy and
 * returning it with the outcome. `inventory_add` is the base that `inventory_add_all` and
 * `inventory_transfer` repeat, and `inventory_take_item` is what `inventory_take_materials` chains
 * over a recipe's inputs. The quantities that `take` consumes, with their qualities, feed
 * `average_quality`. `best_tool_slot` picks the slot that `wear_tool` is then given.
 */
#include "items/inventory.h"

#include <algorithm>

namespace ilvo {
namespace {

// Uses count toward kind, so two tools with different remaining uses never merge.
bool same_kind(const ItemStack& a, const ItemStack& b) {
    return a.item == b.item && a.quality == b.quality && a.uses == b.uses;
}

}  // namespace

// With limit 10 and slots [7 of the same kind, empty, empty], adding 15 fills the first to 10,
// puts 10 in the second and 2 in the third, leaving 0.
AddResult inventory_add(const ItemTable& table, const ItemSlots& slots, const ItemStack& stack) {
    const std::uint32_t limit = stack_size(table, stack.item);
    ItemSlots result = slots;
    // Whatever no slot can take is returned as leftover; the slots keep what did fit.
    std::uint32_t remaining = stack.qty;
    for (std::optional<ItemStack>& slot : result) {
        if (remaining == 0) break;
        if (slot && same_kind(*slot, stack) && slot->qty < limit) {
            const std::uint32_t moved = std::min(limit - slot->qty, remaining);
            slot->qty += moved;
            remaining -= moved;
        }
    }
    for (std::optional<ItemStack>& slot : result) {
        if (remaining == 0) break;
        if (!slot) {
            ItemStack placed = stack;
            placed.qty = std::min(limit, remaining);
            remaining -= placed.qty;
            slot = placed;
        }
    }
    return AddResult{std::move(result), remaining};
}

// Each stack is added to the result of the one before; the first one with any leftover discards
// all the work and returns nothing.
std::optional<ItemSlots> inventory_add_all(const ItemSlots& slots, const ItemTable& table,
                                           std::span<const ItemStack> stacks) {
    ItemSlots result = slots;
    for (const ItemStack& stack : stacks) {
        AddResult added = inventory_add(table, result, stack);
        if (added.leftover > 0) return std::nullopt;
        result = std::move(added.slots);
    }
    return result;
}

std::optional<TakeResult> inventory_take_item(const ItemSlots& slots, std::uint16_t item, std::uint32_t count) {
    std::vector<std::size_t> candidates;
    // Summed in 64 bits so that many full stacks cannot wrap the total.
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i] && slots[i]->item == item) {
            candidates.push_back(i);
            total += slots[i]->qty;
        }
    }
    if (total < count) return std::nullopt;
    // The stable sort keeps slot order among equal qualities.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](std::size_t a, std::size_t b) { return slots[a]->quality > slots[b]->quality; });
    TakeResult result{slots, {}};
    std::uint32_t remaining = count;
    // Slots [quality 50 × 3, quality 80 × 2] taking 4: takes 2 from the 80 slot (emptied), then 2
    // from the 50 slot, which keeps 1.
    for (const std::size_t i : candidates) {
        std::optional<ItemStack>& slot = result.slots[i];
        const std::uint32_t take = std::min(slot->qty, remaining);
        remaining -= take;
        if (take > 0) result.consumed.push_back(ConsumedStack{take, slot->quality});
        if (take == slot->qty) {
            slot.reset();
        } else {
            slot->qty -= take;
        }
    }
    return result;
}

// Each material is taken from the slots left by the previous one, so an item listed twice draws on
// what remains.
std::optional<TakeResult> inventory_take_materials(const ItemSlots& slots, std::span<const ItemCount> materials) {
    TakeResult result{slots, {}};
    for (const ItemCount& material : materials) {
        std::optional<TakeResult> taken = inventory_take_item(result.slots, material.item, material.count);
        if (!taken) return std::nullopt;
        result.slots = std::move(taken->slots);
        result.consumed.insert(result.consumed.end(), taken->consumed.begin(), taken->consumed.end());
    }
    return result;
}

WearResult wear_tool(const ItemSlots& slots, std::size_t index) {
    WearResult result{slots, false};
    if (index >= result.slots.size() || !result.slots[index]) return result;
    std::optional<ItemStack>& slot = result.slots[index];
    // A slot with 1 or 0 uses left is emptied and reported as broken.
    if (slot->uses < 2) {
        slot.reset();
        result.broke = true;
    } else {
        slot->uses -= 1;
    }
    return result;
}

std::optional<TransferResult> inventory_transfer(const ItemTable& table, const ItemSlots& source,
                                                 const ItemSlots& destination, std::size_t index) {
    if (index >= source.size() || !source[index]) return std::nullopt;
    const ItemStack stack = *source[index];
    AddResult added = inventory_add(table, destination, stack);
    // Moved is what fit: a stack of 12 with 5 left over reports 7 moved, and the source slot keeps
    // those 5.
    TransferResult result{source, std::move(added.slots), stack, stack.qty - added.leftover};
    if (added.leftover == 0) {
        result.source[index].reset();
    } else {
        result.source[index]->qty = added.leftover;
    }
    return result;
}

std::optional<std::size_t> best_tool_slot(const ItemSlots& slots, std::uint16_t tool) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::optional<ItemStack>& slot = slots[i];
        if (!slot || slot->item != tool || slot->uses == 0) continue;
        // `>=` lets a later slot of equal quality replace an earlier one.
        if (!best || slot->quality >= slots[*best]->quality) best = i;
    }
    return best;
}

// Consumed [{2, 80}, {2, 50}] gives (160 + 100) / 4 = 65; an empty list gives 0.
float average_quality(std::span<const ConsumedStack> consumed) {
    std::uint64_t quantity = 0;
    std::uint64_t weighted = 0;
    for (const ConsumedStack& stack : consumed) {
        quantity += stack.qty;
        weighted += static_cast<std::uint64_t>(stack.qty) * stack.quality;
    }
    return static_cast<float>(weighted) / static_cast<float>(std::max<std::uint64_t>(quantity, 1));
}

}  // namespace ilvo

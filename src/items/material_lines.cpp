/*
 * Builds the "count name" text lines of construction notices. `held_quantity` sums one item over
 * every slot, `missing_lines` compares each cost entry against that sum and writes the shortfall,
 * and `refund_lines` writes one line per returned stack. Both `missing_material_lines` overloads
 * share one template, because `item_display_name` is overloaded for the server's catalogue and for
 * the client's list of names.
 */
#include "items/material_lines.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cstdint>

namespace ilvo {
namespace {

// `Names` is the item catalogue or the client's list of display names.
template <class Names>
std::string count_line(std::uint64_t count, const Names& names, std::uint16_t item) {
    // The count is 64-bit, so it holds both a shortfall and a 32-bit stack quantity.
    return fmt::format("{} {}", count, item_display_name(names, item));
}

template <class Names>
std::vector<std::string> missing_lines(std::span<const ItemCount> cost, const ItemSlots& inventory,
                                       const Names& names) {
    std::vector<std::string> lines;
    for (const ItemCount& entry : cost) {
        const std::uint64_t held = held_quantity(inventory, entry.item);
        // Only a shortfall makes a line: a cost of 5 with 3 held gives "2 <name>", and 5 or more
        // held gives none. The check before the subtraction keeps it from wrapping.
        if (held < entry.count) lines.push_back(count_line(entry.count - held, names, entry.item));
    }
    return lines;
}

}  // namespace

// Quality and uses are ignored, so stacks of any quality add up. An empty inventory gives 0.
std::uint64_t held_quantity(const ItemSlots& inventory, std::uint16_t item) {
    std::uint64_t total = 0;
    for (const std::optional<ItemStack>& slot : inventory) {
        if (slot && slot->item == item) total += slot->qty;
    }
    return total;
}

std::vector<std::string> missing_material_lines(std::span<const ItemCount> cost, const ItemSlots& inventory,
                                                const ItemTable& items) {
    return missing_lines(cost, inventory, items);
}

std::vector<std::string> missing_material_lines(std::span<const ItemCount> cost, const ItemSlots& inventory,
                                                std::span<const std::string> item_names) {
    return missing_lines(cost, inventory, item_names);
}

std::vector<std::string> refund_lines(std::span<const ItemStack> refund, const ItemTable& items) {
    std::vector<std::string> lines;
    lines.reserve(refund.size());
    // Stacks of the same item are not merged: each one gets its own line, in the given order.
    for (const ItemStack& stack : refund) lines.push_back(count_line(stack.qty, items, stack.item));
    return lines;
}

std::string join_lines(const std::vector<std::string>& lines) { return fmt::format("{}", fmt::join(lines, ", ")); }

}  // namespace ilvo

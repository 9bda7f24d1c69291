#include "items/material_lines.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cstdint>

namespace ilvo {
namespace {

std::string count_line(std::uint64_t count, const ItemTable& items, std::uint16_t item) {
    return fmt::format("{} {}", count, item_display_name(items, item));
}

std::uint64_t held_total(const ItemSlots& inventory, std::uint16_t item) {
    std::uint64_t total = 0;
    for (const std::optional<ItemStack>& slot : inventory) {
        if (slot && slot->item == item) total += slot->qty;
    }
    return total;
}

}  // namespace

std::vector<std::string> missing_material_lines(std::span<const ItemCount> cost, const ItemSlots& inventory,
                                                const ItemTable& items) {
    std::vector<std::string> lines;
    for (const ItemCount& entry : cost) {
        const std::uint64_t held = held_total(inventory, entry.item);
        if (held < entry.count) lines.push_back(count_line(entry.count - held, items, entry.item));
    }
    return lines;
}

std::vector<std::string> refund_lines(std::span<const ItemStack> refund, const ItemTable& items) {
    std::vector<std::string> lines;
    lines.reserve(refund.size());
    for (const ItemStack& stack : refund) lines.push_back(count_line(stack.qty, items, stack.item));
    return lines;
}

std::string join_lines(const std::vector<std::string>& lines) { return fmt::format("{}", fmt::join(lines, ", ")); }

}  // namespace ilvo

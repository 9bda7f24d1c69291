#include "items/material_lines.h"

#include <fmt/format.h>

namespace ilvo {
namespace {

// Every quantity of the item in the occupied slots, whatever its quality or uses.
std::uint64_t held_count(const ItemSlots& slots, std::uint16_t item) {
    std::uint64_t held = 0;
    for (const std::optional<ItemStack>& slot : slots) {
        if (slot && slot->item == item) held += slot->qty;
    }
    return held;
}

}  // namespace

std::vector<std::string> missing_material_lines(std::span<const ItemCount> materials, const ItemSlots& slots,
                                                const ItemTable& table) {
    std::vector<std::string> lines;
    for (const ItemCount& material : materials) {
        const std::uint64_t held = held_count(slots, material.item);
        if (held < material.count) {
            lines.push_back(fmt::format("{} {}", material.count - held, item_display_name(table, material.item)));
        }
    }
    return lines;
}

}  // namespace ilvo

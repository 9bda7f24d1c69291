#pragma once
// The "count name" lines of the construction texts: what a build or a repair
// still lacks, and what a dismantling gives back.

#include "items/item_catalog.h"
#include "items/item_stack.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ilvo {

// The quantity of the item over every stack of the inventory, whatever its quality.
std::uint64_t held_quantity(const ItemSlots& inventory, std::uint16_t item);

// One line per cost entry that the inventory holds less of: the missing
// count and the item's name.
std::vector<std::string> missing_material_lines(std::span<const ItemCount> cost, const ItemSlots& inventory,
                                                const ItemTable& items);

// The same with the display names the client received, by item index.
std::vector<std::string> missing_material_lines(std::span<const ItemCount> cost, const ItemSlots& inventory,
                                                std::span<const std::string> item_names);

// One line per stack: its quantity and the item's name.
std::vector<std::string> refund_lines(std::span<const ItemStack> refund, const ItemTable& items);

// The lines joined as the notices show them.
std::string join_lines(const std::vector<std::string>& lines);

}  // namespace ilvo

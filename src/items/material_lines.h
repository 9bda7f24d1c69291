#pragma once
// What a player lacks for a list of materials, worded for the refusal texts
// of building, repairing and crafting.

#include "items/item_catalog.h"
#include "items/item_stack.h"

#include <span>
#include <string>
#include <vector>

namespace ilvo {

// One line "{missing} {display name}" per material held in less than the
// needed count, in list order; materials held in full give no line.
std::vector<std::string> missing_material_lines(std::span<const ItemCount> materials, const ItemSlots& slots,
                                                const ItemTable& table);

}  // namespace ilvo

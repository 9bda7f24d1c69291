#pragma once
// Moving one stack between a chest and a player's inventory, on copies:
// what does not fit stays where it was.

#include "common/result.h"
#include "items/item_catalog.h"
#include "items/item_stack.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ilvo {

struct ChestMove {
    ItemSlots inventory;
    ItemSlots chest;
    std::string notice;
};

// Offers one stack from the chest (from_chest) or from the inventory to the
// other side; what does not fit stays where it was.
Result<ChestMove> move_chest_stack(const ItemTable& items, const ItemSlots& chest, const ItemSlots& inventory,
                                   bool from_chest, std::size_t slot);

}  // namespace ilvo

#pragma once
// Chests: only the owner opens one, from within reach, and moves stacks
// between it and the inventory. Every change is written before it stands,
// since nothing writes chests again later.

#include "common/result.h"
#include "items/item_stack.h"
#include "scene/geometry.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ilvo {

struct World;

struct ChestTransferOutcome {
    ItemSlots inventory;
    std::string notice;
};

// The chest's store inside the world, valid until the chests change.
Result<const ItemSlots*> open_chest(const World& world, std::int64_t account, const Vec3& feet,
                                    std::uint32_t piece_id);

// On success the chest's new store is written and stands in the world. A
// failed write refuses the transfer and changes nothing.
Result<ChestTransferOutcome> chest_transfer_request(World& world, std::int64_t account, const ItemSlots& inventory,
                                                    const Vec3& feet, std::uint32_t piece_id, bool from_chest,
                                                    std::size_t slot);

}  // namespace ilvo

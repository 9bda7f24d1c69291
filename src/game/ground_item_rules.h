#pragma once
// Dropping stacks on the ground and picking them up. An item dropped on public
// ground is anyone's; one dropped on the player's own plot belongs to that
// plot, so only its owner takes it and it travels with the owner's plot. Each
// change is written to `world_items` before the world changes, so a failed
// write leaves both as they were.

#include "common/result.h"
#include "items/item_stack.h"
#include "scene/geometry.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ilvo {

struct World;
class CollisionWorld;

constexpr std::size_t MAX_GROUND_ITEMS = 20000;
// Horizontal, from the feet; an item exactly this far away is in reach.
constexpr float PICK_UP_REACH = 2.7f;
// How far ahead of the feet, along the view, a dropped stack lands.
constexpr float DROP_DISTANCE = 0.9f;

struct PickUpOutcome {
    ItemSlots inventory;
    std::string notice;
    bool still_on_ground = false;  // only part of the stack fitted
};

struct GroundStackGift {
    ItemSlots inventory;
    std::uint32_t taken = 0;
    std::uint32_t leftover = 0;
};

struct DropOutcome {
    ItemSlots inventory;
    std::uint32_t item_id = 0;  // the key of the new ground item
};

// As much of the stack as fits; "Inventário cheio" when nothing does.
Result<GroundStackGift> give_ground_stack(const World& world, const ItemSlots& inventory, const ItemStack& stack);

// Takes the ground item `item_id` (or the part that fits) into the inventory.
// The row is updated or deleted first; when that fails the pick-up is refused
// with "Erro ao salvar: {}" and nothing changes, so the item cannot exist
// both in the inventory and, after a restart, on the ground.
Result<PickUpOutcome> pick_up_item(World& world, std::int64_t account, const ItemSlots& inventory, Vec3 feet,
                                   std::uint32_t item_id);

// Drops the whole stack of inventory slot `slot` ahead of the player, facing
// `yaw` radians (0 looks along -Z), onto public ground or the player's own
// plot; `now` (UNIX seconds) is stored as the time it was dropped.
Result<DropOutcome> drop_item(World& world, std::int64_t account, const ItemSlots& inventory,
                              const CollisionWorld& collision, Vec3 feet, float yaw, std::size_t slot,
                              std::int64_t now);

}  // namespace ilvo

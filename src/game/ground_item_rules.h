#pragma once
// Dropping stacks on the ground and picking them up. An item dropped on public
// ground is anyone's; one dropped on the player's own plot belongs to that
// plot, so only its owner takes it and it travels with the owner's plot. Each
// change is written to `world_items`, with the player's inventory, before the
// world changes, so a failed write leaves both as they were.

#include "common/result.h"
#include "game/actor.h"
#include "items/item_stack.h"

#include <cstddef>
#include <cstdint>

namespace ilvo {

struct World;
class CollisionWorld;

constexpr std::size_t MAX_GROUND_ITEMS = 20000;
// Horizontal, from the feet; an item exactly this far away is in reach.
constexpr float PICK_UP_REACH = 2.7f;
// How far ahead of the feet, along the view, a dropped stack lands.
constexpr float DROP_DISTANCE = 0.9f;

struct PickUpOutcome {
    PlayerChange player;           // with the notice "+{} {} (qualidade {})"
    bool still_on_ground = false;  // only part of the stack fitted
};

struct GroundStackGift {
    ItemSlots inventory;
    std::uint32_t taken = 0;
    std::uint32_t leftover = 0;
};

struct DropOutcome {
    PlayerChange player;        // without a notice
    std::uint32_t item_id = 0;  // the key of the new ground item
};

// As much of the stack as fits; "Inventário cheio" when nothing does.
Result<GroundStackGift> give_ground_stack(const World& world, const ItemSlots& inventory, const ItemStack& stack);

// Takes the ground item `item_id` (or the part that fits) into the inventory.
// The row is updated or deleted first, with the player's inventory; when that
// fails the pick-up is refused with "Erro ao salvar: {}" and nothing changes,
// so the item cannot exist both in the inventory and, after a restart, on the
// ground.
Result<PickUpOutcome> pick_up_item(World& world, const Actor& actor, std::uint32_t item_id);

// Drops the whole stack of inventory slot `slot` ahead of the player, along
// its facing, onto public ground or the player's own plot; `now` is stored as
// the time it was dropped.
Result<DropOutcome> drop_item(World& world, const Actor& actor, std::size_t slot, const CollisionWorld& collision,
                              std::int64_t now);

}  // namespace ilvo

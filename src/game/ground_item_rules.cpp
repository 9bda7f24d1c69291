/*
 * Picking up and dropping ground items. Both build the player's new inventory, write it in one
 * save with the matching world_items change, and only then change world.ground_items, so a refused
 * write leaves the ground as it was. A drop lands a fixed distance in front of the player at the
 * height the collision world gives. On a plot, the item is tied to the dropping owner and stored
 * at a plot-local position.
 */
#include "game/ground_item_rules.h"

#include "db/world_items.h"
#include "game/player_save.h"
#include "game/world.h"
#include "items/inventory.h"
#include "scene/zone.h"
#include "sim/collision.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>

namespace ilvo {
namespace {

// The plot a drop at (x, z) lands on, when it lands on the player's own; none
// on public ground; the refusal on a plot that is vacant or someone else's.
Result<std::optional<std::uint16_t>> drop_plot(const World& world, std::int64_t account, float x, float z) {
    // The zone depends on x and z alone, and any zone that is not a plot counts as public ground.
    const Zone zone = zone_at(x, z);
    if (zone.kind != ZoneKind::plot) return std::optional<std::uint16_t>{};
    const PlotSlot& holder = world.plot_slots[zone.plot];
    if (holder.kind == PlotSlotKind::vacant) return Error{"Lote vago: só o dono de um lote pode usá-lo"};
    if (!occupant_matches(holder, PlotSlot::player(account))) return Error{"Este lote pertence a outra pessoa"};
    // On success the plot index is returned, so the caller can turn the drop into plot-local
    // coordinates.
    return std::optional<std::uint16_t>{zone.plot};
}

}  // namespace

Result<GroundStackGift> give_ground_stack(const World& world, const ItemSlots& inventory, const ItemStack& stack) {
    // The gift is refused only when nothing fits. A stack of 10 with room for 4 gives 4 taken and
    // 6 left over.
    AddResult added = inventory_add(world.item_table, inventory, stack);
    if (added.leftover == stack.qty) return Error{"Inventário cheio"};
    return GroundStackGift{std::move(added.slots), stack.qty - added.leftover, added.leftover};
}

Result<PickUpOutcome> pick_up_item(World& world, const Actor& actor, std::uint32_t item_id) {
    const auto found = world.ground_items.find(item_id);
    if (found == world.ground_items.end()) return Error{"Esse item não está mais aí"};
    WorldItem& item = found->second;
    // Only horizontal distance is checked, so a height difference does not block the pickup.
    if (horizontal_distance(actor.feet, item.position) > PICK_UP_REACH) return Error{"Longe demais"};
    // An item with no owner lies on public ground, and anyone may take it.
    if (item.owner && *item.owner != actor.account) return Error{"Este item está no lote de outra pessoa"};
    Result<GroundStackGift> gift =
        give_ground_stack(world, actor.inventory, ItemStack{item.item, item.qty, item.uses, item.quality});
    if (!gift) return std::move(gift).take_error();

    std::string notice = fmt::format("+{} {} (qualidade {})", gift->taken,
                                     item_display_name(world.item_table, item.item), static_cast<int>(item.quality));
    // A partial take leaves the rest on the ground with a smaller quantity, both in the row and in
    // memory.
    const bool still_on_ground = gift->leftover > 0;
    PlayerChange player{std::move(gift->inventory), std::nullopt, std::move(notice)};
    const Status saved = save_with_player(world, actor, player, [&](Database& db) {
        // The lambda captures item, a reference into the map; it still holds here because the map
        // is not changed before the save.
        return still_on_ground ? update_world_item_qty(db, item.id, gift->leftover) : delete_world_item(db, item.id);
    });
    if (!saved) return save_refusal(saved.error());
    if (still_on_ground) {
        item.qty = gift->leftover;
    } else {
        // The iterator from the find is still valid here, because nothing was inserted or erased
        // since then.
        world.ground_items.erase(found);
    }
    return PickUpOutcome{std::move(player), still_on_ground};
}

Result<DropOutcome> drop_item(World& world, const Actor& actor, std::size_t slot, const CollisionWorld& collision,
                              std::int64_t now) {
    // The ground limit is checked first, so a full world refuses before any position or slot work.
    if (world.ground_items.size() >= MAX_GROUND_ITEMS) return Error{"Há itens demais no chão do mundo"};
    const Vec3 feet = actor.feet;
    // Facing 0 looks along -Z, so x uses sin and z subtracts cos. Facing 0 drops at (feet.x,
    // feet.z - DROP_DISTANCE), and facing pi/2 at (feet.x + DROP_DISTANCE, feet.z).
    const float x = feet.x + std::sin(actor.facing) * DROP_DISTANCE;
    const float z = feet.z - std::cos(actor.facing) * DROP_DISTANCE;
    const float y = ground_height(collision, x, z, feet.y);
    Result<std::optional<std::uint16_t>> plot = drop_plot(world, actor.account, x, z);
    if (!plot) return std::move(plot).take_error();
    const ItemSlots& inventory = actor.inventory;
    // A slot past the end, or an empty one, is refused before the stack is copied.
    if (slot >= inventory.size() || !inventory[slot]) return Error{"Espaço vazio"};
    const ItemStack stack = *inventory[slot];
    // The index is checked because the row stores the item's text id, which is read from the table
    // by that index.
    if (stack.item >= world.item_table.items.size()) return Error{"Item desconhecido"};

    const Vec3 position{x, y, z};
    std::optional<std::int64_t> owner;
    Vec3 stored = position;
    if (*plot) {
        const PlotCorner& corner = world.plot_corners[**plot];
        owner = actor.account;
        // On the player's own plot the row keeps the owner and a position relative to the plot
        // corner; on public ground it keeps world coordinates and no owner.
        stored = Vec3{x - corner.x, y, z - corner.z};
    }
    PlayerChange player{inventory, std::nullopt, std::nullopt};
    // The whole stack leaves the inventory: the change starts as a copy of the inventory with this
    // slot emptied.
    player.inventory[slot].reset();
    std::int64_t row = 0;
    const Status saved = save_with_player(world, actor, player, [&](Database& db) {
        Result<std::int64_t> inserted =
            insert_world_item(db,
                              WorldItemValues{world.item_table.items[stack.item].id, stack.qty, stack.quality, stored.x,
                                              stored.y, stored.z, owner, stack.uses},
                              now);
        if (!inserted) return Status{std::move(inserted).take_error()};
        row = *inserted;
        return Status{};
    });
    if (!saved) return save_refusal(saved.error());

    // Clients see the row id's low 32 bits, and insert_or_assign replaces any item already under
    // that key.
    const std::uint32_t key = ground_item_key(row);
    world.ground_items.insert_or_assign(
        key, WorldItem{owner, stored, row, stack.qty, stack.item, stack.uses, stack.quality, position});
    return DropOutcome{std::move(player), key};
}

}  // namespace ilvo

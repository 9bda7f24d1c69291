/*
 * Picks the source and destination by direction and lets inventory_transfer move the stack on
 * copies. The two resulting slot lists are then put back in ChestMove's inventory-then-chest
 * order, which is swapped between the two branches.
 */
#include "construction/chests.h"

#include "items/inventory.h"

#include <fmt/format.h>

namespace ilvo {

Result<ChestMove> move_chest_stack(const ItemTable& items, const ItemSlots& chest, const ItemSlots& inventory,
                                   bool from_chest, std::size_t slot) {
    const ItemSlots& source = from_chest ? chest : inventory;
    const ItemSlots& destination = from_chest ? inventory : chest;
    std::optional<TransferResult> moved = inventory_transfer(items, source, destination, slot);
    // No result is reported as an empty slot. A result that moved 0 means the receiving side had
    // no room.
    if (!moved) return Error{"Espaço vazio"};
    if (moved->moved == 0) return Error{from_chest ? "Inventário cheio" : "Baú cheio"};

    const std::string_view name = item_display_name(items, moved->stack.item);
    if (from_chest) {
        return ChestMove{std::move(moved->destination), std::move(moved->source),
                         fmt::format("+{} {} do baú", moved->moved, name)};
    }
    return ChestMove{std::move(moved->source), std::move(moved->destination),
                     fmt::format("No baú: {} {}", moved->moved, name)};
}

}  // namespace ilvo

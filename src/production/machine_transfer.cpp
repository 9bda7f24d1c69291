/*
 * Moves stacks between a player's inventory and a kiln's input or output store on copies,
 * returning the new state, inventory and a notice text. A deposit accepts only items in `allowed`,
 * draws from an inventory slot and records the depositor as the kiln's operator. A withdrawal
 * reads a store slot through a member pointer and fills the inventory. The mode here is already
 * the typed enum.
 */
#include "production/machine_transfer.h"

#include "items/inventory.h"
#include "production/machine_tick.h"

#include <fmt/format.h>

namespace ilvo {
namespace {

Result<MachineTransfer> deposit(const ItemTable& items, const std::set<std::uint16_t>& allowed,
                                const MachineState& state, const ItemSlots& inventory, std::int64_t account,
                                const SkillSet& skills, std::size_t slot) {
    // An out-of-range slot and an empty slot give the same refusal.
    if (slot >= inventory.size() || !inventory[slot]) return Error{"Espaço vazio"};
    const std::uint16_t item = inventory[slot]->item;
    if (!allowed.contains(item)) return Error{fmt::format("O forno não usa {}", item_display_name(items, item))};
    std::optional<TransferResult> moved = inventory_transfer(items, inventory, state.input, slot);
    // No result and zero items moved both mean the input store had no room.
    if (!moved || moved->moved == 0) return Error{"A máquina está cheia"};

    MachineTransfer result{state, std::move(moved->source),
                           fmt::format("No forno: {} {}", moved->moved, item_display_name(items, item))};
    result.state.input = std::move(moved->destination);
    // Each deposit replaces the operator snapshot, so the latest depositor's skill factors feed
    // the next batch started.
    result.state.machine_operator = machine_operator_of(account, skills);
    return result;
}

// The member pointer picks the store, and `slot` indexes that store.
Result<MachineTransfer> withdraw(const ItemTable& items, const MachineState& state, ItemSlots MachineState::*store,
                                 const ItemSlots& inventory, std::size_t slot) {
    std::optional<TransferResult> moved = inventory_transfer(items, state.*store, inventory, slot);
    // No result means the store slot was empty. Zero moved means the inventory had no room.
    if (!moved) return Error{"Espaço vazio"};
    if (moved->moved == 0) return Error{"Inventário cheio"};

    MachineTransfer result{state, std::move(moved->destination),
                           fmt::format("+{} {} do forno", moved->moved, item_display_name(items, moved->stack.item))};
    result.state.*store = std::move(moved->source);
    return result;
}

}  // namespace

// Duplicates across recipes collapse in the set, and a station with no recipes allows nothing.
std::set<std::uint16_t> allowed_inputs(const RecipeTable& recipes, std::string_view station) {
    std::set<std::uint16_t> items;
    for (const StationRecipe& entry : station_recipes(recipes, station)) {
        for (const ItemCount& input : entry.recipe->inputs) items.insert(input.item);
    }
    return items;
}

MachineOperator machine_operator_of(std::int64_t account, const SkillSet& skills) {
    MachineOperator result{account, {}};
    for (std::size_t i = 0; i < SKILL_COUNT; ++i) {
        // Each skill's factor is derived from its level, which comes from its XP.
        result.skill_factors[i] = skill_efficacy(skill_level(skills.skills[i].xp));
    }
    return result;
}

Result<MachineTransfer> machine_transfer(const ItemTable& items, const std::set<std::uint16_t>& allowed,
                                         const MachineState& state, const ItemSlots& inventory, std::int64_t account,
                                         const SkillSet& skills, MachineTransferMode mode, std::uint8_t slot) {
    switch (mode) {
        case MachineTransferMode::inventory_to_input:
            return deposit(items, allowed, state, inventory, account, skills, slot);
        case MachineTransferMode::input_to_inventory:
            return withdraw(items, state, &MachineState::input, inventory, slot);
        // Output mode breaks out of the switch and is handled by the withdrawal after it.
        case MachineTransferMode::output_to_inventory: break;
    }
    // Control reaches this line for any mode value the two returning cases do not match.
    return withdraw(items, state, &MachineState::output, inventory, slot);
}

}  // namespace ilvo

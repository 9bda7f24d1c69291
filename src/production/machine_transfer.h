#pragma once
// Moving stacks between a player's inventory and a kiln's two stores, on
// copies: the input store takes only what the station's recipes use, and a
// deposit makes the player the kiln's operator.

#include "common/result.h"
#include "crafting/recipe_catalog.h"
#include "items/item_catalog.h"
#include "items/item_stack.h"
#include "production/machine_state.h"
#include "skills/skill_set.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace ilvo {

// The modes of a transfer request.
enum class MachineTransferMode : std::uint8_t {
    inventory_to_input = 0,
    input_to_inventory = 1,
    output_to_inventory = 2,
};

// The items any recipe of the station uses.
std::set<std::uint16_t> allowed_inputs(const RecipeTable& recipes, std::string_view station);

// Each of the player's skills as the factor L / (30 + L) a batch's quality uses.
MachineOperator machine_operator_of(std::int64_t account, const SkillSet& skills);

struct MachineTransfer {
    MachineState state;
    ItemSlots inventory;
    std::string notice;
};

// Moves as much of one slot's stack as fits; a deposit makes the player the
// kiln's operator. Changes nothing.
Result<MachineTransfer> machine_transfer(const ItemTable& items, const std::set<std::uint16_t>& allowed,
                                         const MachineState& state, const ItemSlots& inventory, std::int64_t account,
                                         const SkillSet& skills, MachineTransferMode mode, std::uint8_t slot);

}  // namespace ilvo

#pragma once
// Using a kiln through its panel: who may, from where, and moving stacks
// between the player's inventory and the kiln's two stores.

#include "common/result.h"
#include "crafting/recipe_catalog.h"
#include "items/item_catalog.h"
#include "items/item_stack.h"
#include "production/machine_state.h"
#include "scene/geometry.h"
#include "skills/skill_set.h"

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace ilvo {

struct World;

// A kiln is used from closer than other pieces: 4 m across, and within 2 m
// of its storey's height (storeys are 3 m).
constexpr float MACHINE_REACH = 4.0f;
constexpr float MACHINE_REACH_VERTICAL = 2.0f;

// The modes of a transfer request.
enum class MachineTransferMode : std::uint8_t {
    inventory_to_input = 0,
    input_to_inventory = 1,
    output_to_inventory = 2,
};

// The owner, or a guest the owner allowed, standing within reach of a kiln
// on a loaded plot. `feet` is the player's pose lowered to the feet.
Status check_machine_access(const World& world, std::int64_t account, const Vec3& feet, std::uint32_t piece_id);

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
// kiln's operator. Changes nothing; any other mode than the three is refused.
Result<MachineTransfer> machine_transfer(const ItemTable& items, const std::set<std::uint16_t>& allowed,
                                         const MachineState& state, const ItemSlots& inventory, std::int64_t account,
                                         const SkillSet& skills, std::uint8_t mode, std::uint8_t slot);

struct TransferOutcome {
    ItemSlots inventory;
    std::string notice;
};

// Checks access, moves the stack and writes the kiln; the kiln changes in
// memory only once its new state is stored.
Result<TransferOutcome> machine_transfer_request(World& world, std::int64_t account, const ItemSlots& inventory,
                                                 const SkillSet& skills, const Vec3& feet, std::uint32_t piece_id,
                                                 std::uint8_t mode, std::uint8_t slot);

}  // namespace ilvo

#pragma once
// Using a kiln through its panel: the owner, or a guest the owner allowed,
// standing near a kiln on a loaded plot; and moving stacks between the
// player's inventory and the kiln's stores.

#include "common/result.h"
#include "items/item_stack.h"
#include "scene/geometry.h"
#include "skills/skill_set.h"

#include <cstdint>
#include <string>

namespace ilvo {

struct World;

// A kiln is used from closer than other pieces: 4 m across, and within 2 m
// of its storey's height (storeys are 3 m).
constexpr float MACHINE_REACH = 4.0f;
constexpr float MACHINE_REACH_VERTICAL = 2.0f;

// The owner, or a guest the owner allowed, standing within reach of a kiln
// on a loaded plot. `feet` is the player's pose lowered to the feet.
Status check_machine_access(const World& world, std::int64_t account, const Vec3& feet, std::uint32_t piece_id);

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

#pragma once
// The shape every rule the server loop dispatches shares. A rule takes the
// World first, then the Actor it acts for, then the request as its decoded
// message gives it (ids, a BuildRequest, a ContainerTransfer; never a raw
// byte to interpret), then whatever else of the world it needs, and `now`
// (the tick's UNIX time) when it stores or awards something. What it gives
// back to the player is a PlayerChange, alone or first in the rule's outcome.

#include "items/item_stack.h"
#include "scene/geometry.h"
#include "skills/skill_set.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ilvo {

// The player a rule acts for, as the server loop's slot holds it.
struct Actor {
    std::int64_t account = 0;
    ItemSlots inventory{};
    SkillSet skills{};
    Vec3 feet{};          // the pose with its eye height lowered by 1.7 m
    float facing = 0.0f;  // radians, from the last applied yaw; 0 looks along -Z
};

// What a rule changed for the player it acted for: the inventory to keep,
// the skills when the rule trained one, and the notice when the rule has
// its own (the server loop composes the others).
struct PlayerChange {
    ItemSlots inventory{};
    std::optional<SkillSet> skills;
    std::optional<std::string> notice;
};

}  // namespace ilvo

/*
 * Views a player slot as the world rules' Actor, and writes a rule's outcome back into it.
 */
#include "server/requests/slot_actor.h"

#include "protocol/input_batch.h"
#include "server/player_slot.h"

namespace ilvo {

// The y axis is the vertical one: only it loses the eye height.
Vec3 feet_of(const PlayerSlot& slot) { return Vec3{slot.pose.x, slot.pose.y - EYE_HEIGHT, slot.pose.z}; }

Actor actor_of(const PlayerSlot& slot) {
    return Actor{slot.account.value_or(0), slot.inventory, slot.skills, feet_of(slot),
                 yaw_radians(slot.last_command.yaw)};
}

void keep_player_change(PlayerSlot& slot, PlayerChange change) {
    // The inventory is always replaced; the skills change only when the rule returned them.
    slot.inventory = std::move(change.inventory);
    if (change.skills) {
        slot.skills = std::move(*change.skills);
        slot.skills_changed = true;
    }
}

}  // namespace ilvo

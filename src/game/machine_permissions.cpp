/*
 * Flips one owner–guest pair in the machine permission set, writing the row before touching memory
 * so that the set and the table change together.
 */
#include "game/machine_permissions.h"

#include "db/permissions.h"
#include "game/player_save.h"
#include "game/world.h"

namespace ilvo {

Result<bool> toggle_machine_permission(World& world, const Actor& owner_player, std::int64_t guest) {
    const std::int64_t owner = owner_player.account;
    if (owner == guest) return Error{"Você sempre pode usar as suas máquinas"};
    MachinePermissions& permissions = world.production.permissions;
    // The new state is the opposite of the current one, so a pair that is already present is
    // revoked.
    const bool granted = !permissions.contains({owner, guest});
    if (Status saved = set_permission(world.db, owner, guest, granted); !saved) {
        return save_refusal(saved.error());
    }
    if (granted) {
        permissions.emplace(owner, guest);
    } else {
        permissions.erase({owner, guest});
    }
    return granted;
}

}  // namespace ilvo

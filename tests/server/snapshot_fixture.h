#pragma once
// Player slots placed by hand for the snapshot tests: bots and humans
// standing where a test puts them, looking where it says.

#include <cstdint>

#include "protocol/input_batch.h"
#include "server/player_slot.h"

namespace ilvo::test {

// Eye height of a body standing on open ground.
inline constexpr float STANDING_EYE = 1.7f;

// Puts a human of `client` (or a bot when `client` is 0) into the slot, at
// (x, eye y, z), its last command facing `yaw` (1/65536 of a turn).
inline PlayerSlot& place(Players& players, std::uint16_t index, float x, float z, std::uint16_t yaw = 0,
                         ClientId client = 0, float eye_y = STANDING_EYE) {
    const MoveState pose{x, eye_y, z, eye_y - EYE_HEIGHT};
    PlayerSlot& slot = players.slots[index];
    slot = new_player_slot(index, client == 0 ? Occupant::bot() : Occupant::human(client), pose, {});
    slot.last_command = InputCommand{0, yaw, 0};
    return slot;
}

}  // namespace ilvo::test

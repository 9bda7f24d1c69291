#pragma once
// An owner letting another player use all of the owner's machines, or no
// longer. The set in memory and the permissions table hold the same pairs.

#include "common/result.h"
#include "game/actor.h"

#include <cstdint>

namespace ilvo {

struct World;

// The owner acting grants the guest permission when it had none and revokes
// it when it had; returns whether the guest holds permission now. The row is
// written first, and a failed write refuses with "Erro ao salvar: {}" and
// leaves the set as it was.
Result<bool> toggle_machine_permission(World& world, const Actor& owner, std::int64_t guest);

}  // namespace ilvo

#pragma once
// An owner letting another player use all of the owner's machines, or no
// longer. The set in memory and the permissions table hold the same pairs.

#include "common/result.h"

#include <cstdint>

namespace ilvo {

struct World;

// Grants when the guest had no permission, revokes when it had; returns
// whether the guest holds permission now. The row is written first, and a
// failed write leaves the set as it was.
Result<bool> toggle_machine_permission(World& world, std::int64_t owner, std::int64_t guest);

}  // namespace ilvo

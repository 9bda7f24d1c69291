#pragma once
// Where a player or bot appears on its plot: a free spot near the centre.

#include "scene/zone.h"
#include "sim/collision.h"
#include "sim/movement.h"

namespace ilvo {

// Half the 40 m side of a plot: its centre from its corner.
constexpr float PLOT_HALF_SIDE = 20.0f;

MoveState plot_spawn(const CollisionWorld& collision, const PlotCorner& corner);

}  // namespace ilvo

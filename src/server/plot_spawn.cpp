/*
 * Spawns the player at a free spot found from the plot's centre.
 */
#include "server/plot_spawn.h"

namespace ilvo {

MoveState plot_spawn(const CollisionWorld& collision, const PlotCorner& corner) {
    return find_spawn_point(collision, corner.x + PLOT_HALF_SIDE, corner.z + PLOT_HALF_SIDE);
}

}  // namespace ilvo

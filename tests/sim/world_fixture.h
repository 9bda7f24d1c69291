/*
 * Short builders for collision tests: world_of puts the given boxes and mounds into an otherwise
 * default Scene and passes it to build_collision_world, while box and flat only spell out their
 * fields in order.
 */
#pragma once
// Small hand-built collision worlds for the collision and movement tests.

#include "scene/scene.h"
#include "sim/collision.h"

#include <vector>

namespace ilvo::test {

inline CollisionWorld world_of(std::vector<Aabb> boxes, std::vector<Mound> mounds = {}) {
    Scene scene;
    scene.colliders = std::move(boxes);
    scene.mounds = std::move(mounds);
    return build_collision_world(scene);
}

// Arguments go min corner first, then max corner.
inline Aabb box(float min_x, float min_y, float min_z, float max_x, float max_y, float max_z) {
    return Aabb{{min_x, min_y, min_z}, {max_x, max_y, max_z}};
}

inline FlatSurface flat(float height, float min_x, float min_z, float max_x, float max_z) {
    return FlatSurface{height, min_x, min_z, max_x, max_z};
}

}  // namespace ilvo::test

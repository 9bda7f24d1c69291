#pragma once
// The part of the generated world the game itself stands on: the solid boxes
// and mounds the collision world is built from, the building footprints, the
// resource-node spots and where a player starts. The server keeps this part
// for its whole run; the order of every list is part of the world (node spots
// are numbered by position, colliders and mounds are registered in order).

#include "scene/geometry.h"

#include <cstdint>
#include <vector>

namespace ilvo {

enum class MoundKind : std::uint8_t { rubble = 0, clay = 1 };

// A round heap that shapes the walkable ground.
struct Mound {
    float x = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
    float height = 0.0f;
    std::int32_t seed = 0;
    MoundKind kind = MoundKind::rubble;
};

// The rectangle of a derelict building.
struct Footprint {
    float min_x = 0.0f;
    float min_z = 0.0f;
    float max_x = 0.0f;
    float max_z = 0.0f;
};

enum class NodeKind : std::uint8_t { debris_heap = 0, clay_deposit = 1, stone_deposit = 2, tree = 3 };

// Where the server creates a resource node; its position in the list is the node id.
struct NodeSpot {
    float x = 0.0f;
    float z = 0.0f;
    float radius = 0.0f;
    float size = 0.0f;
    NodeKind kind = NodeKind::debris_heap;
    std::uint8_t danger = 0;  // 1 when the spot lies in the danger zone
};

struct StartPose {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float yaw = 0.0f;  // radians
};

struct SceneLayout {
    std::vector<Aabb> colliders;
    std::vector<Mound> mounds;
    std::vector<Footprint> footprints;
    std::vector<NodeSpot> node_spots;
    StartPose start_pose;
};

}  // namespace ilvo

/*
 * Holds each piece kind's collision boxes as constant arrays and hands them out as spans over that
 * static storage. Every wall box is a slab 0.25 m thick, within a 2 m long, 3 m high slot. Door
 * and window walls are split into posts and lintel or sill around their opening.
 */
#include "scene/piece_shapes.h"

#include <array>

namespace ilvo {
namespace {

// Every wall box has the same thickness, centred on z = 0, and only x and y vary.
constexpr Aabb wall_box(float min_x, float min_y, float max_x, float max_y) {
    return Aabb{{min_x, min_y, -0.125f}, {max_x, max_y, 0.125f}};
}

constexpr std::array<Aabb, 1> WALL_BOXES{wall_box(-1.0f, 0.0f, 1.0f, 3.0f)};
// A doorway 1 m wide and 2.2 m high between two 0.5 m posts.
constexpr std::array<Aabb, 3> WALL_DOOR_BOXES{wall_box(-1.0f, 0.0f, -0.5f, 3.0f), wall_box(0.5f, 0.0f, 1.0f, 3.0f),
                                              wall_box(-0.5f, 2.2f, 0.5f, 3.0f)};
// A window 1 m wide, open from 1.0 to 2.0 m high.
constexpr std::array<Aabb, 4> WALL_WINDOW_BOXES{wall_box(-1.0f, 0.0f, -0.5f, 3.0f), wall_box(0.5f, 0.0f, 1.0f, 3.0f),
                                                wall_box(-0.5f, 0.0f, 0.5f, 1.0f), wall_box(-0.5f, 2.0f, 0.5f, 3.0f)};
constexpr std::array<Aabb, 1> CHEST_BOXES{Aabb{{-0.5f, 0.2f, -0.3f}, {0.5f, 0.9f, 0.3f}}};
constexpr std::array<Aabb, 2> KILN_BOXES{Aabb{{-0.8f, 0.2f, -0.8f}, {0.8f, 1.7f, 0.8f}},
                                         Aabb{{0.2f, 1.7f, 0.2f}, {0.6f, 2.8f, 0.6f}}};

}  // namespace

std::span<const Aabb> piece_collider_boxes(PieceKind kind) {
    switch (kind) {
        case PieceKind::wall: return WALL_BOXES;
        case PieceKind::wall_door: return WALL_DOOR_BOXES;
        case PieceKind::wall_window: return WALL_WINDOW_BOXES;
        case PieceKind::chest: return CHEST_BOXES;
        case PieceKind::kiln: return KILN_BOXES;
        // Floors and stairs fall through to an empty span.
        case PieceKind::floor:
        case PieceKind::stairs: break;
    }
    return {};
}

}  // namespace ilvo

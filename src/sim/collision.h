#pragma once
// The collision world: a fixed grid of 8 m cells over -800..800 m on X and Z.
// Its static part (the scene's boxes and mounds) is built once and shared;
// its piece part follows the building pieces of the loaded plots. Server and
// client keep identical copies, since the movement step reads it on both sides.

#include "scene/geometry.h"
#include "scene/layout.h"
#include "sim/movement.h"

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <variant>
#include <vector>

namespace ilvo {

constexpr std::uint32_t COLLISION_CELLS = 200;  // per axis

// The 64-bit indices (row * columns + column) of the cells the rectangle
// overlaps, rows ascending, columns ascending within a row.
std::vector<std::uint64_t> cells_in_rect(std::uint32_t cells_x, std::uint32_t cells_z, float min_x, float min_z,
                                         float max_x, float max_z);

// A walkable flat top of a building piece.
struct FlatSurface {
    float height = 0.0f;
    float min_x = 0.0f;
    float min_z = 0.0f;
    float max_x = 0.0f;
    float max_z = 0.0f;
};

// A walkable slope: rises from start to end height towards +Z (direction 0),
// -X (1), -Z (2) or +X (3).
struct RampSurface {
    std::uint8_t direction = 0;
    float start_height = 0.0f;
    float end_height = 0.0f;
    float min_x = 0.0f;
    float min_z = 0.0f;
    float max_x = 0.0f;
    float max_z = 0.0f;
};

using WalkSurface = std::variant<FlatSurface, RampSurface>;

// One building piece in world coordinates.
struct PieceColliders {
    std::vector<Aabb> boxes;
    std::vector<WalkSurface> surfaces;
    std::vector<std::uint64_t> cells;  // where the piece is registered
};

// Per cell, a list of item indices, stored flat: the lists of cell c are
// items[start[c]] .. items[start[c + 1]].
struct CellLists {
    std::vector<std::uint32_t> start;
    std::vector<std::uint32_t> items;

    std::span<const std::uint32_t> at(std::uint64_t cell) const {
        return {items.data() + start[cell], items.data() + start[cell + 1]};
    }
};

struct StaticColliders {
    std::vector<Aabb> boxes;    // the scene's collider boxes, in order
    std::vector<Mound> mounds;  // the scene's mounds, in order
    CellLists box_cells;        // boxes whose XZ rectangle overlaps the cell, ascending
    CellLists mound_cells;      // mounds whose square (centre +- radius) overlaps the cell, ascending
};

class CollisionWorld {
public:
    explicit CollisionWorld(std::shared_ptr<const StaticColliders> statics);

    const StaticColliders& statics() const { return *statics_; }
    const std::unordered_map<std::uint32_t, PieceColliders>& pieces() const { return pieces_; }
    const std::unordered_map<std::uint64_t, std::vector<std::uint32_t>>& piece_cells() const { return piece_cells_; }
    std::uint32_t cells_x() const { return COLLISION_CELLS; }
    std::uint32_t cells_z() const { return COLLISION_CELLS; }

    // The only operations that change the piece part; they keep both maps in step.
    friend void add_piece_colliders(CollisionWorld& world, std::uint32_t id, std::vector<Aabb> boxes,
                                    std::vector<WalkSurface> surfaces);
    friend void remove_piece_colliders(CollisionWorld& world, std::uint32_t id);

private:
    std::shared_ptr<const StaticColliders> statics_;
    std::unordered_map<std::uint32_t, PieceColliders> pieces_;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> piece_cells_;
};

// From the scene's collider boxes and mounds, in their order.
CollisionWorld build_collision_world(const SceneLayout& scene);

// Whether a 0.6 m square body at (x, z) spanning [bottom, top] overlaps any
// static or piece box. Vertical contact counts; horizontal contact does not.
bool body_blocked(const CollisionWorld& world, float x, float z, float bottom, float top);

// Ground height from the mounds alone, never below 0.
float static_ground_height(const CollisionWorld& world, float x, float z);

// Walkable height including piece surfaces up to 0.7 m above the feet.
float ground_height(const CollisionWorld& world, float x, float z, float feet);

// A standing pose at the first free spot of a spiral around (x0, z0); the
// wished spot on flat ground when every candidate fails.
MoveState find_spawn_point(const CollisionWorld& world, float x0, float z0);

void add_piece_colliders(CollisionWorld& world, std::uint32_t id, std::vector<Aabb> boxes,
                         std::vector<WalkSurface> surfaces);
void remove_piece_colliders(CollisionWorld& world, std::uint32_t id);

}  // namespace ilvo

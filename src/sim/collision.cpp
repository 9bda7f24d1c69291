/*
 * Indexes the scene's colliders on a 200 by 200 grid and answers the movement step's queries
 * against it. Static boxes and mounds go once into flat per-cell lists, shared through a pointer
 * to const. Building pieces live in two hash maps, id to colliders and cell to ids, which
 * add_piece_colliders and remove_piece_colliders change together. A query turns a point or the
 * body's square into clamped cells and tests only the items listed there.
 */
#include "sim/collision.h"

#include "common/numeric.h"
#include "scene/mound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace ilvo {
namespace {

// The body's half width: a 0.6 m square on X and Z.
constexpr float BODY_HALF = 0.3f;
constexpr float SURFACE_REACH = 0.7f;  // surfaces higher above the feet are out of reach
// Ring 0 is the wished spot. Rings 1 to 39 hold eight candidates each, 0.75 m further out per
// ring, so the farthest lie 29.25 m away.
constexpr int SPAWN_RINGS = 40;

// The inclusive cell rectangle a world rectangle overlaps after clamping.
struct CellRange {
    std::int32_t column_low = 0;
    // High below low makes the default range empty, so for_each_cell visits nothing.
    std::int32_t column_high = -1;
    std::int32_t row_low = 0;
    std::int32_t row_high = -1;
};

std::int32_t cell_coordinate(float c, std::uint32_t cells) {
    // Shifts -800..800 m to 0..1600 and divides by the 8 m cell: x = -800 gives cell 0, and x =
    // 3.9 gives floor(100.49) = 100. Points outside fall into the border cells.
    const std::int32_t cell = saturating_cast<std::int32_t>(std::floor((c + 800.0f) * 0.125f));
    return std::clamp(cell, 0, static_cast<std::int32_t>(cells) - 1);
}

CellRange cell_range(std::uint32_t cells_x, std::uint32_t cells_z, float min_x, float min_z, float max_x, float max_z) {
    // Clamping could fold an inverted rectangle beyond an edge onto the border
    // cells, so inversion is refused before it.
    if (min_x > max_x || min_z > max_z) return CellRange{};
    return CellRange{cell_coordinate(min_x, cells_x), cell_coordinate(max_x, cells_x), cell_coordinate(min_z, cells_z),
                     cell_coordinate(max_z, cells_z)};
}

std::uint64_t cell_index(std::int32_t row, std::int32_t column, std::uint32_t cells_x) {
    return static_cast<std::uint64_t>(row) * cells_x + static_cast<std::uint64_t>(column);
}

template <class Visit>
void for_each_cell(const CellRange& range, std::uint32_t cells_x, Visit&& visit) {
    // Rows then columns, ascending. A visitor returning true ends the whole walk, which
    // body_blocked uses to stop at its first hit.
    for (std::int32_t row = range.row_low; row <= range.row_high; ++row) {
        for (std::int32_t column = range.column_low; column <= range.column_high; ++column) {
            if (visit(cell_index(row, column, cells_x))) return;
        }
    }
}

// Flat per-cell lists from the XZ rectangle of each item: counted first, then filled.
template <class Item, class Rect>
CellLists build_cell_lists(const std::vector<Item>& items, Rect&& rect_of) {
    const std::size_t cell_count = static_cast<std::size_t>(COLLISION_CELLS) * COLLISION_CELLS;
    CellLists lists;
    lists.start.assign(cell_count + 1, 0);
    std::vector<CellRange> ranges;
    ranges.reserve(items.size());
    for (const Item& item : items) {
        const std::array<float, 4> r = rect_of(item);
        ranges.push_back(cell_range(COLLISION_CELLS, COLLISION_CELLS, r[0], r[1], r[2], r[3]));
        for_each_cell(ranges.back(), COLLISION_CELLS, [&](std::uint64_t cell) {
            // Counted at cell + 1 so that the prefix sum below makes start[c] the first slot of
            // cell c. Example: counts 2, 0, 1 give start 0, 2, 2, 3.
            ++lists.start[cell + 1];
            return false;
        });
    }
    for (std::size_t c = 0; c < cell_count; ++c) lists.start[c + 1] += lists.start[c];
    lists.items.resize(lists.start[cell_count]);
    std::vector<std::uint32_t> fill(lists.start.begin(), lists.start.end() - 1);
    // Items are placed in index order through one write cursor per cell, so each cell's list
    // ascends.
    for (std::uint32_t i = 0; i < ranges.size(); ++i) {
        for_each_cell(ranges[i], COLLISION_CELLS, [&](std::uint64_t cell) {
            lists.items[fill[cell]++] = i;
            return false;
        });
    }
    return lists;
}

bool box_blocks(const Aabb& box, float x, float z, float bottom, float top) {
    // Example: a body at x = 0 beside a box whose min.x is 0.3 is not blocked, while feet exactly
    // at a box's top are.
    return box.max.y >= bottom && box.min.y <= top && box.min.x < x + BODY_HALF && box.max.x > x - BODY_HALF &&
           box.min.z < z + BODY_HALF && box.max.z > z - BODY_HALF;
}

// The larger of the two, where a NaN candidate changes nothing.
float larger_ignoring_nan(float current, float candidate) { return candidate > current ? candidate : current; }

std::uint64_t point_cell(const CollisionWorld& world, float x, float z) {
    return cell_index(cell_coordinate(z, world.cells_z()), cell_coordinate(x, world.cells_x()), world.cells_x());
}

bool inside(float x, float z, float min_x, float min_z, float max_x, float max_z) {
    return min_x <= x && x <= max_x && min_z <= z && z <= max_z;
}

// Height of a surface at (x, z), or NaN when the point is off its rectangle.
float surface_height(const WalkSurface& surface, float x, float z) {
    // NaN marks a miss because both later comparisons, in larger_ignoring_nan and against the
    // reach limit, are false for it.
    constexpr float off = std::numeric_limits<float>::quiet_NaN();
    if (const auto* flat = std::get_if<FlatSurface>(&surface)) {
        if (!inside(x, z, flat->min_x, flat->min_z, flat->max_x, flat->max_z)) return off;
        return flat->height;
    }
    const auto& ramp = std::get<RampSurface>(surface);
    if (!inside(x, z, ramp.min_x, ramp.min_z, ramp.max_x, ramp.max_z)) return off;
    float t = 0.0f;
    // t runs from 0 at the low edge to 1 at the high edge in the rise direction. Direction 1 rises
    // towards -X, so it measures from max_x. Any value other than 0 to 2 is treated as 3.
    switch (ramp.direction) {
        case 0: t = (z - ramp.min_z) / (ramp.max_z - ramp.min_z); break;
        case 1: t = (ramp.max_x - x) / (ramp.max_x - ramp.min_x); break;
        case 2: t = (ramp.max_z - z) / (ramp.max_z - ramp.min_z); break;
        default: t = (x - ramp.min_x) / (ramp.max_x - ramp.min_x); break;
    }
    // fmax returns the other argument for NaN, so a ramp with zero depth, whose t is 0/0, stands
    // at its start height. Example: start 0 m, end 1 m and t = 0.25 give 0.25 m.
    t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    return (ramp.end_height - ramp.start_height) * t + ramp.start_height;
}

void widen(float& min_x, float& min_z, float& max_x, float& max_z, float lo_x, float lo_z, float hi_x, float hi_z) {
    min_x = std::fmin(min_x, lo_x);
    min_z = std::fmin(min_z, lo_z);
    max_x = std::fmax(max_x, hi_x);
    max_z = std::fmax(max_z, hi_z);
}

}  // namespace

std::vector<std::uint64_t> cells_in_rect(std::uint32_t cells_x, std::uint32_t cells_z, float min_x, float min_z,
                                         float max_x, float max_z) {
    std::vector<std::uint64_t> cells;
    for_each_cell(cell_range(cells_x, cells_z, min_x, min_z, max_x, max_z), cells_x, [&](std::uint64_t cell) {
        cells.push_back(cell);
        return false;
    });
    return cells;
}

CollisionWorld::CollisionWorld(std::shared_ptr<const StaticColliders> statics) : statics_(std::move(statics)) {}

CollisionWorld build_collision_world(const SceneLayout& scene) {
    auto statics = std::make_shared<StaticColliders>();
    statics->boxes = scene.colliders;
    statics->mounds = scene.mounds;
    // Boxes are indexed by their XZ extent, mounds by the square around their circle.
    statics->box_cells = build_cell_lists(statics->boxes, [](const Aabb& box) {
        return std::array<float, 4>{box.min.x, box.min.z, box.max.x, box.max.z};
    });
    statics->mound_cells = build_cell_lists(statics->mounds, [](const Mound& m) {
        return std::array<float, 4>{m.x - m.radius, m.z - m.radius, m.x + m.radius, m.z + m.radius};
    });
    return CollisionWorld(std::move(statics));
}

bool body_blocked(const CollisionWorld& world, float x, float z, float bottom, float top) {
    const StaticColliders& statics = world.statics();
    const CellRange range =
        cell_range(world.cells_x(), world.cells_z(), x - BODY_HALF, z - BODY_HALF, x + BODY_HALF, z + BODY_HALF);
    bool blocked = false;
    // Each cell of the body's square is checked against static boxes first, then pieces. `return
    // blocked = true` both records the hit and stops the walk. A piece listed in several cells may
    // be tested more than once, with the same answer.
    for_each_cell(range, world.cells_x(), [&](std::uint64_t cell) {
        for (const std::uint32_t i : statics.box_cells.at(cell)) {
            if (box_blocks(statics.boxes[i], x, z, bottom, top)) return blocked = true;
        }
        const auto listed = world.piece_cells().find(cell);
        if (listed == world.piece_cells().end()) return false;
        for (const std::uint32_t id : listed->second) {
            for (const Aabb& box : world.pieces().at(id).boxes) {
                if (box_blocks(box, x, z, bottom, top)) return blocked = true;
            }
        }
        return false;
    });
    return blocked;
}

float static_ground_height(const CollisionWorld& world, float x, float z) {
    const StaticColliders& statics = world.statics();
    float g = 0.0f;
    // Only the point's cell is searched: a mound whose circle contains the point has a square that
    // overlaps that cell.
    for (const std::uint32_t i : statics.mound_cells.at(point_cell(world, x, z))) {
        const Mound& mound = statics.mounds[i];
        const float dx = x - mound.x;
        const float dz = z - mound.z;
        // Strictly inside: a point on the rim is left to the other mounds or to 0.
        if (dx * dx + dz * dz < mound.radius * mound.radius) g = larger_ignoring_nan(g, mound_height(mound, x, z));
    }
    return g;
}

float ground_height(const CollisionWorld& world, float x, float z, float feet) {
    float g = static_ground_height(world, x, z);
    // Surfaces higher than this are ignored, so a body under a floor keeps the ground below.
    // Example: feet at 1.0 m count a surface at 1.5 m but not one at 1.8 m.
    const float limit = feet + SURFACE_REACH;
    const auto listed = world.piece_cells().find(point_cell(world, x, z));
    if (listed == world.piece_cells().end()) return g;
    for (const std::uint32_t id : listed->second) {
        for (const WalkSurface& surface : world.pieces().at(id).surfaces) {
            const float h = surface_height(surface, x, z);
            if (h <= limit) g = larger_ignoring_nan(g, h);
        }
    }
    return g;
}

MoveState find_spawn_point(const CollisionWorld& world, float x0, float z0) {
    // k * pi/4 with pi/4 rounded to single precision, the product in single precision.
    constexpr float QUARTER_PI = 0.7853982f;
    for (int i = 0; i < SPAWN_RINGS; ++i) {
        // The radius grows 0.75 m per ring and the start angle shifts 0.37 rad per ring.
        const float r = static_cast<float>(i) * 0.75f;
        const float a = static_cast<float>(i) * 0.37f;
        const int candidates = i == 0 ? 1 : 8;
        for (int k = 0; k < candidates; ++k) {
            const float angle = a + static_cast<float>(k) * QUARTER_PI;
            const float x = std::cos(angle) * r + x0;
            const float z = std::sin(angle) * r + z0;
            const float g = ground_height(world, x, z, 0.0f);
            // The candidate must lie inside the world limits and leave the body free from
            // STEP_OVER above the ground to HEAD_ROOM above the eye. Feet at 0 count piece
            // surfaces only up to 0.7 m high.
            if (std::fabs(z) < WORLD_LIMIT && std::fabs(x) < WORLD_LIMIT &&
                !body_blocked(world, x, z, g + STEP_OVER, (g + EYE_HEIGHT) + HEAD_ROOM)) {
                return MoveState{x, g + EYE_HEIGHT, z, g};
            }
        }
    }
    // Every candidate failed: the wished spot at eye height above 0, unchecked.
    return MoveState{x0, EYE_HEIGHT, z0, 0.0f};
}

void add_piece_colliders(CollisionWorld& world, std::uint32_t id, std::vector<Aabb> boxes,
                         std::vector<WalkSurface> surfaces) {
    // Removing first makes a repeated id a replacement. Without it the id would be listed twice in
    // its cells, and emplace would keep the old colliders.
    remove_piece_colliders(world, id);
    // Bounds start inverted. A piece with no boxes and no surfaces keeps max_x below min_x and is
    // stored with no cells.
    constexpr float big = std::numeric_limits<float>::max();
    float min_x = big;
    float min_z = big;
    float max_x = -big;
    float max_z = -big;
    for (const Aabb& box : boxes) widen(min_x, min_z, max_x, max_z, box.min.x, box.min.z, box.max.x, box.max.z);
    for (const WalkSurface& surface : surfaces) {
        std::visit([&](const auto& s) { widen(min_x, min_z, max_x, max_z, s.min_x, s.min_z, s.max_x, s.max_z); },
                   surface);
    }
    std::vector<std::uint64_t> cells;
    if (max_x >= min_x) cells = cells_in_rect(world.cells_x(), world.cells_z(), min_x, min_z, max_x, max_z);
    for (const std::uint64_t cell : cells) world.piece_cells_[cell].push_back(id);
    // The cells are stored with the piece so that removal visits exactly those lists.
    world.pieces_.emplace(id, PieceColliders{std::move(boxes), std::move(surfaces), std::move(cells)});
}

void remove_piece_colliders(CollisionWorld& world, std::uint32_t id) {
    const auto found = world.pieces_.find(id);
    if (found == world.pieces_.end()) return;
    // Moved out before erasing, since erase destroys the map's copy.
    const PieceColliders piece = std::move(found->second);
    world.pieces_.erase(found);
    for (const std::uint64_t cell : piece.cells) {
        const auto listed = world.piece_cells_.find(cell);
        if (listed == world.piece_cells_.end()) continue;
        std::erase(listed->second, id);
        // Emptied lists are erased, so a cell without pieces again has no entry, which the
        // queries' find relies on.
        if (listed->second.empty()) world.piece_cells_.erase(listed);
    }
}

}  // namespace ilvo

/*
 * Turns a piece's plot slot into world geometry, and a plot point back into a slot. Every world
 * position starts from the same origin: the plot corner plus (ax, az) in metres, at level times
 * LEVEL_HEIGHT. piece_bounds builds its boxes through piece_part_footprints, and
 * piece_preview_bounds unites those boxes except for floors and stairs. plot_cell snaps a
 * plot-local point to a cell centre, or for wall kinds to the nearest cell edge with the rotation
 * that edge demands.
 */
#include "construction/piece_geometry.h"

#include "common/numeric.h"
#include "construction/placement.h"
#include "scene/piece_shapes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace ilvo {
namespace {

// floor(39.999 * 0.5) is 19, the last of the 20 cells, whereas 40 would give cell 20.
constexpr float CELL_CLAMP = 39.999f;  // keeps a point of the far border in the last cell
constexpr float FLOOR_WALK_HEIGHT = 0.2f;

// Orders floats by IEEE total order: -NaN < -inf < ... < -0 < +0 < ... < +inf < +NaN.
std::int32_t total_order_key(float value) {
    const auto bits = std::bit_cast<std::int32_t>(value);
    // For a negative value bits >> 31 is all ones and the mask becomes 0x7FFFFFFF, flipping every
    // bit but the sign so larger magnitudes give lower keys; when the sign bit is clear the mask
    // is zero.
    return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

// Raised to low, then lowered to high; a NaN stays NaN.
float clamp_float(float value, float low, float high) {
    if (value < low) value = low;
    if (value > high) value = high;
    return value;
}

std::uint8_t cell_index(float coordinate) {
    // Cells are 2 m wide, so the index is floor(coordinate / 2); 7.9 gives cell 3.
    return saturating_cast<std::uint8_t>(clamp_float(std::floor(coordinate * 0.5f), 0.0f, 255.0f));
}

struct SlotOrigin {
    float x = 0.0f;
    float z = 0.0f;
    float base = 0.0f;
};

SlotOrigin slot_origin(const PlacedPiece& piece, float corner_x, float corner_z) {
    return SlotOrigin{corner_x + static_cast<float>(piece.ax), corner_z + static_cast<float>(piece.az),
                      static_cast<float>(piece.level) * LEVEL_HEIGHT};
}

}  // namespace

Mat4 piece_matrix(float corner_x, float corner_z, const PlacedPiece& piece) {
    // Each quarter-turn is -π/2 about +Y; π/2 has no exact float, so for odd turns c is only close
    // to zero.
    const float angle = static_cast<float>(piece.rot % 4) * -1.5707964f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const SlotOrigin at = slot_origin(piece, corner_x, corner_z);
    // For rot 1 the first column maps X to +Z and the third maps Z to -X, the same turn as (x, z)
    // -> (-z, x) in piece_part_footprints.
    return Mat4{c, 0.0f, -s, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, s, 0.0f, c, 0.0f, at.x, at.base, at.z, 1.0f};
}

PlotCell plot_cell(PieceKind kind, float local_x, float local_z, std::uint8_t rot) {
    const float x = clamp_float(local_x, 0.0f, CELL_CLAMP);
    const float z = clamp_float(local_z, 0.0f, CELL_CLAMP);
    const std::uint8_t i = cell_index(x);
    const std::uint8_t j = cell_index(z);
    const auto centre_x = static_cast<std::uint8_t>(2 * i + 1);
    const auto centre_z = static_cast<std::uint8_t>(2 * j + 1);
    if (!is_wall_kind(kind)) {
        return PlotCell{centre_x, centre_z, static_cast<std::uint8_t>(rot % 4)};
    }
    // fx and fz are offsets inside the cell, 0 to 2; the distances are to the edges at ax = 2i, ax
    // = 2i + 2, az = 2j and az = 2j + 2, in that order.
    const float fx = x - static_cast<float>(2 * i);
    const float fz = z - static_cast<float>(2 * j);
    const std::array<float, 4> distances{fx, 2.0f - fx, fz, 2.0f - fz};
    std::size_t nearest = 0;
    // The strict comparison lets the earlier edge win a tie. Example: x 5.3, z 7.9 gives i 2, j 3
    // and distances {1.3, 0.7, 1.9, 0.1}, so edge 3 and the slot (5, 8) with rot 0.
    for (std::size_t edge = 1; edge < distances.size(); ++edge) {
        if (total_order_key(distances[edge]) < total_order_key(distances[nearest])) nearest = edge;
    }
    switch (nearest) {
        // Constant-ax edges take rot 1 and constant-az edges rot 0, the only pairings
        // position_fits accepts for walls.
        case 0: return PlotCell{static_cast<std::uint8_t>(2 * i), centre_z, 1};
        case 1: return PlotCell{static_cast<std::uint8_t>(2 * i + 2), centre_z, 1};
        case 2: return PlotCell{centre_x, static_cast<std::uint8_t>(2 * j), 0};
        default: return PlotCell{centre_x, static_cast<std::uint8_t>(2 * j + 2), 0};
    }
}

std::vector<Aabb> piece_part_footprints(std::span<const Aabb> local_boxes, const PlacedPiece& piece, float slot_x,
                                        float base_y, float slot_z) {
    std::vector<Aabb> world;
    world.reserve(local_boxes.size());
    for (const Aabb& local : local_boxes) {
        const Vec3& lo = local.min;
        const Vec3& hi = local.max;
        // The XZ rectangle after the turn: (x, z) -> (-z, x), rot times.
        std::array<float, 4> turned{};  // min x, max x, min z, max z
        // Each case is the previous one turned once more; negating swaps which bound is the
        // minimum, so case 1 takes its min x from -hi.z.
        switch (piece.rot % 4) {
            case 0: turned = {lo.x, hi.x, lo.z, hi.z}; break;
            case 1: turned = {-hi.z, -lo.z, lo.x, hi.x}; break;
            case 2: turned = {-hi.x, -lo.x, -hi.z, -lo.z}; break;
            default: turned = {lo.z, hi.z, -hi.x, -lo.x}; break;
        }
        world.push_back(Aabb{{slot_x + turned[0], base_y + lo.y, slot_z + turned[2]},
                             {slot_x + turned[1], base_y + hi.y, slot_z + turned[3]}});
    }
    return world;
}

PieceBounds piece_bounds(const PieceDef& def, const PlacedPiece& piece, float corner_x, float corner_z) {
    const SlotOrigin at = slot_origin(piece, corner_x, corner_z);
    PieceBounds bounds;
    bounds.boxes = piece_part_footprints(piece_collider_boxes(def.kind), piece, at.x, at.base, at.z);
    const float min_x = at.x - 1.0f;
    const float min_z = at.z - 1.0f;
    const float max_x = at.x + 1.0f;
    const float max_z = at.z + 1.0f;
    if (def.kind == PieceKind::floor) {
        bounds.surfaces.emplace_back(FlatSurface{at.base + FLOOR_WALK_HEIGHT, min_x, min_z, max_x, max_z});
    } else if (def.kind == PieceKind::stairs) {
        // The ramp climbs a full level to the next level's walking height; at level 2 it runs from
        // 6 to 9.2.
        const float top = (at.base + LEVEL_HEIGHT) + FLOOR_WALK_HEIGHT;
        bounds.surfaces.emplace_back(
            RampSurface{static_cast<std::uint8_t>(piece.rot % 4), at.base, top, min_x, min_z, max_x, max_z});
    }
    return bounds;
}

Aabb piece_preview_bounds(const PieceDef& def, const PlacedPiece& piece, float corner_x, float corner_z) {
    const SlotOrigin at = slot_origin(piece, corner_x, corner_z);
    if (def.kind == PieceKind::floor) {
        // Floors get a thin slab from just under the base to above the 0.2 walking height,
        // whatever their collider boxes.
        return Aabb{{at.x - 1.0f, at.base - 0.05f, at.z - 1.0f}, {at.x + 1.0f, at.base + 0.25f, at.z + 1.0f}};
    }
    if (def.kind == PieceKind::stairs) {
        return Aabb{{at.x - 1.0f, at.base, at.z - 1.0f}, {at.x + 1.0f, at.base + 3.2f, at.z + 1.0f}};
    }
    constexpr float big = std::numeric_limits<float>::max();
    // Starts inverted so the first box replaces it; with no boxes the result stays inverted, min
    // above max.
    Aabb united{{big, big, big}, {-big, -big, -big}};
    for (const Aabb& box : piece_bounds(def, piece, corner_x, corner_z).boxes) {
        united.min = Vec3{std::min(united.min.x, box.min.x), std::min(united.min.y, box.min.y),
                          std::min(united.min.z, box.min.z)};
        united.max = Vec3{std::max(united.max.x, box.max.x), std::max(united.max.y, box.max.y),
                          std::max(united.max.z, box.max.z)};
    }
    return united;
}

}  // namespace ilvo

#pragma once
// A piece's slot on a plot turned into world geometry: the matrix the client
// draws it with, the boxes and walk surfaces the collision world holds for it
// on both sides, and the one box the crosshair and the build preview test.
// And back: the slot a piece of a kind would take at a point of the plot.

#include "construction/placed_piece.h"
#include "scene/geometry.h"
#include "sim/collision.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ilvo {

// Slot of a piece at a point of the plot; the caller chooses the level.
struct PlotCell {
    std::uint8_t ax = 0;
    std::uint8_t az = 0;
    std::uint8_t rot = 0;

    bool operator==(const PlotCell&) const = default;
};

struct PieceBounds {
    std::vector<Aabb> boxes;
    std::vector<WalkSurface> surfaces;
};

// Column-major model matrix: rot quarter-turns about +Y, then moved to the
// slot at corner + (ax, level * 3, az).
Mat4 piece_matrix(float corner_x, float corner_z, const PlacedPiece& piece);

// The cell centre for most kinds; for the wall kinds the nearest edge of the
// cell, whose rotation replaces the chosen one.
PlotCell plot_cell(PieceKind kind, float local_x, float local_z, std::uint8_t rot);

// World boxes and walk surfaces in the form add_piece_colliders takes them.
PieceBounds piece_bounds(const PieceDef& def, const PlacedPiece& piece, float corner_x, float corner_z);

// Local boxes turned by the piece's rot and moved to (slot_x, base_y, slot_z).
// Quarter-turns only swap and negate, so the world boxes carry no rounding.
std::vector<Aabb> piece_part_footprints(std::span<const Aabb> local_boxes, const PlacedPiece& piece, float slot_x,
                                        float base_y, float slot_z);

// One box enclosing the piece, for targeting and the build preview.
Aabb piece_preview_bounds(const PieceDef& def, const PlacedPiece& piece, float corner_x, float corner_z);

}  // namespace ilvo

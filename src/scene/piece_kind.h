#pragma once
// The codes of a building piece's shape and material, as the piece catalogue
// reads them and as scene meshes, colliders and messages key them.

#include <cstdint>

namespace ilvo {

enum class PieceKind : std::uint8_t {
    floor = 0,
    wall = 1,
    wall_door = 2,
    wall_window = 3,
    stairs = 4,
    chest = 5,
    kiln = 6,
};

enum class PieceMaterial : std::uint8_t {
    stone = 0,
    brick = 1,
    wood = 2,
    fired_brick = 3,
};

constexpr int PIECE_KIND_COUNT = 7;

// Walls of every kind stand on the edges between cells; the other kinds on
// cell centres.
constexpr bool is_wall_kind(PieceKind kind) {
    return kind == PieceKind::wall || kind == PieceKind::wall_door || kind == PieceKind::wall_window;
}
constexpr int PIECE_MATERIAL_COUNT = 4;

}  // namespace ilvo

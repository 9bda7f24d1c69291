#pragma once
// A piece catalogue with one type per kind, the type index equal to the kind
// code, and a short way to write placed pieces.

#include "construction/piece_catalog.h"
#include "construction/placed_piece.h"

#include <cstdint>
#include <vector>

namespace ilvo::test {

constexpr std::uint16_t FLOOR = 0;
constexpr std::uint16_t WALL = 1;
constexpr std::uint16_t WALL_DOOR = 2;
constexpr std::uint16_t WALL_WINDOW = 3;
constexpr std::uint16_t STAIRS = 4;
constexpr std::uint16_t CHEST = 5;
constexpr std::uint16_t KILN = 6;
constexpr std::uint16_t UNKNOWN_TYPE = 7;

inline PieceTable one_type_per_kind() {
    const char* ids[] = {"piso", "parede", "porta", "janela", "escada", "bau", "forno"};
    PieceTable table;
    for (std::uint16_t type = 0; type <= KILN; ++type) {
        table.pieces.push_back(
            PieceDef{ids[type], ids[type], static_cast<PieceKind>(type), PieceMaterial::stone, 100.0f, 0, {}});
        table.by_id.emplace(ids[type], type);
    }
    return table;
}

inline PlacedPiece piece(std::uint32_t id, std::uint16_t type, std::uint8_t ax, std::uint8_t az, std::uint8_t level,
                         std::uint8_t rot = 0) {
    return PlacedPiece{id, 100.0f, type, ax, az, level, rot, 50};
}

// A wall on an edge along Z (rot 1) or along X (rot 0), rotation from parity.
inline PlacedPiece wall(std::uint32_t id, std::uint8_t ax, std::uint8_t az, std::uint8_t level,
                        std::uint16_t type = WALL) {
    return piece(id, type, ax, az, level, ax % 2 == 0 ? 1 : 0);
}

// A floor of the catalogue above (100 hit points, quality 50: its maximum is 100).
inline PlacedPiece at_hp(std::uint32_t id, float hp) { return PlacedPiece{id, hp, FLOOR, 1, 1, 0, 0, 50}; }

using Pieces = std::vector<PlacedPiece>;

}  // namespace ilvo::test

#pragma once
// The building-piece catalogue, read once from "pieces.toml". Everywhere else a
// piece type is its 16-bit index in `pieces`; the database names it by text id.

#include "items/item_stack.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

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

enum class PieceMaterial : std::uint8_t { stone = 0, brick = 1, wood = 2, fired_brick = 3 };

struct PieceDef {
    std::string id;
    std::string name;
    PieceKind kind = PieceKind::floor;
    PieceMaterial material = PieceMaterial::stone;
    float hp = 0.0f;                // before the quality factor of the placed piece
    std::uint8_t storage = 0;       // chest slots; a kiln has max(storage, 1) per store
    std::vector<ItemCount> cost;    // ascending byte order of the item ids

    bool operator==(const PieceDef&) const = default;
};

struct PieceTable {
    std::vector<PieceDef> pieces;                        // position = piece type
    std::unordered_map<std::string, std::uint16_t> by_id;  // a repeated id maps to its last entry

    bool operator==(const PieceTable&) const = default;
};

}  // namespace ilvo

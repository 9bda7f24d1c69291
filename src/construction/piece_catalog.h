#pragma once
// The building-piece catalogue, read once from "pieces.toml". Everywhere else a
// piece type is its 16-bit index in `pieces`; the database names it by text id.

#include "construction/piece_kind.h"
#include "items/item_stack.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace ilvo {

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

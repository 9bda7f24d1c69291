#pragma once
// The building-piece catalogue, read once from "pieces.toml". Everywhere else a
// piece type is its 16-bit index in `pieces`; the database names it by text id.

#include "common/result.h"
#include "items/catalog_file.h"
#include "items/item_catalog.h"
#include "items/item_stack.h"
#include "scene/piece_kind.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ilvo {

struct PieceDef {
    std::string id;
    std::string name;
    PieceKind kind = PieceKind::floor;
    PieceMaterial material = PieceMaterial::stone;
    float hp = 0.0f;              // before the quality factor of the placed piece
    std::uint8_t storage = 0;     // chest slots; a kiln has max(storage, 1) per store
    std::vector<ItemCount> cost;  // ascending byte order of the item ids

    bool operator==(const PieceDef&) const = default;
};

struct PieceTable {
    std::vector<PieceDef> pieces;                          // position = piece type
    std::unordered_map<std::string, std::uint16_t> by_id;  // a repeated id maps to its last entry

    bool operator==(const PieceTable&) const = default;
};

// The keywords of "pieces.toml", indexed by code.
constexpr std::array<std::string_view, 7> PIECE_KIND_KEYWORDS = {"floor",  "wall",  "wall_door", "wall_window",
                                                                 "stairs", "chest", "kiln"};
constexpr std::array<std::string_view, 4> PIECE_MATERIAL_KEYWORDS = {"stone", "brick", "wood", "fired_brick"};

// The piece types a 16-bit count can announce.
constexpr std::size_t MAX_PIECE_TYPES = 65535;

// One entry of "pieces.toml" as written.
struct RawPiece {
    std::string id;
    std::string name;
    std::string shape;
    std::string material;
    float hp = 0.0f;
    std::uint8_t storage = 0;
    CountTable cost;
};

// Keywords match byte for byte.
std::optional<PieceKind> piece_kind_from_keyword(std::string_view keyword);
std::optional<PieceMaterial> piece_material_from_keyword(std::string_view keyword);

Result<CatalogFile<RawPiece>> parse_piece_file(std::string_view text);

// Reads "pieces.toml" at `path`, resolving costs against the item catalogue;
// every error text begins with the path.
Result<PieceTable> build_piece_catalog(std::string_view path, const ItemTable& items);

}  // namespace ilvo

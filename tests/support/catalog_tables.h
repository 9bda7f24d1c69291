#pragma once
// Piece and recipe tables from a list of definitions, the index of each its
// position; a repeated id maps to its last entry.

#include "construction/piece_catalog.h"
#include "crafting/recipe_catalog.h"

#include <cstdint>
#include <vector>

namespace ilvo::test {

inline PieceTable pieces_of(std::vector<PieceDef> defs) {
    PieceTable table;
    for (std::size_t i = 0; i < defs.size(); ++i)
        table.by_id.insert_or_assign(defs[i].id, static_cast<std::uint16_t>(i));
    table.pieces = std::move(defs);
    return table;
}

inline RecipeTable recipes_of(std::vector<RecipeDef> defs) {
    RecipeTable table;
    for (std::size_t i = 0; i < defs.size(); ++i)
        table.by_id.insert_or_assign(defs[i].id, static_cast<std::uint16_t>(i));
    table.recipes = std::move(defs);
    return table;
}

}  // namespace ilvo::test

/*
 * Works out what repairing a placed piece costs and charges it to an inventory. repair_piece looks
 * up the piece's definition and finds the share of its maximum hit points that is lost. It scales
 * the definition's building cost by that share through repair_cost, and only then tries to take
 * the materials.
 */
#include "construction/repair.h"

#include "common/numeric.h"
#include "items/inventory.h"
#include "items/material_lines.h"

#include <fmt/format.h>

#include <cmath>

namespace ilvo {

std::vector<ItemCount> repair_cost(const std::vector<ItemCount>& cost, float missing) {
    std::vector<ItemCount> result;
    for (const ItemCount& entry : cost) {
        // Any loss rounds up to at least one of each item: 10 planks at missing 0.3 give 10 × 0.5
        // × 0.3 = 1.5, which becomes 2, and at missing 0.05 they give 0.25, which becomes 1.
        const float share = static_cast<float>(entry.count) * REPAIR_SHARE * missing;
        const std::uint32_t count = saturating_cast<std::uint32_t>(std::ceil(share));
        if (count > 0) result.push_back(ItemCount{entry.item, count});
    }
    return result;
}

Result<RepairedPiece> repair_piece(const PieceTable& pieces, const ItemTable& items, const PlacedPiece& piece,
                                   const ItemSlots& inventory) {
    // The type index is checked before it indexes the table, so an unknown piece becomes an error
    // rather than a read past the end.
    if (piece.type >= pieces.pieces.size()) return Error{"Peça desconhecida"};
    const PieceDef& def = pieces.pieces[piece.type];
    const float max = piece_max_hp(def, piece);
    // A piece at 30 of 100 hit points gives missing = 1 − 0.3 = 0.7.
    const float missing = 1.0f - piece.hp / max;
    if (missing < REPAIR_THRESHOLD) return Error{fmt::format("{} está em bom estado", def.name)};

    const std::vector<ItemCount> cost = repair_cost(def.cost, missing);
    // The given inventory is never changed; the new slots travel back in the result, so a caller
    // replaces its inventory only when the repair succeeds.
    std::optional<TakeResult> taken = inventory_take_materials(inventory, cost);
    if (!taken) {
        // The error lists what is short against the whole repair cost.
        const std::vector<std::string> lines = missing_material_lines(cost, inventory, items);
        return Error{fmt::format("Para reparar faltam: {}", join_lines(lines))};
    }
    PlacedPiece repaired = piece;
    repaired.hp = max;
    return RepairedPiece{std::move(taken->slots), repaired, fmt::format("{} reparada", def.name)};
}

}  // namespace ilvo

/*
 * Decides a dismantle on copies. The support check and a valid type come first, then a non-empty
 * store refuses, and only after that is the refund computed from cost and condition and added to a
 * copy of the inventory. The caller gets the new inventory and a notice, and on any error nothing
 * has been changed.
 */
#include "construction/dismantle.h"

#include "common/numeric.h"
#include "construction/placement.h"
#include "items/inventory.h"
#include "items/material_lines.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ilvo {
float piece_condition(const PieceDef& def, const PlacedPiece& piece) {
    // The share is clamped, so a piece whose hp is above its current maximum still counts as being
    // in full condition.
    const float share = piece.hp / piece_max_hp(def, piece);
    return std::min(std::max(share, 0.0f), 1.0f);
}

std::vector<ItemStack> dismantle_refund(const std::vector<ItemCount>& cost, float condition, std::uint8_t quality) {
    std::vector<ItemStack> refund;
    for (const ItemCount& entry : cost) {
        const float share = static_cast<float>(entry.count) * REFUND_SHARE * condition;
        // The count is floored and then saturated. For example, a cost of 5 at condition 0.9 gives
        // 5 × 0.5 × 0.9 = 2.25, so 2 items, and a cost of 1 at full condition gives 0.5, so
        // nothing.
        const std::uint32_t count = saturating_cast<std::uint32_t>(std::floor(share));
        if (count > 0) refund.push_back(ItemStack{entry.item, count, 0, quality});
    }
    return refund;
}

Result<DismantledPiece> dismantle_piece(const PieceTable& pieces, const ItemTable& items,
                                        std::span<const PlacedPiece> owner_pieces, const PlacedPiece& piece,
                                        bool store_not_empty, const ItemSlots& inventory) {
    // Support is checked first, so a piece carrying others is refused even when its store or the
    // inventory would also refuse.
    if (Status rests = check_nothing_rests_on(pieces, owner_pieces, piece.id); !rests) {
        return std::move(rests).take_error();
    }
    if (piece.type >= pieces.pieces.size()) return Error{"Peça desconhecida"};
    const PieceDef& def = pieces.pieces[piece.type];
    // Any piece that is not a chest and has a non-empty store gets the kiln message.
    if (store_not_empty) {
        if (def.kind == PieceKind::chest) return Error{"Esvazie o baú antes de desmontá-lo"};
        return Error{"Esvazie o forno (e espere a fornada) antes de desmontá-lo"};
    }

    const std::vector<ItemStack> refund = dismantle_refund(def.cost, piece_condition(def, piece), piece.quality);
    // No result means the whole refund did not fit, and the dismantle then fails rather than
    // giving part of the refund.
    std::optional<ItemSlots> received = inventory_add_all(inventory, items, refund);
    if (!received) return Error{"Inventário cheio: abra espaço para receber os materiais"};
    std::string notice = refund.empty()
                             ? fmt::format("Desmontado: {} (nada aproveitável)", def.name)
                             : fmt::format("Desmontado: {} · +{}", def.name, join_lines(refund_lines(refund, items)));
    return DismantledPiece{std::move(*received), std::move(notice)};
}

}  // namespace ilvo

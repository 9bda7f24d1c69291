#include "construction/dismantle.h"

#include "common/numeric.h"
#include "construction/placement.h"
#include "construction/plot_pieces.h"
#include "db/pieces.h"
#include "game/world.h"
#include "items/inventory.h"
#include "items/material_lines.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ilvo {
namespace {

bool any_occupied(const ItemSlots& slots) {
    return std::any_of(slots.begin(), slots.end(),
                       [](const std::optional<ItemStack>& slot) { return slot.has_value(); });
}

void remove_from_memory(World& world, std::int64_t account, std::uint32_t piece_id, CollisionWorld& collision) {
    std::vector<PlacedPiece>& pieces = world.construction.pieces_by_owner.at(account);
    const auto removed =
        std::find_if(pieces.begin(), pieces.end(), [&](const PlacedPiece& piece) { return piece.id == piece_id; });
    if (removed != pieces.end()) pieces.erase(removed);
    world.construction.chests.erase(piece_id);
    world.production.machines.erase(piece_id);
    remove_piece_colliders(collision, piece_id);
}

}  // namespace

float piece_condition(const PieceDef& def, const PlacedPiece& piece) {
    const float share = piece.hp / piece_max_hp(def, piece);
    return std::min(std::max(share, 0.0f), 1.0f);
}

std::vector<ItemStack> dismantle_refund(const std::vector<ItemCount>& cost, float condition, std::uint8_t quality) {
    std::vector<ItemStack> refund;
    for (const ItemCount& entry : cost) {
        const float share = static_cast<float>(entry.count) * REFUND_SHARE * condition;
        const std::uint32_t count = saturating_cast<std::uint32_t>(std::floor(share));
        if (count > 0) refund.push_back(ItemStack{entry.item, count, 0, quality});
    }
    return refund;
}

Result<DismantledPiece> dismantle_piece(const PieceTable& pieces, const ItemTable& items,
                                        std::span<const PlacedPiece> owner_pieces, const PlacedPiece& piece,
                                        bool store_not_empty, const ItemSlots& inventory) {
    if (Status rests = check_nothing_rests_on(pieces, owner_pieces, piece.id); !rests) {
        return std::move(rests).take_error();
    }
    if (piece.type >= pieces.pieces.size()) return Error{"Peça desconhecida"};
    const PieceDef& def = pieces.pieces[piece.type];
    if (store_not_empty) {
        if (def.kind == PieceKind::chest) return Error{"Esvazie o baú antes de desmontá-lo"};
        return Error{"Esvazie o forno (e espere a fornada) antes de desmontá-lo"};
    }

    const std::vector<ItemStack> refund = dismantle_refund(def.cost, piece_condition(def, piece), piece.quality);
    std::optional<ItemSlots> received = inventory_add_all(inventory, items, refund);
    if (!received) return Error{"Inventário cheio: abra espaço para receber os materiais"};
    std::string notice = refund.empty()
                             ? fmt::format("Desmontado: {} (nada aproveitável)", def.name)
                             : fmt::format("Desmontado: {} · +{}", def.name, join_lines(refund_lines(refund, items)));
    return DismantledPiece{std::move(*received), std::move(notice)};
}

bool piece_store_not_empty(const World& world, std::uint32_t piece_id) {
    if (const auto chest = world.construction.chests.find(piece_id); chest != world.construction.chests.end()) {
        if (any_occupied(chest->second)) return true;
    }
    if (const auto kiln = world.production.machines.find(piece_id); kiln != world.production.machines.end()) {
        const MachineState& machine = kiln->second;
        return any_occupied(machine.input) || any_occupied(machine.output) || machine.job.has_value();
    }
    return false;
}

Result<DismantleOutcome> dismantle_request(World& world, std::int64_t account, const ItemSlots& inventory,
                                           CollisionWorld& collision, const Vec3& feet, std::uint32_t piece_id) {
    const Result<OwnPiece> own = find_own_piece(world, account, piece_id);
    if (!own) return Error{own.error()};
    if (!piece_in_reach(own->piece, world.plot_corners[own->plot], feet)) return Error{"Longe demais"};

    Result<DismantledPiece> dismantled =
        dismantle_piece(world.construction.piece_table, world.item_table, plot_pieces_at_slot(world, own->plot),
                        own->piece, piece_store_not_empty(world, piece_id), inventory);
    if (!dismantled) return std::move(dismantled).take_error();

    if (Status deleted = delete_piece(world.db, piece_id); !deleted) {
        return Error{fmt::format("Erro ao salvar: {}", deleted.error())};
    }
    remove_from_memory(world, account, piece_id, collision);
    return DismantleOutcome{std::move(dismantled->inventory), own->plot, std::move(dismantled->notice)};
}

}  // namespace ilvo

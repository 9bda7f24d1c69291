/*
 * Handles taking down one of the player's own pieces. Ownership and reach are checked first.
 * dismantle_piece then decides the refund from the plot's other pieces and whether the piece's
 * store holds anything. The piece row is deleted in the same save as the player's new inventory,
 * and only when that save succeeds does remove_from_memory drop the piece from the owner's list,
 * the chest and machine maps and the collision world.
 */
#include "game/dismantle_request.h"

#include "construction/dismantle.h"
#include "construction/piece_reach.h"
#include "db/pieces.h"
#include "game/player_save.h"
#include "game/plot_pieces.h"
#include "game/world.h"

#include <algorithm>

namespace ilvo {
namespace {

bool any_occupied(const ItemSlots& slots) {
    return std::any_of(slots.begin(), slots.end(),
                       [](const std::optional<ItemStack>& slot) { return slot.has_value(); });
}

void remove_from_memory(World& world, std::int64_t account, std::uint32_t piece_id, CollisionWorld& collision) {
    // at() throws std::out_of_range when the account has no list at all.
    std::vector<PlacedPiece>& pieces = world.construction.pieces_by_owner.at(account);
    const auto removed =
        std::find_if(pieces.begin(), pieces.end(), [&](const PlacedPiece& piece) { return piece.id == piece_id; });
    // A piece id that is not in the list is skipped rather than reported.
    if (removed != pieces.end()) pieces.erase(removed);
    // Erasing a key that is absent does nothing, so every piece kind goes through the same removal
    // whether it had a chest, a machine or neither.
    world.construction.chests.erase(piece_id);
    world.production.machines.erase(piece_id);
    remove_piece_colliders(collision, piece_id);
}

}  // namespace

// A chest counts as holding something when any of its slots has a stack. A kiln counts when its
// input or output has a stack or a job is set. An id found in neither map counts as empty.
bool piece_store_not_empty(const World& world, std::uint32_t piece_id) {
    if (const auto chest = world.construction.chests.find(piece_id); chest != world.construction.chests.end()) {
        // Only an occupied chest returns early; an empty one falls through to the kiln check.
        if (any_occupied(chest->second)) return true;
    }
    if (const auto kiln = world.production.machines.find(piece_id); kiln != world.production.machines.end()) {
        const MachineState& machine = kiln->second;
        return any_occupied(machine.input) || any_occupied(machine.output) || machine.job.has_value();
    }
    return false;
}

Result<DismantleOutcome> dismantle_request(World& world, const Actor& actor, std::uint32_t piece_id,
                                           CollisionWorld& collision) {
    const Result<OwnPiece> own = find_own_piece(world, actor.account, piece_id);
    if (!own) return Error{own.error()};
    if (!piece_in_reach(own->piece, world.plot_corners[own->plot], actor.feet)) return Error{"Longe demais"};

    Result<DismantledPiece> dismantled =
        dismantle_piece(world.construction.piece_table, world.item_table, plot_pieces_at_slot(world, own->plot),
                        own->piece, piece_store_not_empty(world, piece_id), actor.inventory);
    if (!dismantled) return std::move(dismantled).take_error();

    PlayerChange player{std::move(dismantled->inventory), std::nullopt, std::move(dismantled->notice)};
    const Status saved =
        save_with_player(world, actor, player, [&](Database& db) { return delete_piece(db, piece_id); });
    if (!saved) return save_refusal(saved.error());
    // The delete has been committed by now, so memory is brought into line with the database.
    remove_from_memory(world, actor.account, piece_id, collision);
    return DismantleOutcome{std::move(player), own->plot};
}

}  // namespace ilvo

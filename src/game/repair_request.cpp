/*
 * Handles a repair request. The piece must be in the actor's own list and within reach of their
 * feet, measured from the plot's corner. repair_piece computes the repaired piece and the
 * inventory left after the materials are taken. Both are saved together before the in-memory
 * piece's hit points change.
 */
#include "game/repair_request.h"

#include "construction/piece_reach.h"
#include "construction/repair.h"
#include "db/pieces.h"
#include "game/player_save.h"
#include "game/plot_pieces.h"
#include "game/world.h"

#include <span>

namespace ilvo {

Result<RepairOutcome> repair_request(World& world, const Actor& actor, std::uint32_t piece_id) {
    const Result<OwnPiece> own = find_own_piece(world, actor.account, piece_id);
    if (!own) return Error{own.error()};
    if (!piece_in_reach(own->piece, world.plot_corners[own->plot], actor.feet)) return Error{"Longe demais"};
    Result<RepairedPiece> repaired =
        repair_piece(world.construction.piece_table, world.item_table, own->piece, actor.inventory);
    if (!repaired) return std::move(repaired).take_error();

    PlayerChange player{std::move(repaired->inventory), std::nullopt, std::move(repaired->notice)};
    const PieceHp row{piece_id, repaired->piece.hp};
    const Status saved =
        save_with_player(world, actor, player, [&](Database& db) { return save_piece_hp(db, std::span(&row, 1)); });
    if (!saved) return save_refusal(saved.error());
    // The owner's list is expected to exist because find_own_piece found the piece in it; only hp
    // is copied, and the rest of the stored piece is kept.
    for (PlacedPiece& piece : world.construction.pieces_by_owner.at(actor.account)) {
        if (piece.id == piece_id) {
            piece.hp = repaired->piece.hp;
            break;
        }
    }
    return RepairOutcome{std::move(player), own->plot, repaired->piece};
}

}  // namespace ilvo

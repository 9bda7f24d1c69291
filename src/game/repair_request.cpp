#include "game/repair_request.h"

#include "common/console.h"
#include "construction/piece_reach.h"
#include "construction/repair.h"
#include "db/pieces.h"
#include "game/plot_pieces.h"
#include "game/world.h"

#include <fmt/format.h>

#include <span>

namespace ilvo {

Result<RepairOutcome> repair_request(World& world, std::int64_t account, const ItemSlots& inventory,
                                     const Vec3& feet, std::uint32_t piece_id) {
    const Result<OwnPiece> own = find_own_piece(world, account, piece_id);
    if (!own) return Error{own.error()};
    if (!piece_in_reach(own->piece, world.plot_corners[own->plot], feet)) return Error{"Longe demais"};
    Result<RepairedPiece> repaired =
        repair_piece(world.construction.piece_table, world.item_table, own->piece, inventory);
    if (!repaired) return std::move(repaired).take_error();

    for (PlacedPiece& piece : world.construction.pieces_by_owner.at(account)) {
        if (piece.id == piece_id) {
            piece.hp = repaired->piece.hp;
            break;
        }
    }
    const PieceHp row{piece_id, repaired->piece.hp};
    if (Status saved = save_piece_hp(world.db, std::span(&row, 1)); !saved) {
        console_err(fmt::format("[db] save piece hp: {}", saved.error()));
    }
    return RepairOutcome{std::move(repaired->inventory), own->plot, repaired->piece, std::move(repaired->notice)};
}

}  // namespace ilvo

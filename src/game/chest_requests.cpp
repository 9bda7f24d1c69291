#include "game/chest_requests.h"

#include "construction/chests.h"
#include "construction/piece_reach.h"
#include "db/chests.h"
#include "game/player_save.h"
#include "game/plot_pieces.h"
#include "game/world.h"
#include "items/inventory_text.h"

namespace ilvo {

Result<const ItemSlots*> open_chest(const World& world, const Actor& actor, std::uint32_t piece_id) {
    const Result<OwnPiece> own = find_own_piece(world, actor.account, piece_id);
    if (!own) return Error{"Só o dono pode abrir este baú"};
    if (!piece_in_reach(own->piece, world.plot_corners[own->plot], actor.feet)) return Error{"Longe demais"};
    // What has a store is a chest; the piece's kind is not looked at.
    const auto store = world.construction.chests.find(piece_id);
    if (store == world.construction.chests.end()) return Error{"Isto não é um baú"};
    return &store->second;
}

Result<ChestTransferOutcome> chest_transfer_request(World& world, const Actor& actor,
                                                    const ContainerTransfer& request) {
    const Result<const ItemSlots*> store = open_chest(world, actor, request.piece_id);
    if (!store) return Error{store.error()};
    const bool from_chest = request.area == ContainerArea::store;
    Result<ChestMove> move = move_chest_stack(world.item_table, **store, actor.inventory, from_chest, request.slot);
    if (!move) return std::move(move).take_error();

    // Chests are not written again at autosave: a move that did not reach the
    // database would undo itself at the next start and duplicate or lose the stack.
    PlayerChange player{std::move(move->inventory), std::nullopt, std::move(move->notice)};
    const std::string text = encode_inventory_text(move->chest, world.item_table);
    const Status saved =
        save_with_player(world, actor, player, [&](Database& db) { return save_chest(db, request.piece_id, text); });
    if (!saved) return save_refusal(saved.error());
    world.construction.chests.insert_or_assign(request.piece_id, std::move(move->chest));
    return player;
}

}  // namespace ilvo

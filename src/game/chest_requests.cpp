#include "game/chest_requests.h"

#include "construction/chests.h"
#include "construction/piece_reach.h"
#include "db/chests.h"
#include "game/plot_pieces.h"
#include "game/world.h"
#include "items/inventory_text.h"

#include <fmt/format.h>

namespace ilvo {

Result<const ItemSlots*> open_chest(const World& world, std::int64_t account, const Vec3& feet,
                                    std::uint32_t piece_id) {
    const Result<OwnPiece> own = find_own_piece(world, account, piece_id);
    if (!own) return Error{"Só o dono pode abrir este baú"};
    if (!piece_in_reach(own->piece, world.plot_corners[own->plot], feet)) return Error{"Longe demais"};
    // What has a store is a chest; the piece's kind is not looked at.
    const auto store = world.construction.chests.find(piece_id);
    if (store == world.construction.chests.end()) return Error{"Isto não é um baú"};
    return &store->second;
}

Result<ChestTransferOutcome> chest_transfer_request(World& world, std::int64_t account, const ItemSlots& inventory,
                                                    const Vec3& feet, std::uint32_t piece_id, bool from_chest,
                                                    std::size_t slot) {
    const Result<const ItemSlots*> store = open_chest(world, account, feet, piece_id);
    if (!store) return Error{store.error()};
    Result<ChestMove> move = move_chest_stack(world.item_table, **store, inventory, from_chest, slot);
    if (!move) return std::move(move).take_error();

    // Chests are not written again at autosave: a move that did not reach the
    // database would undo itself at the next start and duplicate or lose the stack.
    const std::string text = encode_inventory_text(move->chest, world.item_table);
    if (Status saved = save_chest(world.db, piece_id, text); !saved) {
        return Error{fmt::format("Erro ao salvar: {}", saved.error())};
    }
    world.construction.chests.insert_or_assign(piece_id, std::move(move->chest));
    return ChestTransferOutcome{std::move(move->inventory), std::move(move->notice)};
}

}  // namespace ilvo

/*
 * Handles a build request. It finds the builder's loaded plot, and place_piece checks the
 * placement against the plot's pieces, every player's feet and the builder's inventory and skills.
 * The piece row is then stored in the same save as the builder's new inventory and skills. Only
 * after that save succeeds does in-memory state take the piece: a kiln's machine or a chest's
 * store, the collision world and the owner's piece list.
 */
#include "game/build_request.h"

#include "construction/piece_geometry.h"
#include "construction/place_piece.h"
#include "db/pieces.h"
#include "game/player_save.h"
#include "game/plot_pieces.h"
#include "game/world.h"
#include "production/machine_state.h"

namespace ilvo {
namespace {

// A new kiln gets its production machine and a new chest an empty store sized by the definition's
// storage; every other kind gets neither.
void add_piece_store(World& world, const PieceDef& def, std::uint32_t piece_id) {
    if (def.kind == PieceKind::kiln) add_machine(world.production, piece_id, def);
    if (def.kind == PieceKind::chest) world.construction.chests.insert_or_assign(piece_id, ItemSlots(def.storage));
}

}  // namespace

Result<BuildOutcome> build_request(World& world, const Actor& actor, const BuildRequest& request,
                                   CollisionWorld& collision, std::span<const Vec3> everyone_feet, std::int64_t now) {
    const std::optional<std::uint16_t> plot = find_occupant_slot(world.plot_slots, PlotSlot::player(actor.account));
    // A builder who holds no plot slot cannot build anywhere, so this is checked before any
    // placement work.
    if (!plot) return Error{"Você não tem lote carregado"};
    const PlotCorner corner = world.plot_corners[*plot];
    const PieceTable& table = world.construction.piece_table;

    const PlacementContext context{table,         world.item_table, plot_pieces_at_slot(world, *plot),
                                   everyone_feet, corner,           actor.feet};
    Result<PlacedOutcome> placed = place_piece(context, actor.inventory, actor.skills, request, now);
    if (!placed) return std::move(placed).take_error();
    PlacedPiece piece = placed->piece;
    const PieceDef& def = table.pieces[piece.type];

    PlayerChange player{std::move(placed->inventory), std::move(placed->skills), std::nullopt};
    const Status saved = save_with_player(world, actor, player, [&](Database& db) {
        Result<std::int64_t> row = insert_piece(
            db, PieceValues{actor.account, def.id, piece.ax, piece.az, piece.level, piece.rot, piece.quality, piece.hp},
            now);
        if (!row) return Status{std::move(row).take_error()};
        // The row id is narrowed to 32 bits and becomes the piece id that keys the chest store,
        // the machine and the colliders.
        piece.id = static_cast<std::uint32_t>(*row);
        return Status{};
    });
    if (!saved) return save_refusal(saved.error());

    // This runs only after the save stands, so a refused write leaves no store, collider or list
    // entry behind.
    add_piece_store(world, def, piece.id);
    PieceBounds bounds = piece_bounds(def, piece, corner.x, corner.z);
    add_piece_colliders(collision, piece.id, std::move(bounds.boxes), std::move(bounds.surfaces));
    world.construction.pieces_by_owner[actor.account].push_back(piece);
    return BuildOutcome{std::move(player), *plot, piece};
}

}  // namespace ilvo

/*
 * Gates kiln use and carries out a transfer between a player's inventory and a kiln.
 * accessible_kiln is the shared check: check_machine_access uses it alone, and
 * machine_transfer_request uses it as its first step. A transfer works on a copy of the kiln's
 * state, then writes that state and the player's inventory in one transaction. Only after the
 * commit does the new state replace the one in the machine map.
 */
#include "game/machine_requests.h"

#include "construction/piece_reach.h"
#include "game/loaded_machines.h"
#include "game/player_save.h"
#include "game/world.h"
#include "production/machine_rows.h"
#include "production/machine_tick.h"
#include "production/machine_transfer.h"

#include <optional>
#include <set>
#include <string>

namespace ilvo {
namespace {

// The kiln, when the player may use it from where they stand.
Result<LoadedMachine> accessible_kiln(const World& world, std::int64_t account, const Vec3& feet,
                                      std::uint32_t piece_id) {
    // Checks run in order: loaded, then owner or permitted guest, then reach. A kiln on an
    // unloaded plot therefore reports that before any permission failure.
    const std::optional<LoadedMachine> kiln = find_loaded_piece(world, piece_id);
    if (!kiln) return Error{"Esta máquina não está carregada"};
    if (account != kiln->owner && !world.production.permissions.contains({kiln->owner, account})) {
        return Error{"Só o dono (ou quem ele autorizou) pode usar esta máquina"};
    }
    const PlotCorner& corner = world.plot_corners[kiln->plot];
    // Reach is measured against the piece as placed relative to its plot's corner.
    if (!piece_within(kiln->piece, corner, feet, MACHINE_REACH, MACHINE_REACH_VERTICAL)) return Error{"Longe demais"};
    return *kiln;
}

std::optional<MachineTransferMode> transfer_mode(ContainerArea area) {
    // An area value outside these three falls through to none, which the request refuses as
    // invalid.
    switch (area) {
        case ContainerArea::inventory: return MachineTransferMode::inventory_to_input;
        case ContainerArea::store: return MachineTransferMode::input_to_inventory;
        case ContainerArea::output: return MachineTransferMode::output_to_inventory;
    }
    return std::nullopt;
}

}  // namespace

Status check_machine_access(const World& world, const Actor& actor, std::uint32_t piece_id) {
    Result<LoadedMachine> kiln = accessible_kiln(world, actor.account, actor.feet, piece_id);
    if (!kiln) return std::move(kiln).take_error();
    return {};
}

Result<TransferOutcome> machine_transfer_request(World& world, const Actor& actor, const ContainerTransfer& request) {
    const std::uint32_t piece_id = request.piece_id;
    Result<LoadedMachine> kiln = accessible_kiln(world, actor.account, actor.feet, piece_id);
    if (!kiln) return std::move(kiln).take_error();
    const std::optional<MachineTransferMode> mode = transfer_mode(request.area);
    if (!mode) return Error{std::string(REQUEST_INVALID)};
    // These are the items the transfer may accept, taken from the recipes for this kiln's station.
    const std::set<std::uint16_t> allowed =
        allowed_inputs(world.production.recipes, machine_station(world.construction.piece_table, kiln->piece));

    // at() cannot throw here, because accessible_kiln only succeeds when find_loaded_piece found
    // the id in the machine map.
    Result<MachineTransfer> moved = machine_transfer(world.item_table, allowed, world.production.machines.at(piece_id),
                                                     actor.inventory, actor.account, actor.skills, *mode, request.slot);
    if (!moved) return std::move(moved).take_error();
    // Stored before it counts: a transfer the database did not take would
    // give the player items back or lose them at the next restart.
    PlayerChange player{std::move(moved->inventory), std::nullopt, std::move(moved->notice)};
    MachineState& state = moved->state;
    const Status saved = save_with_player(world, actor, player, [&](Database& db) {
        return write_machine(db, piece_id, state, world.production.recipes, world.item_table);
    });
    if (!saved) return save_refusal(saved.error());
    // The state was just written in the same transaction, so it is no longer owed to the next
    // save.
    state.save_pending = false;
    world.production.machines.insert_or_assign(piece_id, std::move(state));
    return player;
}

}  // namespace ilvo

#include "game/machine_requests.h"

#include "construction/piece_reach.h"
#include "game/loaded_machines.h"
#include "game/machine_save.h"
#include "game/world.h"
#include "production/machine_tick.h"
#include "production/machine_transfer.h"

#include <fmt/format.h>

#include <set>

namespace ilvo {
namespace {

// The kiln, when the player may use it from where they stand.
Result<LoadedMachine> accessible_kiln(const World& world, std::int64_t account, const Vec3& feet,
                                   std::uint32_t piece_id) {
    const std::optional<LoadedMachine> kiln = find_loaded_piece(world, piece_id);
    if (!kiln) return Error{"Esta máquina não está carregada"};
    if (account != kiln->owner && !world.production.permissions.contains({kiln->owner, account})) {
        return Error{"Só o dono (ou quem ele autorizou) pode usar esta máquina"};
    }
    const PlotCorner& corner = world.plot_corners[kiln->plot];
    if (!piece_within(kiln->piece, corner, feet, MACHINE_REACH, MACHINE_REACH_VERTICAL)) return Error{"Longe demais"};
    return *kiln;
}

}  // namespace

Status check_machine_access(const World& world, std::int64_t account, const Vec3& feet, std::uint32_t piece_id) {
    Result<LoadedMachine> kiln = accessible_kiln(world, account, feet, piece_id);
    if (!kiln) return std::move(kiln).take_error();
    return {};
}

Result<TransferOutcome> machine_transfer_request(World& world, std::int64_t account, const ItemSlots& inventory,
                                                 const SkillSet& skills, const Vec3& feet, std::uint32_t piece_id,
                                                 std::uint8_t mode, std::uint8_t slot) {
    Result<LoadedMachine> kiln = accessible_kiln(world, account, feet, piece_id);
    if (!kiln) return std::move(kiln).take_error();
    const std::set<std::uint16_t> allowed =
        allowed_inputs(world.production.recipes, machine_station(world.construction.piece_table, kiln->piece));

    Result<MachineTransfer> moved = machine_transfer(world.item_table, allowed, world.production.machines.at(piece_id),
                                                     inventory, account, skills, mode, slot);
    if (!moved) return std::move(moved).take_error();
    // Stored before it counts: a transfer the database did not take would
    // give the player items back or lose them at the next restart.
    if (Status saved = replace_machine(world, piece_id, std::move(moved->state)); !saved) {
        return Error{fmt::format("Erro ao salvar: {}", saved.error())};
    }
    return TransferOutcome{std::move(moved->inventory), std::move(moved->notice)};
}

}  // namespace ilvo

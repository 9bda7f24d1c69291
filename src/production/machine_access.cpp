/*
 * Checks that a player may use a kiln and then moves stacks between the player's inventory and the
 * kiln's stores. `accessible_kiln` gates each request: the plot must be loaded, the player must be
 * the owner or a permitted guest, and the player must be within reach. `machine_transfer` works on
 * copies, and `machine_transfer_request` stores the new kiln state through `replace_machine`
 * before the world sees it. The changed inventory is returned to the caller.
 */
#include "production/machine_access.h"

#include "construction/plot_pieces.h"
#include "game/world.h"
#include "items/inventory.h"
#include "production/kiln_tick.h"
#include "production/loaded_kilns.h"
#include "production/machine_save.h"
#include "protocol/client_messages.h"

#include <fmt/format.h>

namespace ilvo {
namespace {

// Here `slot` indexes the player's inventory. Only items some station recipe uses are accepted.
Result<MachineTransfer> deposit(const ItemTable& items, const std::set<std::uint16_t>& allowed,
                                const MachineState& state, const ItemSlots& inventory, std::int64_t account,
                                const SkillSet& skills, std::size_t slot) {
    // An out-of-range slot and an empty slot give the same refusal.
    if (slot >= inventory.size() || !inventory[slot]) return Error{"Espaço vazio"};
    const std::uint16_t item = inventory[slot]->item;
    if (!allowed.contains(item)) return Error{fmt::format("O forno não usa {}", item_display_name(items, item))};
    std::optional<TransferResult> moved = inventory_transfer(items, inventory, state.input, slot);
    // No result and zero items moved both mean the input store had no room.
    if (!moved || moved->moved == 0) return Error{"A máquina está cheia"};

    MachineTransfer result{state, std::move(moved->source), fmt::format("No forno: {} {}", moved->moved,
                                                                         item_display_name(items, item))};
    result.state.input = std::move(moved->destination);
    // The operator snapshot is taken again at each deposit, so the latest depositor's skills are
    // the ones a batch started later uses.
    result.state.machine_operator = machine_operator_of(account, skills);
    return result;
}

// The member pointer picks the input or the output store, and `slot` indexes that store, not the
// inventory.
Result<MachineTransfer> withdraw(const ItemTable& items, const MachineState& state, ItemSlots MachineState::*store,
                                 const ItemSlots& inventory, std::size_t slot) {
    std::optional<TransferResult> moved = inventory_transfer(items, state.*store, inventory, slot);
    // No result means the store slot was empty. Zero moved means the inventory had no room.
    if (!moved) return Error{"Espaço vazio"};
    if (moved->moved == 0) return Error{"Inventário cheio"};

    MachineTransfer result{state, std::move(moved->destination),
                           fmt::format("+{} {} do forno", moved->moved, item_display_name(items, moved->stack.item))};
    result.state.*store = std::move(moved->source);
    return result;
}

// The kiln, when the player may use it from where they stand.
Result<LoadedKiln> accessible_kiln(const World& world, std::int64_t account, const Vec3& feet,
                                   std::uint32_t piece_id) {
    const std::optional<LoadedKiln> kiln = find_loaded_piece(world, piece_id);
    if (!kiln) return Error{"Esta máquina não está carregada"};
    // The owner always passes. Anyone else needs the pair (owner, account) in the permission set.
    if (account != kiln->owner && !world.production.permissions.contains({kiln->owner, account})) {
        return Error{"Só o dono (ou quem ele autorizou) pode usar esta máquina"};
    }
    // `kiln->plot` is the plot slot index, which also indexes `plot_corners`.
    const PlotCorner& corner = world.plot_corners[kiln->plot];
    // The kiln's position is taken relative to its plot corner and compared with the feet against
    // the horizontal and vertical reach.
    if (!piece_within(kiln->piece, corner, feet, MACHINE_REACH, MACHINE_REACH_VERTICAL)) return Error{"Longe demais"};
    return *kiln;
}

}  // namespace

Status check_machine_access(const World& world, std::int64_t account, const Vec3& feet, std::uint32_t piece_id) {
    Result<LoadedKiln> kiln = accessible_kiln(world, account, feet, piece_id);
    if (!kiln) return std::move(kiln).take_error();
    return {};
}

std::set<std::uint16_t> allowed_inputs(const RecipeTable& recipes, std::string_view station) {
    std::set<std::uint16_t> items;
    for (const StationRecipe& entry : station_recipes(recipes, station)) {
        for (const ItemCount& input : entry.recipe->inputs) items.insert(input.item);
    }
    return items;
}

MachineOperator machine_operator_of(std::int64_t account, const SkillSet& skills) {
    MachineOperator result{account, {}};
    for (std::size_t i = 0; i < SKILL_COUNT; ++i) {
        // Each factor comes from the skill's level, which is derived from its XP.
        result.skill_factors[i] = skill_efficacy(skill_level(skills.skills[i].xp));
    }
    return result;
}

Result<MachineTransfer> machine_transfer(const ItemTable& items, const std::set<std::uint16_t>& allowed,
                                         const MachineState& state, const ItemSlots& inventory, std::int64_t account,
                                         const SkillSet& skills, std::uint8_t mode, std::uint8_t slot) {
    // The raw byte is cast without checking, so an unmatched value falls out of the switch and
    // gets the invalid-request error.
    switch (static_cast<MachineTransferMode>(mode)) {
        case MachineTransferMode::inventory_to_input:
            return deposit(items, allowed, state, inventory, account, skills, slot);
        case MachineTransferMode::input_to_inventory:
            return withdraw(items, state, &MachineState::input, inventory, slot);
        case MachineTransferMode::output_to_inventory:
            return withdraw(items, state, &MachineState::output, inventory, slot);
    }
    return Error{std::string(REQUEST_INVALID)};
}

Result<TransferOutcome> machine_transfer_request(World& world, std::int64_t account, const ItemSlots& inventory,
                                                 const SkillSet& skills, const Vec3& feet, std::uint32_t piece_id,
                                                 std::uint8_t mode, std::uint8_t slot) {
    Result<LoadedKiln> kiln = accessible_kiln(world, account, feet, piece_id);
    if (!kiln) return std::move(kiln).take_error();
    // The allowed set is rebuilt on each request from the kiln piece type's station recipes. A
    // type outside the catalogue yields an empty station and accepts nothing that station-less
    // recipes would not.
    const std::set<std::uint16_t> allowed =
        allowed_inputs(world.production.recipes, kiln_station(world.construction.piece_table, kiln->piece));

    // `at` cannot throw here, because `find_loaded_piece` already checked that the id has machine
    // state.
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

/*
 * Advances the kilns returned by loaded_machines by dt in two passes. First each kiln's state is
 * moved out of world.production.machines into tick_machine, with a context shared by all kilns of
 * its piece type. Then the returned states are moved back and their events are sorted into the
 * report or into a save. Because every kiln is stepped before any result is applied, no step sees
 * another kiln's new state.
 */
#include "game/production_tick.h"

#include "game/loaded_machines.h"
#include "game/machine_save.h"
#include "game/world.h"

#include <string_view>
#include <unordered_map>

namespace ilvo {

ProductionReport tick_production(World& world, float dt) {
    const std::vector<LoadedMachine> kilns = loaded_machines(world);

    // Every kiln is stepped before any result is applied. A kiln's step reads
    // only its own state, so each state moves into its step and back.
    std::unordered_map<std::uint16_t, KilnContext> contexts;  // by piece type
    std::vector<MachineStep> steps;
    steps.reserve(kilns.size());
    for (const LoadedMachine& kiln : kilns) {
        // The context is built once per piece type, with its station's recipes looked up on first
        // use; owner and quality are overwritten for each kiln because the context is shared.
        const auto [entry, added] = contexts.try_emplace(kiln.piece.type);
        KilnContext& context = entry->second;
        if (added) {
            const std::string_view station = machine_station(world.construction.piece_table, kiln.piece);
            context.station_recipes = station_recipes(world.production.recipes, station);
        }
        context.owner = kiln.owner;
        context.kiln_quality = kiln.piece.quality;
        // The moved-from state stays in the map until the second pass puts back the state of the
        // step at the same index.
        MachineState& state = world.production.machines.at(kiln.piece.id);
        steps.push_back(tick_machine(world.item_table, context, std::move(state), dt));
    }

    ProductionReport report;
    for (std::size_t i = 0; i < kilns.size(); ++i) {
        const std::uint32_t id = kilns[i].piece.id;
        // The state is written back before its events are handled, so a SaveMachine event writes
        // the stepped state.
        world.production.machines.at(id) = std::move(steps[i].state);
        // Events keep their step order: StatusChanged adds the kiln to changed, SaveMachine writes
        // it at once, and the remaining alternative is taken as BatchDone.
        for (MachineEvent& event : steps[i].events) {
            if (std::holds_alternative<StatusChanged>(event)) {
                report.changed.push_back(id);
            } else if (std::holds_alternative<SaveMachine>(event)) {
                save_machine(world, id);
            } else {
                report.awards.push_back(std::move(std::get<BatchDone>(event)));
            }
        }
    }
    return report;
}

}  // namespace ilvo

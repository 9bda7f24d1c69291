#include "game/machine_save.h"

#include "common/console.h"
#include "game/world.h"
#include "production/machine_rows.h"

#include <fmt/format.h>

namespace ilvo {

void save_machine(World& world, std::uint32_t piece_id) {
    const auto machine = world.production.machines.find(piece_id);
    if (machine == world.production.machines.end()) return;
    MachineState& state = machine->second;
    const Status written = write_machine(world.db, piece_id, state, world.production.recipes, world.item_table);
    state.save_pending = !written.ok();
    if (!written) console_err(fmt::format("[db] save machine {}: {}", piece_id, written.error()));
}

void save_all_machines(World& world) {
    for (auto& [id, state] : world.production.machines) {
        if (state.job || state.save_pending) save_machine(world, id);
    }
}

}  // namespace ilvo

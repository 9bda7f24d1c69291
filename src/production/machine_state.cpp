/*
 * Builds fresh kiln states, with two equally sized empty stores and no job or operator, and
 * registers them by piece id.
 */
#include "production/machine_state.h"

#include <algorithm>

namespace ilvo {

MachineState new_machine_state(std::size_t slots) {
    MachineState state;
    state.input.resize(slots);
    state.output.resize(slots);
    return state;
}

// A piece type with storage 0 still gets one slot per store.
std::size_t machine_store_slots(const PieceDef& def) { return std::max<std::size_t>(def.storage, 1); }

void add_machine(ProductionState& production, std::uint32_t piece_id, const PieceDef& def) {
    production.machines.insert_or_assign(piece_id, new_machine_state(machine_store_slots(def)));
}

}  // namespace ilvo

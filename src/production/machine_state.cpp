#include "production/machine_state.h"

namespace ilvo {

MachineState new_machine_state(std::size_t slots) {
    MachineState state;
    state.input.resize(slots);
    state.output.resize(slots);
    return state;
}

}  // namespace ilvo

#pragma once
// Writing the world's kilns to the database, each in one transaction
// (production/machine_rows.h).

#include "common/result.h"
#include "production/machine_state.h"

#include <cstdint>

namespace ilvo {

struct World;

// Writes the kiln's stores and job in one transaction. A failure is printed,
// leaves the database as it was and marks the kiln for the next save of all
// kilns. An id without a kiln is ignored.
void save_machine(World& world, std::uint32_t piece_id);

// Writes `state` as the kiln's new state and only then puts it in memory; on
// a failure the kiln stays as it was and the database's error is returned.
Status replace_machine(World& world, std::uint32_t piece_id, MachineState state);

// Every kiln with a job, and every kiln whose last write failed.
void save_all_machines(World& world);

}  // namespace ilvo

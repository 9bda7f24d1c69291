#pragma once
// Writing the world's kilns to the database, each in one transaction
// (production/machine_rows.h).

#include <cstdint>

namespace ilvo {

struct World;

// Writes the kiln's stores and job in one transaction. A failure is printed,
// leaves the database as it was and marks the kiln for the next save of all
// kilns. An id without a kiln is ignored.
void save_machine(World& world, std::uint32_t piece_id);

// Every kiln with a job, and every kiln whose last write failed.
void save_all_machines(World& world);

}  // namespace ilvo

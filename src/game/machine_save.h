#pragma once
// Writing the world's kilns to the database, each in one transaction
// (production/machine_rows.h), and all of them together in the saves.

#include <cstdint>
#include <span>
#include <vector>

namespace ilvo {

struct World;

// Writes the kiln's stores and job in one transaction. A failure is printed,
// leaves the database as it was and marks the kiln for the next save of all
// kilns. An id without a kiln is ignored.
void save_machine(World& world, std::uint32_t piece_id);

// Every kiln with a job, and every kiln whose last write failed.
std::vector<std::uint32_t> machines_to_save(const World& world);

// Writes the kilns of `ids` in one transaction; a kiln whose write or the
// final commit fails is printed and marked as by `save_machine`. A write
// that another connection's lock refuses ends it: the kilns after that one
// are marked too, left for the next save, and the result is false.
bool save_machines(World& world, std::span<const std::uint32_t> ids);

// Marks the kilns of `ids` for the next save of all kilns.
void leave_machines_for_next_save(World& world, std::span<const std::uint32_t> ids);

// `save_machines` of `machines_to_save`.
void save_all_machines(World& world);

}  // namespace ilvo

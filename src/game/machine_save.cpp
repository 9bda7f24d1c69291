/*
 * Writes kilns to the database one at a time or in a batch, and tracks which still need writing
 * through each state's save_pending flag. machines_to_save collects kilns that have a job or a
 * pending flag, and save_machines writes them inside one outer transaction. A kiln that is not
 * written keeps or gains the flag, whether through its own failure, a refused lock or a failed
 * commit, so the next save_all_machines picks it up again.
 */
#include "game/machine_save.h"

#include "common/console.h"
#include "db/transaction.h"
#include "game/world.h"
#include "production/machine_rows.h"

#include <fmt/format.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ilvo {

void save_machine(World& world, std::uint32_t piece_id) {
    const auto machine = world.production.machines.find(piece_id);
    if (machine == world.production.machines.end()) return;
    MachineState& state = machine->second;
    const Status written = write_machine(world.db, piece_id, state, world.production.recipes, world.item_table);
    // The flag reflects only the latest attempt: a success clears a flag set by an earlier
    // failure.
    state.save_pending = !written.ok();
    if (!written) console_err(fmt::format("[db] save machine {}: {}", piece_id, written.error()));
}

std::vector<std::uint32_t> machines_to_save(const World& world) {
    std::vector<std::uint32_t> ids;
    for (const auto& [id, state] : world.production.machines) {
        if (state.job || state.save_pending) ids.push_back(id);
    }
    return ids;
}

bool save_machines(World& world, std::span<const std::uint32_t> ids) {
    // One transaction around them all: a commit per kiln costs a full world's
    // save tens of milliseconds. Each kiln's own transaction nests inside it,
    // so a kiln that fails still leaves the others written.
    Result<Transaction> all = Transaction::begin(world.db);
    std::vector<std::uint32_t> written;
    bool lock_met = false;
    for (std::size_t i = 0; i < ids.size() && !lock_met; ++i) {
        // The refused count is read before and after each kiln, and a change means that kiln's
        // write met another connection's lock. With ids 7, 8, 9 and a refusal during 8, kiln 9 is
        // marked, the loop stops and the result is false.
        const std::uint64_t refused = world.db.lock_wait_counts().refused;
        save_machine(world, ids[i]);
        const auto machine = world.production.machines.find(ids[i]);
        if (machine != world.production.machines.end() && !machine->second.save_pending) written.push_back(ids[i]);
        // Every kiln after it would wait for the same lock again.
        lock_met = world.db.lock_wait_counts().refused != refused;
        if (lock_met) leave_machines_for_next_save(world, ids.subspan(i + 1));
    }
    // Without the outer transaction there is nothing to commit; each kiln's own write has already
    // stood or been marked.
    if (!all) return !lock_met;
    if (Status committed = all->commit(); !committed) {
        // Only kilns this call wrote are re-marked; those that failed are already pending.
        for (const std::uint32_t id : written) {
            world.production.machines.at(id).save_pending = true;
            console_err(fmt::format("[db] save machine {}: {}", id, committed.error()));
        }
    }
    return !lock_met;
}

void leave_machines_for_next_save(World& world, std::span<const std::uint32_t> ids) {
    for (const std::uint32_t id : ids) {
        const auto machine = world.production.machines.find(id);
        if (machine != world.production.machines.end()) machine->second.save_pending = true;
    }
}

void save_all_machines(World& world) { save_machines(world, machines_to_save(world)); }

}  // namespace ilvo

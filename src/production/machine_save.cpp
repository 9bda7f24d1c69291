/*
 * Persists kilns from the world's production state through a transaction-wrapped `write_machine`,
 * whose behaviour matches `machine_rows.cpp`. `save_machine` writes a kiln already in memory and
 * records failures in `save_pending`. `replace_machine` writes a new state first and adopts it in
 * memory only on success. `save_all_machines` retries the kilns that have a job or a pending
 * failed write.
 */
#include "production/machine_save.h"

#include "common/console.h"
#include "db/chests.h"
#include "db/machine_jobs.h"
#include "db/transaction.h"
#include "game/world.h"
#include "items/inventory_text.h"

#include <fmt/format.h>

namespace ilvo {
namespace {

Status write_machine(Database& db, std::int64_t id, const MachineState& state, const RecipeTable& recipes,
                     const ItemTable& items) {
    Result<Transaction> transaction = Transaction::begin(db);
    if (!transaction) return std::move(transaction).take_error();
    if (Status saved = save_chest(db, id, encode_inventory_text(state.input, items)); !saved) return saved;
    if (Status saved = save_chest(db, -id, encode_inventory_text(state.output, items)); !saved) return saved;
    if (state.job) {
        const KilnJob& job = *state.job;
        const std::string recipe = job.recipe < recipes.recipes.size() ? recipes.recipes[job.recipe].id : "";
        const MachineJob row{id, recipe, job.remaining, job.qty, job.quality, job.operator_account};
        if (Status saved = save_machine_job(db, row); !saved) return saved;
    } else if (Status deleted = delete_machine_job(db, id); !deleted) {
        return deleted;
    }
    return transaction->commit();
}

}  // namespace

void save_machine(World& world, std::uint32_t piece_id) {
    const auto machine = world.production.machines.find(piece_id);
    // An id with no machine state is ignored silently.
    if (machine == world.production.machines.end()) return;
    MachineState& state = machine->second;
    const Status written = write_machine(world.db, piece_id, state, world.production.recipes, world.item_table);
    // A failed write leaves the state in memory unchanged but marks it, so `save_all_machines`
    // writes it again even when it has no job.
    state.save_pending = !written.ok();
    if (!written) console_err(fmt::format("[db] save machine {}: {}", piece_id, written.error()));
}

Status replace_machine(World& world, std::uint32_t piece_id, MachineState state) {
    const Status written = write_machine(world.db, piece_id, state, world.production.recipes, world.item_table);
    // On failure the in-memory kiln keeps its old state, so memory and database still agree.
    if (!written) return written;
    // The flag is cleared because the state was just written.
    state.save_pending = false;
    world.production.machines.insert_or_assign(piece_id, std::move(state));
    return {};
}

void save_all_machines(World& world) {
    for (auto& [id, state] : world.production.machines) {
        // Idle kilns that saved cleanly are skipped, since their stores changed only through
        // writes that already succeeded.
        if (state.job || state.save_pending) save_machine(world, id);
    }
}

}  // namespace ilvo

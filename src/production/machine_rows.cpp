/*
 * Writes one kiln's input store under the piece id, its output store under the negated id, and its
 * job row, all inside one transaction. A running job is saved with its recipe's string id. With no
 * job, any stored job row is deleted.
 */
#include "production/machine_rows.h"

#include "db/chests.h"
#include "db/machine_jobs.h"
#include "db/transaction.h"
#include "items/inventory_text.h"

#include <string>

namespace ilvo {

Status write_machine(Database& db, std::int64_t id, const MachineState& state, const RecipeTable& recipes,
                     const ItemTable& items) {
    Result<Transaction> transaction = Transaction::begin(db);
    // Each failure returns before `commit`, so no partial set of rows is committed.
    if (!transaction) return std::move(transaction).take_error();
    if (Status saved = save_chest(db, id, encode_inventory_text(state.input, items)); !saved) return saved;
    if (Status saved = save_chest(db, -id, encode_inventory_text(state.output, items)); !saved) return saved;
    if (state.job) {
        const KilnJob& job = *state.job;
        // A recipe index outside the catalogue is stored as an empty recipe id.
        const std::string recipe = job.recipe < recipes.recipes.size() ? recipes.recipes[job.recipe].id : "";
        const MachineJob row{id, recipe, job.remaining, job.qty, job.quality, job.operator_account};
        if (Status saved = save_machine_job(db, row); !saved) return saved;
    } else if (Status deleted = delete_machine_job(db, id); !deleted) {
        return deleted;
    }
    return transaction->commit();
}

}  // namespace ilvo

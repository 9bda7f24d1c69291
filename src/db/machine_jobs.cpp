/*
 * Loads, upserts and deletes machine_jobs rows, one per kiln piece id, through the load_rows and
 * run_statement helpers.
 */
#include "db/machine_jobs.h"

#include "db/run.h"

namespace ilvo {

Result<std::vector<MachineJob>> load_machine_jobs(Database& db) {
    return load_rows<MachineJob>(db, "SELECT piece_id, recipe, remaining, qty, quality, operator FROM machine_jobs",
                                 [](ColumnReader& columns) {
                                     MachineJob job;
                                     job.piece_id = columns.integer(0);
                                     job.recipe = columns.text(1);
                                     job.remaining = columns.real(2);
                                     // Narrowing keeps the low bits.
                                     job.qty = static_cast<std::uint32_t>(columns.integer(3));
                                     // Quality narrows the same way: a stored 300 loads as 44.
                                     job.quality = static_cast<std::uint8_t>(columns.integer(4));
                                     job.operator_account = columns.integer(5);
                                     return job;
                                 });
}

// qty and quality are bound as integers, so a job that is loaded and then saved keeps their values
// unchanged.
Status save_machine_job(Database& db, const MachineJob& job) {
    // The upsert is keyed on piece_id, so a kiln that already has a job gets its row overwritten
    // in place rather than a second row. SQLite accepts this ON CONFLICT target only if a unique
    // index or key covers piece_id.
    return run_statement(db,
                         "INSERT INTO machine_jobs (piece_id, recipe, remaining, qty, quality, operator) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
                         "ON CONFLICT(piece_id) DO UPDATE SET recipe = ?2, remaining = ?3, qty = ?4, quality = ?5, "
                         "operator = ?6",
                         [&](Statement& statement) {
                             // The parameters are numbered, so the update clause reuses ?2 to ?6
                             // without binding them twice.
                             statement.bind_integer(1, job.piece_id);
                             statement.bind_text(2, job.recipe);
                             statement.bind_real(3, job.remaining);
                             statement.bind_integer(4, job.qty);
                             statement.bind_integer(5, job.quality);
                             statement.bind_integer(6, job.operator_account);
                         });
}

Status delete_machine_job(Database& db, std::int64_t piece_id) {
    return run_statement(db, "DELETE FROM machine_jobs WHERE piece_id = ?1",
                         [&](Statement& statement) { statement.bind_integer(1, piece_id); });
}

}  // namespace ilvo

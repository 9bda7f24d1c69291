/*
 * Reads and writes the node rows through the run helpers. The load builds a map from node index to
 * its amount and save time, and the save upserts every given node in one batch.
 */
#include "db/resource_nodes.h"

#include "db/run.h"

namespace ilvo {

Result<std::map<std::uint32_t, StoredNodeAmount>> load_resource_nodes(Database& db) {
    return load_map<std::uint32_t, StoredNodeAmount>(
        db, "SELECT id, amount, updated FROM resource_nodes", [](ColumnReader& columns) {
            // Narrowing keeps the low bits.
            const auto id = static_cast<std::uint32_t>(columns.integer(0));
            // `real` turns the stored REAL into the nearest float. A wrong or NULL column fails
            // the reader's status, and load_map then ends the whole load with that error.
            return std::pair(id, StoredNodeAmount{columns.real(1), columns.integer(2)});
        });
}

Status save_resource_nodes(Database& db, std::span<const NodeAmount> rows, std::int64_t now) {
    // A node with no row gets one, and an existing row has its amount and time overwritten. ?2 and
    // ?3 are reused by the update, so each is bound once.
    return run_batch(db,
                     "INSERT INTO resource_nodes (id, amount, updated) VALUES (?1, ?2, ?3) "
                     "ON CONFLICT(id) DO UPDATE SET amount = ?2, updated = ?3",
                     rows, [now](Statement& statement, const NodeAmount& row) {
                         statement.bind_integer(1, row.id);
                         statement.bind_real(2, row.amount);
                         statement.bind_integer(3, now);
                     });
}

}  // namespace ilvo

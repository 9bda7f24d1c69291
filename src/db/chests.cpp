/*
 * Loads and saves stored inventory texts under piece ids in one table. load_chest_items reads
 * every row into a map. save_chest inserts a row, or replaces the text when the piece id is
 * already stored.
 */
#include "db/chests.h"

#include "db/run.h"

namespace ilvo {

Result<std::map<std::int64_t, std::string>> load_chest_items(Database& db) {
    return load_map<std::int64_t, std::string>(
        db, "SELECT piece_id, inventory FROM chest_items", [](ColumnReader& columns) {
            // Braces read the columns in order, so the first bad one names the error.
            return std::pair<std::int64_t, std::string>{columns.integer(0), columns.text(1)};
        });
}

Status save_chest(Database& db, std::int64_t piece_id, std::string_view inventory) {
    // ?2 appears twice, so one bound text serves both the insert and the update.
    return run_statement(db,
                         "INSERT INTO chest_items (piece_id, inventory) VALUES (?1, ?2) "
                         "ON CONFLICT(piece_id) DO UPDATE SET inventory = ?2",
                         [&](Statement& statement) {
                             statement.bind_integer(1, piece_id);
                             statement.bind_text(2, inventory);
                         });
}

}  // namespace ilvo

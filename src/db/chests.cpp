#include "db/chests.h"

#include "db/run.h"

namespace ilvo {

Result<std::map<std::int64_t, std::string>> load_chest_items(Database& db) {
    std::map<std::int64_t, std::string> stores;
    Status loaded = run_query(db, "SELECT piece_id, inventory FROM chest_items", [&](ColumnReader& columns) {
        const std::int64_t piece_id = columns.integer(0);
        std::string inventory = columns.text(1);
        if (Status read = columns.status(); !read) return read;
        stores[piece_id] = std::move(inventory);
        return Status{};
    });
    if (!loaded) return std::move(loaded).take_error();
    return stores;
}

Status save_chest(Database& db, std::int64_t piece_id, std::string_view inventory) {
    return run_statement(db,
                         "INSERT INTO chest_items (piece_id, inventory) VALUES (?1, ?2) "
                         "ON CONFLICT(piece_id) DO UPDATE SET inventory = ?2",
                         [&](Statement& statement) {
                             statement.bind_integer(1, piece_id);
                             statement.bind_text(2, inventory);
                         });
}

}  // namespace ilvo

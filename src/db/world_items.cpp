/*
 * Reads and writes rows of the world_items table through the shared load_rows, run_insert and
 * run_statement helpers. Each is given SQL text and a lambda that reads columns or binds
 * parameters. Loading maps each row to a StoredItem by column position. Inserting binds a
 * WorldItemValues plus the creation time and returns the new row id, and the quantity update and
 * the delete each find their row by id.
 */
#include "db/world_items.h"

#include "db/run.h"

namespace ilvo {

Result<std::vector<StoredItem>> load_world_items(Database& db) {
    // The order of this column list fixes the indexes read below: 0 is the id, 7 the plot owner
    // and 8 the uses left.
    return load_rows<StoredItem>(db, "SELECT id, item, qty, quality, x, y, z, plot_owner, dur FROM world_items",
                                 [](ColumnReader& columns) {
                                     StoredItem item;
                                     item.id = columns.integer(0);
                                     item.item = columns.text(1);
                                     // Narrowing keeps the low bits.
                                     item.qty = static_cast<std::uint32_t>(columns.integer(2));
                                     // Quality and dur are narrowed the same way as qty; a stored
                                     // 300 would read back as quality 44 (300 minus 256).
                                     item.quality = static_cast<std::uint8_t>(columns.integer(3));
                                     item.x = columns.real(4);
                                     item.y = columns.real(5);
                                     item.z = columns.real(6);
                                     // A NULL plot_owner reads as none, which marks an item on
                                     // public ground.
                                     item.plot_owner = columns.optional_integer(7);
                                     item.dur = static_cast<std::uint16_t>(columns.integer(8));
                                     return item;
                                 });
}

Result<std::int64_t> insert_world_item(Database& db, const WorldItemValues& item, std::int64_t now) {
    // The parameters ?1 to ?9 follow the column list, so each bind index below must match its
    // column; the id is not bound because the database assigns it.
    return run_insert(db,
                      "INSERT INTO world_items (item, qty, quality, x, y, z, created, plot_owner, dur) "
                      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                      [&](Statement& statement) {
                          statement.bind_text(1, item.item);
                          statement.bind_integer(2, item.qty);
                          statement.bind_integer(3, item.quality);
                          statement.bind_real(4, item.x);
                          statement.bind_real(5, item.y);
                          statement.bind_real(6, item.z);
                          statement.bind_integer(7, now);
                          statement.bind_optional_integer(8, item.plot_owner);
                          statement.bind_integer(9, item.dur);
                      });
}

Status update_world_item_qty(Database& db, std::int64_t item_id, std::uint32_t qty) {
    // The parameters are numbered, so ?2 can appear before ?1 in the text; bind 1 is the row id
    // and bind 2 the new quantity.
    return run_statement(db, "UPDATE world_items SET qty = ?2 WHERE id = ?1", [&](Statement& statement) {
        statement.bind_integer(1, item_id);
        statement.bind_integer(2, qty);
    });
}

Status delete_world_item(Database& db, std::int64_t item_id) {
    return run_statement(db, "DELETE FROM world_items WHERE id = ?1",
                         [&](Statement& statement) { statement.bind_integer(1, item_id); });
}

}  // namespace ilvo

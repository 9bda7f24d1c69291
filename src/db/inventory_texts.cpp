/*
 * Finds every inventory stored as text, in accounts and in chest_items, with one query, and passes
 * each to the visitor along with where it lies.
 */
#include "db/inventory_texts.h"

#include "db/run.h"

#include <string>

namespace ilvo {

// The join looks pieces up by absolute id, so a kiln's output row under -7 finds piece 7. Through
// the LEFT JOIN, a store with no plot_pieces row still appears, with no account and, by value_or,
// an empty name.
Status for_each_inventory_text(Database& db,
                               const std::function<void(const InventoryPlace& place, std::string_view text)>& visit) {
    // A value that is not text is left to the loader of its row, which reports it.
    return run_query(db,
                     "SELECT id, NULL, name, inventory FROM accounts WHERE typeof(inventory) = 'text' "
                     "UNION ALL SELECT p.account, c.piece_id, p.kind, c.inventory FROM chest_items c "
                     "LEFT JOIN plot_pieces p ON p.id = CASE WHEN c.piece_id < 0 THEN -c.piece_id ELSE c.piece_id END "
                     "WHERE typeof(c.inventory) = 'text'",
                     [&](ColumnReader& columns) {
                         InventoryPlace place{columns.optional_integer(0), columns.optional_integer(1),
                                              columns.optional_text(2).value_or("")};
                         const std::string text = columns.text(3);
                         // A failed read of any column above surfaces here, before visit runs.
                         if (Status read = columns.status(); !read) return read;
                         visit(place, text);
                         return Status{};
                     });
}

}  // namespace ilvo

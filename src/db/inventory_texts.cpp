#include "db/inventory_texts.h"

#include "db/run.h"

#include <string>

namespace ilvo {

Status for_each_inventory_text(Database& db, const std::function<void(std::string_view text)>& visit) {
    // A value that is not text is left to the loader of its row, which reports it.
    return run_query(db,
                     "SELECT inventory FROM accounts WHERE typeof(inventory) = 'text' "
                     "UNION ALL SELECT inventory FROM chest_items WHERE typeof(inventory) = 'text'",
                     [&](ColumnReader& columns) {
                         const std::string text = columns.text(0);
                         if (Status read = columns.status(); !read) return read;
                         visit(text);
                         return Status{};
                     });
}

}  // namespace ilvo

#include "db/resource_nodes.h"

#include "db/run.h"

namespace ilvo {

Result<std::map<std::uint32_t, StoredNodeAmount>> load_resource_nodes(Database& db) {
    std::map<std::uint32_t, StoredNodeAmount> nodes;
    Status loaded = run_query(db, "SELECT id, amount, updated FROM resource_nodes", [&](ColumnReader& columns) {
        // Narrowing keeps the low bits.
        const auto id = static_cast<std::uint32_t>(columns.integer(0));
        const StoredNodeAmount stored{columns.real(1), columns.integer(2)};
        if (Status read = columns.status(); !read) return read;
        nodes[id] = stored;
        return Status{};
    });
    if (!loaded) return std::move(loaded).take_error();
    return nodes;
}

Status save_resource_nodes(Database& db, std::span<const NodeAmount> rows, std::int64_t now) {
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

/*
 * Reads and writes (owner, guest) permission pairs; one lambda binds the pair for either the grant
 * or the revoke statement.
 */
#include "db/permissions.h"

#include "db/run.h"

namespace ilvo {

Result<std::vector<Permission>> load_permissions(Database& db) {
    return load_rows<Permission>(db, "SELECT owner, guest FROM permissions", [](ColumnReader& columns) {
        return Permission{columns.integer(0), columns.integer(1)};
    });
}

Status set_permission(Database& db, std::int64_t owner, std::int64_t guest, bool allowed) {
    // Both statements take owner as ?1 and guest as ?2, so the binding below serves either choice.
    const std::string_view sql = allowed ? "INSERT OR IGNORE INTO permissions (owner, guest) VALUES (?1, ?2)"
                                         : "DELETE FROM permissions WHERE owner = ?1 AND guest = ?2";
    return run_statement(db, sql, [&](Statement& statement) {
        statement.bind_integer(1, owner);
        statement.bind_integer(2, guest);
    });
}

}  // namespace ilvo

#pragma once
// The `permissions` table: the (owner, guest) pairs where the guest may use
// the owner's machines.

#include "common/result.h"
#include "db/database.h"

#include <cstdint>
#include <vector>

namespace ilvo {

struct Permission {
    std::int64_t owner = 0;
    std::int64_t guest = 0;
};

Result<std::vector<Permission>> load_permissions(Database& db);
// Grants (a second grant changes nothing) or revokes (a missing pair is no error).
Status set_permission(Database& db, std::int64_t owner, std::int64_t guest, bool allowed);

}  // namespace ilvo

#pragma once
// The `resource_nodes` table: each node's amount and when it was written, so
// that the nodes regrow over the time the server was down.

#include "common/result.h"
#include "db/database.h"

#include <cstdint>
#include <map>
#include <span>

namespace ilvo {

struct StoredNodeAmount {
    float amount = 0.0f;
    std::int64_t updated = 0;  // UNIX seconds of the save
};

struct NodeAmount {
    std::uint32_t id = 0;  // the node's index
    float amount = 0.0f;
};

// Node index to its stored amount; a later row of the same index wins.
Result<std::map<std::uint32_t, StoredNodeAmount>> load_resource_nodes(Database& db);
// All rows or none, each stamped with the same time.
Status save_resource_nodes(Database& db, std::span<const NodeAmount> rows, std::int64_t now);

}  // namespace ilvo

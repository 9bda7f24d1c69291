#pragma once
// The `chest_items` table: a chest's store under its piece id; a kiln's input
// store under its piece id and its output store under the negated id.

#include "common/result.h"
#include "db/database.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace ilvo {

// Piece id to stored inventory text.
Result<std::map<std::int64_t, std::string>> load_chest_items(Database& db);
Status save_chest(Database& db, std::int64_t piece_id, std::string_view inventory);

}  // namespace ilvo

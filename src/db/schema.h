#pragma once
// The game's tables and the numbered steps that bring a file from any older
// layout to this build's. The file records its layout in PRAGMA user_version:
// 0 for files written before the layout was numbered.

#include "common/result.h"
#include "db/database.h"

#include <cstdint>

namespace ilvo {

// The layout this build writes and reads.
inline constexpr std::int64_t SCHEMA_VERSION = 2;

// Creates the tables a new file lacks and runs every step above the file's
// version, each in its own transaction together with its new version number.
// A file from a newer build is refused untouched, and a step that fails
// leaves the file at the last finished step and is returned.
Status bring_schema_up_to_date(Database& db);

}  // namespace ilvo

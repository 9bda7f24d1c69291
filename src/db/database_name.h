#pragma once
// The name SQLite gives a database's file, learnt before anything opens it.

#include "common/result.h"

#include <string>

namespace ilvo {

// The full path SQLite opens for `path` (a plain path or a "file:" URI),
// symbolic links resolved: the name it names the log ("-wal") and the log's
// index ("-shm") after. Empty for a database in memory or a temporary one.
// SQLite works the name out through a file system of our own whose open
// only notes it, so nothing is opened or created. A URI that picks a file
// system of its own ("vfs=") bypasses that one: its file is opened with
// `open_flags` and closed again, and named by the open connection.
Result<std::string> database_file_name(const std::string& path, int open_flags);

}  // namespace ilvo

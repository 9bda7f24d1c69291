#pragma once
// The locks that keep a second server off a database, held for as long as
// the Database lives: one on the file and one on the name it was opened by.
//
// DatabaseLock is an flock on the database file itself. It sits on the file
// and not on a name, so every path that reaches the file (a hard link, a
// symlink, a bind mount, the new name after a rename) meets the same lock.
// SQLite's own locks are POSIX record locks, which flock never meets: the
// server's connections (the writer and the checkpointer) and outside readers
// share the file as before. But closing any descriptor of the file drops
// every POSIX lock the process holds on it, SQLite's included, so the
// process keeps one lock descriptor per file, shared by all its holders, and
// closes it only when the last of them lets go, after their connections.
//
// DatabaseNameLock is an flock on "<name>-lock" beside the name SQLite
// opened the file by. SQLite names the log and its index after that name
// ("<name>-wal", "<name>-shm"), not after the file: a server whose file is
// renamed keeps writing its log under the old name, where a server started
// on a new file or a backup of that name would take the log for its own. The
// lock file is taken before SQLite opens anything and given up only after
// the last connection has closed, since SQLite removes the log and its index
// by name as it closes; it is never removed, or two servers could lock two
// files of one name. SQLite never opens it, so its descriptor may close at
// any time. It holds a name only within its folder: a folder renamed under
// the server takes the lock file along, and a server started at the old path
// has a name, a lock and a log of its own (db/checkpointer.h leaves that log
// alone).

#include "common/file_descriptor.h"
#include "common/file_identity.h"
#include "common/result.h"

#include <string>

namespace ilvo {

// What a connection may do with the file, and who may use it meanwhile.
enum class DatabaseAccess {
    // Reads only: the file must exist and opens read-only; its schema is
    // neither created nor brought up to date, and its log is left alone. Any
    // number of readers at once, but none beside a writer.
    read_only,
    // The server's: creates the file when missing, brings its schema up to
    // date, copies its log on a thread of its own, and keeps every other
    // open out until it closes. The system drops the lock with the process,
    // so a file left by a crashed server opens again.
    sole_writer,
};

// The error of an open while a writer holds the file or its name, or of a
// writer's open while another connection holds either.
inline constexpr const char* DATABASE_IN_USE = "database is in use by another server";

class DatabaseLock {
public:
    // Holds nothing: a database in memory needs no lock.
    DatabaseLock() = default;
    DatabaseLock(DatabaseLock&& other) noexcept;
    DatabaseLock& operator=(DatabaseLock&& other) noexcept;
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;
    ~DatabaseLock();

    // Takes the lock of the database file at `file`, or fails at once with
    // DATABASE_IN_USE while a holder it conflicts with lives, in this
    // process or another.
    static Result<DatabaseLock> claim(const std::string& file, DatabaseAccess access);

    // Whether the file at `path` now is the one this lock holds.
    bool holds_file_at(const std::string& path) const;

private:
    explicit DatabaseLock(FileIdentity file) : file_(file), held_(true) {}
    void release();

    FileIdentity file_;
    bool held_ = false;
};

class DatabaseNameLock {
public:
    // Holds nothing: a database in memory, or a reader's of a name no server
    // has opened.
    DatabaseNameLock() = default;

    // Takes the lock of the name `file` (the full path SQLite opens, see
    // db/database_name.h), or fails at once with DATABASE_IN_USE while a
    // holder it conflicts with lives, in this process or another. A writer
    // creates the lock file when it is missing; a reader creates nothing,
    // and none is there only where no server has opened the name.
    static Result<DatabaseNameLock> claim(const std::string& file, DatabaseAccess access);

private:
    explicit DatabaseNameLock(FileDescriptor descriptor) : descriptor_(std::move(descriptor)) {}

    FileDescriptor descriptor_;
};

}  // namespace ilvo

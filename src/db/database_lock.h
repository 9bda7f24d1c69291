#pragma once
// The lock that keeps a second server off a database file: an flock on a
// file beside it ("<database>-lock"), held for as long as the Database
// lives. A lock of its own rather than SQLite's, so that the server's own
// connections (the writer and the checkpointer) share the file freely while
// every other open fails at once. The lock lives in a file of its own
// because closing any descriptor of the database file would drop the
// process's SQLite locks on it; the lock file is left in place, as removing
// it would let two servers lock two different files of one name.

#include "common/result.h"

#include <string>

namespace ilvo {

// Who may use the file while this connection is open.
enum class DatabaseAccess {
    // Any number of shared connections at once, but none beside a server.
    shared,
    // This connection alone, until it closes: the server that owns the world
    // keeps every other open out. The operating system drops the lock with
    // the process, so a file left by a crashed server opens again.
    exclusive,
};

// The error of an open while a server holds the file, or of a server's open
// while another connection holds it.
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

    // Takes the lock of the database file at `file` (a resolved path), or
    // fails at once with DATABASE_IN_USE while a holder it conflicts with
    // lives.
    static Result<DatabaseLock> claim(const std::string& file, DatabaseAccess access);

private:
    explicit DatabaseLock(int descriptor) : descriptor_(descriptor) {}
    void release();

    int descriptor_ = -1;
};

}  // namespace ilvo

#pragma once
// The server's database: one SQLite connection with its statement cache,
// created or opened with the game's schema by `open_database`. Only the
// server thread uses it, so the connection runs without SQLite's mutex. A
// database in a file also holds its locks, and a writer's its checkpointer.

#include "common/result.h"
#include "db/database_lock.h"
#include "db/lock_waits.h"
#include "db/log_clock.h"
#include "db/statement.h"
#include "db/statement_cache.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace ilvo {

class Checkpointer;

class Database {
public:
    Database(Database&&) noexcept;
    // Closes what this one holds first, in the order of its closing.
    Database& operator=(Database&& other) noexcept;
    ~Database();

    // Runs a script of one or more statements that bind nothing.
    Status execute(const char* sql);
    Result<Statement> prepare(std::string_view sql);
    Result<CachedStatement> prepare_cached(std::string_view sql);

    std::int64_t last_insert_rowid() const;
    bool in_transaction() const;
    const StatementCache& statement_cache() const { return *cache_; }

    // How long statements may wait from now on for a lock another
    // connection holds (db/lock_waits.h).
    void allow_lock_waits(LockWaits waits);
    const LockWaitCounts& lock_wait_counts() const { return lock_waiter_->counts(); }

private:
    friend Result<Database> open_database(const std::string& path, DatabaseAccess access, LogClock log_clock);
    struct Close {
        void operator()(sqlite3* db) const;
    };
    explicit Database(sqlite3* db);

    // Released in reverse: the cached statements are finalized first, the
    // checkpointer's connection closes before the writer's, so that the
    // writer's close is the last and empties the log, the busy handler
    // outlives the connection that calls it, and the locks go when no
    // connection is left, the name's last, once SQLite has removed the log
    // it named after it.
    DatabaseNameLock name_lock_;
    DatabaseLock lock_;
    std::unique_ptr<LockWaiter> lock_waiter_;  // the connection's busy handler
    std::unique_ptr<sqlite3, Close> db_;
    std::unique_ptr<Checkpointer> checkpointer_;
    std::unique_ptr<StatementCache> cache_;
};

// Opens the file (a plain path or a "file:" URI). A sole writer creates it
// and the directories above it when missing, brings the schema up to date
// and starts the checkpointer, whose reports `log_clock` spaces.
Result<Database> open_database(const std::string& path, DatabaseAccess access, LogClock log_clock = steady_log_clock());

}  // namespace ilvo

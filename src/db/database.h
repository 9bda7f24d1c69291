#pragma once
// The server's database: one SQLite connection with its statement cache,
// created or opened with the game's schema by `open_database`. Only the
// server thread uses it, so the connection runs without SQLite's mutex.

#include "common/result.h"
#include "db/statement.h"
#include "db/statement_cache.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;

namespace ilvo {

// Who may use the file while this connection is open.
enum class DatabaseAccess {
    shared,
    // This connection alone, until it closes: the server that owns the world
    // keeps every other connection out, and its own writes never wait for a
    // lock. The operating system drops the lock with the process, so a file
    // left by a crashed server opens again.
    exclusive,
};

// The error of an exclusive open while another connection uses the file.
inline constexpr const char* DATABASE_IN_USE = "database is in use by another server";

class Database {
public:
    Database(Database&&) noexcept = default;
    Database& operator=(Database&&) noexcept = default;

    // Runs a script of one or more statements that bind nothing.
    Status execute(const char* sql);
    Result<Statement> prepare(std::string_view sql);
    Result<CachedStatement> prepare_cached(std::string_view sql);

    std::int64_t last_insert_rowid() const;
    bool in_transaction() const;
    const StatementCache& statement_cache() const { return *cache_; }

private:
    friend Result<Database> open_database(const std::string& path, DatabaseAccess access);
    struct Close {
        void operator()(sqlite3* db) const;
    };
    explicit Database(sqlite3* db);

    // Declared after the connection, so the cached statements are finalized first.
    std::unique_ptr<sqlite3, Close> db_;
    std::unique_ptr<StatementCache> cache_;
};

// Opens the file (a plain path or a "file:" URI), creating it and the
// directories above it when missing, and brings the schema up to date.
Result<Database> open_database(const std::string& path, DatabaseAccess access = DatabaseAccess::shared);

}  // namespace ilvo

#pragma once
// Prepared statements kept for reuse by their SQL text, the least recently
// used one dropped beyond the capacity. The batch writers take their
// statement from here, so an autosave prepares nothing after its first run.

#include "common/result.h"
#include "db/statement.h"

#include <cstddef>
#include <list>
#include <string_view>

struct sqlite3;

namespace ilvo {

class StatementCache {
public:
    static constexpr std::size_t CAPACITY = 16;

    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // Hands out the statement of `sql`, preparing it when it is not cached;
    // while out it is not in the cache.
    Result<Statement> take(sqlite3* db, std::string_view sql);
    // Takes a statement back, reset and with its values unbound, as the most
    // recently used one.
    void put_back(Statement statement);

    std::size_t size() const { return entries_.size(); }
    bool contains(std::string_view sql) const;

private:
    std::list<Statement> entries_;  // most recently used first
};

// A statement taken from the cache for the length of a scope; it goes back
// when the scope ends, on every road out of it.
class CachedStatement {
public:
    CachedStatement(StatementCache& cache, Statement statement) : cache_(&cache), statement_(std::move(statement)) {}
    CachedStatement(CachedStatement&& other) noexcept;
    CachedStatement& operator=(CachedStatement&&) = delete;
    CachedStatement(const CachedStatement&) = delete;
    CachedStatement& operator=(const CachedStatement&) = delete;
    ~CachedStatement();

    Statement& operator*() { return statement_; }
    Statement* operator->() { return &statement_; }

private:
    StatementCache* cache_;
    Statement statement_;
};

}  // namespace ilvo

/*
 * Holds prepared statements in a list, searched linearly by SQL text. take moves a match out or
 * prepares a persistent statement, put_back resets one and puts it in front, and CachedStatement's
 * destructor calls put_back.
 */
#include "db/statement_cache.h"

#include <algorithm>
#include <utility>

namespace ilvo {

Result<Statement> StatementCache::take(sqlite3* db, std::string_view sql) {
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [sql](const Statement& entry) { return entry.sql() == sql; });
    if (found == entries_.end()) return Statement::prepare(db, sql, StatementLifetime::cached);
    Statement statement = std::move(*found);
    entries_.erase(found);
    return statement;
}

void StatementCache::put_back(Statement statement) {
    statement.reset();
    entries_.push_front(std::move(statement));
    // Past 16 entries, the back one, which was returned longest ago, is destroyed and so
    // finalized.
    if (entries_.size() > CAPACITY) entries_.pop_back();
}

bool StatementCache::contains(std::string_view sql) const {
    return std::any_of(entries_.begin(), entries_.end(), [sql](const Statement& entry) { return entry.sql() == sql; });
}

CachedStatement::CachedStatement(CachedStatement&& other) noexcept
    : cache_(std::exchange(other.cache_, nullptr)), statement_(std::move(other.statement_)) {}

CachedStatement::~CachedStatement() {
    // A moved-from wrapper has a null cache, so each statement goes back once.
    if (cache_ != nullptr) cache_->put_back(std::move(statement_));
}

}  // namespace ilvo

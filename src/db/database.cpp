#include "db/database.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "common/utf8_text.h"
#include "db/schema.h"

namespace ilvo {
namespace {

// unicode_lower(text): the full Unicode lower case that the login compares
// names in, for the schema step that fills the accounts' name keys.
void unicode_lower(sqlite3_context* context, int, sqlite3_value** args) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(args[0]));
    if (text == nullptr) return sqlite3_result_null(context);
    const std::string lower =
        lower_case_text(std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(args[0]))));
    sqlite3_result_text(context, lower.data(), static_cast<int>(lower.size()), SQLITE_TRANSIENT);
}

// A URI names its file only after decoding, so its parent is not a directory to create.
bool is_uri(const std::string& path) { return path.starts_with("file:"); }

void create_parent_directories(const std::string& path) {
    if (is_uri(path)) return;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (parent.empty()) return;
    // A failure shows up, with SQLite's text, in the open that follows.
    std::error_code ignored;
    std::filesystem::create_directories(parent, ignored);
}

// Takes the write lock at once and keeps it until the connection closes. In
// exclusive locking mode the WAL index lives in this connection's memory
// rather than in a shared file, so nobody else can join even as a reader.
// No busy timeout is set: a held file fails here at once.
Status claim_exclusive(sqlite3* db) {
    if (sqlite3_exec(db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return Error{sqlite3_errmsg(db)};
    }
    const int code = sqlite3_exec(db, "BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr);
    if ((code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED) return Error{DATABASE_IN_USE};
    if (code != SQLITE_OK) return Error{sqlite3_errmsg(db)};
    return {};
}

// SQLite counts its heap process-wide behind a global mutex taken on every
// allocation, which costs an autosave's hit-point writes about a tenth of
// their time; the game reads no such count. The switch works only before
// SQLite starts up: once it has, the call changes nothing.
void skip_memory_statistics() {
    static const int configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)configured;
}

}  // namespace

void Database::Close::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

Database::Database(sqlite3* db) : db_(db), cache_(std::make_unique<StatementCache>()) {}

Status Database::execute(const char* sql) {
    if (sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        return Error{sqlite3_errmsg(db_.get())};
    }
    return {};
}

Result<Statement> Database::prepare(std::string_view sql) {
    return Statement::prepare(db_.get(), sql, StatementLifetime::single_use);
}

Result<CachedStatement> Database::prepare_cached(std::string_view sql) {
    Result<Statement> statement = cache_->take(db_.get(), sql);
    if (!statement) return std::move(statement).take_error();
    return CachedStatement(*cache_, std::move(statement).value());
}

std::int64_t Database::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_.get()); }

bool Database::in_transaction() const { return sqlite3_get_autocommit(db_.get()) == 0; }

Result<Database> open_database(const std::string& path, DatabaseAccess access) {
    create_parent_directories(path);
    skip_memory_statistics();
    sqlite3* handle = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const int code = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    // The handle exists even when the open fails; it carries the error text and must be closed.
    Database db(handle);
    if (code != SQLITE_OK) {
        return Error{handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(code)};
    }
    const int function_flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (sqlite3_create_function_v2(handle, "unicode_lower", 1, function_flags, nullptr, unicode_lower, nullptr, nullptr,
                                   nullptr) != SQLITE_OK) {
        return Error{sqlite3_errmsg(handle)};
    }
    // Before the schema, so that the WAL index is never shared.
    if (access == DatabaseAccess::exclusive) {
        if (Status claimed = claim_exclusive(handle); !claimed) return std::move(claimed).take_error();
    }
    if (Status schema = bring_schema_up_to_date(db); !schema) return std::move(schema).take_error();
    return db;
}

}  // namespace ilvo

#include "db/database.h"

#include <sqlite3.h>

#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "common/utf8_text.h"
#include "db/checkpointer.h"
#include "db/database_name.h"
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

// The file SQLite resolved the name to; none for a database in memory or a
// temporary one.
std::string resolved_file(sqlite3* db) {
    const char* file = sqlite3_db_filename(db, "main");
    return file != nullptr ? file : "";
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

Database::Database(sqlite3* db)
    : lock_waiter_(std::make_unique<LockWaiter>()), db_(db), cache_(std::make_unique<StatementCache>()) {
    if (db != nullptr) lock_waiter_->attach(db);
}

Database::Database(Database&&) noexcept = default;

Database::~Database() = default;

Database& Database::operator=(Database&& other) noexcept {
    Database taken(std::move(other));
    std::swap(name_lock_, taken.name_lock_);
    std::swap(lock_, taken.lock_);
    std::swap(lock_waiter_, taken.lock_waiter_);
    std::swap(db_, taken.db_);
    std::swap(checkpointer_, taken.checkpointer_);
    std::swap(cache_, taken.cache_);
    return *this;
}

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

void Database::allow_lock_waits(LockWaits waits) { lock_waiter_->allow(std::move(waits)); }

Result<Database> open_database(const std::string& path, DatabaseAccess access, LogClock log_clock) {
    const bool writer = access == DatabaseAccess::sole_writer;
    skip_memory_statistics();
    if (writer) create_parent_directories(path);
    const int mode = writer ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
    Result<std::string> named = database_file_name(path, mode);
    if (!named) return std::move(named).take_error();
    const std::string& file = *named;
    // Before SQLite opens or creates anything: a server whose file was
    // renamed away from this name still writes its log under it.
    DatabaseNameLock name_lock;
    if (!file.empty()) {
        Result<DatabaseNameLock> claimed = DatabaseNameLock::claim(file, access);
        if (!claimed) return std::move(claimed).take_error();
        name_lock = std::move(*claimed);
    }
    sqlite3* handle = nullptr;
    const int code = sqlite3_open_v2(path.c_str(), &handle, mode | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle exists even when the open fails; it carries the error text and must be closed.
    Database db(handle);
    db.name_lock_ = std::move(name_lock);
    if (code != SQLITE_OK) {
        return Error{handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(code)};
    }
    // The name changed since it was locked (a symlink on the way moved): the
    // log would go by a name this server does not hold.
    if (resolved_file(handle) != file) return Error{fmt::format("{} moved while it was being opened", path)};
    const int function_flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    if (sqlite3_create_function_v2(handle, "unicode_lower", 1, function_flags, nullptr, unicode_lower, nullptr, nullptr,
                                   nullptr) != SQLITE_OK) {
        return Error{sqlite3_errmsg(handle)};
    }
    // Before the schema step, which may write.
    if (!file.empty()) {
        Result<DatabaseLock> lock = DatabaseLock::claim(file, access);
        if (!lock) return std::move(lock).take_error();
        db.lock_ = std::move(*lock);
    }
    if (!writer) return db;
    if (Status schema = bring_schema_up_to_date(db); !schema) return std::move(schema).take_error();
    if (!file.empty()) {
        Result<std::unique_ptr<Checkpointer>> checkpointer =
            Checkpointer::start(handle, file, db.lock_, std::move(log_clock));
        if (!checkpointer) return std::move(checkpointer).take_error();
        db.checkpointer_ = std::move(*checkpointer);
    }
    return db;
}

}  // namespace ilvo

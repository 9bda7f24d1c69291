/*
 * Wraps the SQLite C API. A Statement owns one sqlite3_stmt, finalizes it when destroyed or
 * assigned over, and keeps the first failed bind so the next step reports it instead of executing.
 * run steps once and resets. reset also clears the bindings and any pending bind error.
 * ColumnReader checks each column's storage class, keeps the first mismatch as the row's error and
 * hands back defaults. REAL values become floats through nearest_float.
 */
#include "db/statement.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <limits>
#include <utility>

namespace ilvo {
namespace {

const char* storage_class_name(int storage_class) {
    switch (storage_class) {
        case SQLITE_INTEGER: return "INTEGER";
        case SQLITE_FLOAT: return "REAL";
        case SQLITE_TEXT: return "TEXT";
        case SQLITE_BLOB: return "BLOB";
        // SQLITE_NULL lands here, as does any other code.
        default: return "NULL";
    }
}

// Rounds to the nearest float as IEEE 754 does, also beyond the float range
// where a plain cast is undefined: within half a step above the largest float
// to that float, further out to infinity.
float nearest_float(double value) {
    constexpr double largest = static_cast<double>(std::numeric_limits<float>::max());
    // Floats at the top of the range are 2^104 apart, so largest + 2^103 is the midpoint to the
    // next step. From there round-to-nearest overflows, and ties-to-even also picks infinity,
    // since the largest float's mantissa is odd.
    constexpr double halfway = largest + 0x1p103;
    constexpr float infinity = std::numeric_limits<float>::infinity();
    if (value >= halfway) return infinity;
    if (value <= -halfway) return -infinity;
    // Between the largest float and the midpoint, the nearest value is the largest float itself.
    if (value > largest) return std::numeric_limits<float>::max();
    if (value < -largest) return -std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

}  // namespace

Result<Statement> Statement::prepare(sqlite3* db, std::string_view sql, StatementLifetime lifetime) {
    // The persistent flag marks statements that the cache keeps. Single-use ones pass no flags.
    const unsigned flags = lifetime == StatementLifetime::cached ? SQLITE_PREPARE_PERSISTENT : 0u;
    sqlite3_stmt* handle = nullptr;
    // The length is passed, so the view needs no terminating null. The tail pointer is null, so
    // only the first statement in the text is compiled.
    const int code = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), flags, &handle, nullptr);
    if (code != SQLITE_OK) {
        // Finalizing a null handle does nothing, so this covers whatever prepare left.
        sqlite3_finalize(handle);
        // The message is copied at once, before a later call on the connection replaces it.
        return Error{sqlite3_errmsg(db)};
    }
    return Statement(db, handle);
}

// The source is left with a null handle, so its destructor finalizes nothing.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), handle_(std::exchange(other.handle_, nullptr)), bind_error_(std::move(other.bind_error_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The handle held before is finalized so that it is not lost.
        sqlite3_finalize(handle_);
        db_ = other.db_;
        handle_ = std::exchange(other.handle_, nullptr);
        bind_error_ = std::move(other.bind_error_);
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(handle_); }

void Statement::note_bind(int code) {
    // Later failures still run their binds but leave the first message in place.
    if (code != SQLITE_OK && !bind_error_) bind_error_ = sqlite3_errmsg(db_);
}

void Statement::bind_integer(int index, std::int64_t value) { note_bind(sqlite3_bind_int64(handle_, index, value)); }

void Statement::bind_real(int index, double value) { note_bind(sqlite3_bind_double(handle_, index, value)); }

// SQLite binds NULL for a null pointer, which an empty view or span may
// carry; an empty value is bound from a pointer that is never null.
void Statement::bind_text(int index, std::string_view value) {
    const char* bytes = value.empty() ? "" : value.data();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's view may end before the step.
    note_bind(sqlite3_bind_text64(handle_, index, bytes, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::bind_blob(int index, std::span<const std::uint8_t> value) {
    static constexpr std::uint8_t NO_BYTES[1] = {};
    const std::uint8_t* bytes = value.empty() ? NO_BYTES : value.data();
    note_bind(sqlite3_bind_blob64(handle_, index, bytes, value.size(), SQLITE_TRANSIENT));
}

void Statement::bind_null(int index) { note_bind(sqlite3_bind_null(handle_, index)); }

void Statement::bind_optional_integer(int index, const std::optional<std::int64_t>& value) {
    if (value) {
        bind_integer(index, *value);
    } else {
        bind_null(index);
    }
}

void Statement::bind_optional_text(int index, const std::optional<std::string>& value) {
    if (value) {
        bind_text(index, *value);
    } else {
        bind_null(index);
    }
}

Result<bool> Statement::step() {
    // The pending bind error is returned once and cleared, without stepping, so the following step
    // executes.
    if (bind_error_) return Error{*std::exchange(bind_error_, std::nullopt)};
    const int code = sqlite3_step(handle_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    return Error{sqlite3_errmsg(db_)};
}

Status Statement::run() {
    Result<bool> stepped = step();
    // The error text is taken before the reset, which may replace it.
    Status result = stepped ? Status{} : Status{std::move(stepped).take_error()};
    // The reset lets a cached statement run again. The bound values stay.
    sqlite3_reset(handle_);
    return result;
}

void Statement::reset() {
    sqlite3_reset(handle_);
    // Bindings and any pending bind error are dropped, so a statement that is put back carries
    // nothing into its next use.
    sqlite3_clear_bindings(handle_);
    bind_error_.reset();
}

std::string_view Statement::sql() const { return sqlite3_sql(handle_); }

bool ColumnReader::expect(int column, int storage_class, bool null_allowed) {
    const int found = sqlite3_column_type(statement_, column);
    if (found == storage_class) return true;
    // An INTEGER is a number a REAL column can hold exactly enough; SQLite
    // itself stores integral REAL values that way.
    if (storage_class == SQLITE_FLOAT && found == SQLITE_INTEGER) return true;
    // An allowed NULL returns false without an error, and the optional readers turn that into
    // nullopt.
    if (found == SQLITE_NULL && null_allowed) return false;
    // Only the row's first mismatch is kept.
    if (!error_) {
        error_ =
            fmt::format("column {} (index {}) holds {} where {} is expected", sqlite3_column_name(statement_, column),
                        column, storage_class_name(found), storage_class_name(storage_class));
    }
    return false;
}

std::int64_t ColumnReader::integer(int column) {
    return expect(column, SQLITE_INTEGER, false) ? sqlite3_column_int64(statement_, column) : 0;
}

std::optional<std::int64_t> ColumnReader::optional_integer(int column) {
    if (!expect(column, SQLITE_INTEGER, true)) return std::nullopt;
    return sqlite3_column_int64(statement_, column);
}

float ColumnReader::real(int column) {
    return expect(column, SQLITE_FLOAT, false) ? nearest_float(sqlite3_column_double(statement_, column)) : 0.0f;
}

std::optional<float> ColumnReader::optional_real(int column) {
    if (!expect(column, SQLITE_FLOAT, true)) return std::nullopt;
    return nearest_float(sqlite3_column_double(statement_, column));
}

std::string ColumnReader::text(int column) {
    if (!expect(column, SQLITE_TEXT, false)) return {};
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // The byte count is read after the text pointer, as SQLite requires after a conversion, and
    // any embedded null bytes are kept.
    return std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

std::optional<std::string> ColumnReader::optional_text(int column) {
    // A NULL is checked here first; text still refuses any other storage class.
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
    return text(column);
}

std::vector<std::uint8_t> ColumnReader::blob(int column) {
    if (!expect(column, SQLITE_BLOB, false)) return {};
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
    return std::vector<std::uint8_t>(bytes, bytes + sqlite3_column_bytes(statement_, column));
}

Status ColumnReader::status() const {
    if (error_) return Error{*error_};
    return {};
}

}  // namespace ilvo

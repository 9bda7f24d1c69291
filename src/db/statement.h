#pragma once
// A prepared SQLite statement owned by value, and the checked reading of its
// result columns. Every statement of the game is fixed text; values only ever
// enter through the bind calls.

#include "common/result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ilvo {

// How long a prepared statement is meant to live; SQLite places long-lived
// ones where they do not fragment its memory.
enum class StatementLifetime { single_use, cached };

class Statement {
public:
    static Result<Statement> prepare(sqlite3* db, std::string_view sql, StatementLifetime lifetime);

    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1, as ?N in the text. A failing bind is
    // kept and reported by the next step, so callers bind without checking.
    void bind_integer(int index, std::int64_t value);
    void bind_real(int index, double value);
    void bind_text(int index, std::string_view value);
    void bind_blob(int index, std::span<const std::uint8_t> value);
    void bind_null(int index);
    void bind_optional_integer(int index, const std::optional<std::int64_t>& value);
    void bind_optional_text(int index, const std::optional<std::string>& value);

    // One step: true when a result row is ready, false when the statement is done.
    Result<bool> step();
    // Steps a statement that returns no rows to its end and makes it ready to run again.
    Status run();
    // Makes the statement ready to run again and forgets its bound values.
    void reset();

    sqlite3_stmt* handle() const { return handle_; }
    std::string_view sql() const;

private:
    Statement(sqlite3* db, sqlite3_stmt* handle) : db_(db), handle_(handle) {}
    void note_bind(int code);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* handle_ = nullptr;
    std::optional<std::string> bind_error_;
};

// Reads the columns of the current row with the storage class each field
// needs. The first NULL in a required column, or value of another storage
// class, is kept as the row's error; the fields read after it are defaults
// and the caller drops the row when `status` fails.
class ColumnReader {
public:
    explicit ColumnReader(const Statement& statement) : statement_(statement.handle()) {}

    std::int64_t integer(int column);
    std::optional<std::int64_t> optional_integer(int column);
    // REAL values come back as the nearest 32-bit float.
    float real(int column);
    std::optional<float> optional_real(int column);
    std::string text(int column);
    std::optional<std::string> optional_text(int column);
    std::vector<std::uint8_t> blob(int column);

    Status status() const;

private:
    bool expect(int column, int storage_class, bool null_allowed);

    sqlite3_stmt* statement_;
    std::optional<std::string> error_;
};

// Steps a query to its end, handing each row to `read_row`, which returns
// the row's Status; the first failing step or row ends the reading.
template <class ReadRow>
Status for_each_row(Statement& statement, ReadRow&& read_row) {
    for (;;) {
        Result<bool> has_row = statement.step();
        if (!has_row) return std::move(has_row).take_error();
        if (!*has_row) return {};
        ColumnReader columns(statement);
        if (Status row = read_row(columns); !row) return row;
    }
}

}  // namespace ilvo

/*
 * Test helpers for the database. Raw SQLite scripts run beside the Database wrapper, statements
 * run through it with gtest assertions, and single-value queries throw when preparing, stepping or
 * reading fails. DatabaseTest opens the database in its own temporary directory in SetUp, and
 * tests reach it through db() only after that.
 */
#include "db_fixture.h"

#include "db/statement.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

namespace ilvo::test {

void run_raw_sql(const std::string& path, const char* sql) {
    sqlite3* raw = nullptr;
    // ASSERT_* only returns from this helper on failure, so the calling test keeps running after a
    // failed script.
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    char* message = nullptr;
    const int code = sqlite3_exec(raw, sql, nullptr, nullptr, &message);
    // The message is copied before sqlite3_free releases it. The connection is closed before the
    // final assertion, so a failed script does not leave it open.
    const std::string text = message != nullptr ? message : "";
    sqlite3_free(message);
    sqlite3_close(raw);
    ASSERT_EQ(code, SQLITE_OK) << text;
}

void execute(Database& db, const char* sql) {
    const Status status = db.execute(sql);
    ASSERT_TRUE(status.ok()) << status.error() << "\n" << sql;
}

namespace {

template <class Read>
auto query_first(Database& db, const std::string& sql, Read read) {
    Result<Statement> statement = db.prepare(sql);
    // These are exceptions rather than ASSERTs because gtest's ASSERT macros only work in
    // functions returning void, and this helper returns a value.
    if (!statement) throw std::runtime_error(statement.error() + ": " + sql);
    Result<bool> row = statement->step();
    if (!row || !*row) throw std::runtime_error("no row: " + sql);
    ColumnReader columns(*statement);
    auto value = read(columns);
    if (Status read_status = columns.status(); !read_status) throw std::runtime_error(read_status.error());
    return value;
}

}  // namespace

std::int64_t query_integer(Database& db, const std::string& sql) {
    return query_first(db, sql, [](ColumnReader& columns) { return columns.integer(0); });
}

std::string query_text(Database& db, const std::string& sql) {
    return query_first(db, sql, [](ColumnReader& columns) { return columns.text(0); });
}

std::int64_t count_rows(Database& db, const std::string& table) {
    return query_integer(db, "SELECT COUNT(*) FROM " + table);
}

// Size plus std::hash of the bytes is enough to tell a change within one test run, because
// std::hash values need not match across runs.
std::string digest_of(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    return fmt::format("{} bytes, {:x}", bytes.size(), std::hash<std::string>{}(bytes));
}

// db() dereferences db_ without checking it, so it is usable only after this SetUp succeeds.
void DatabaseTest::SetUp() {
    Result<Database> opened = open_database(database_path(), DatabaseAccess::sole_writer);
    ASSERT_TRUE(opened.ok()) << opened.error();
    db_.emplace(std::move(opened).value());
}

}  // namespace ilvo::test

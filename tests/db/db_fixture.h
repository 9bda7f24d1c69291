#pragma once
// A fresh temporary directory per test, with the database opened in it, and
// small query helpers for checking what the operations stored.

#include "db/database.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ilvo::db_test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Runs a script on a file with SQLite alone, as an older server would have.
void run_raw_sql(const std::string& path, const char* sql);

void execute(Database& db, const char* sql);
std::int64_t query_integer(Database& db, const std::string& sql);
std::string query_text(Database& db, const std::string& sql);
std::int64_t count_rows(Database& db, const std::string& table);

// A trigger that fails every write of `table` (insert, update or delete, as
// `event` says) whose row matches `when`, with the text "refused by test".
void refuse_writes(Database& db, const std::string& table, const std::string& event, const std::string& when);

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;

    std::string database_path() const { return (dir_.path() / "server.db").string(); }
    Database& db() { return *db_; }

    TempDir dir_;
    std::optional<Database> db_;
};

}  // namespace ilvo::db_test

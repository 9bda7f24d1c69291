#pragma once
// A fresh temporary directory per test, with the database opened in it, and
// small query helpers for checking what the operations stored.

#include "../support/db_triggers.h"
#include "../support/temp_dir.h"
#include "../support/test_clock.h"
#include "db/database.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace ilvo::test {

// Runs a script on a file with SQLite alone, as an older server would have.
void run_raw_sql(const std::string& path, const char* sql);

void execute(Database& db, const char* sql);
std::int64_t query_integer(Database& db, const std::string& sql);
std::string query_text(Database& db, const std::string& sql);
std::int64_t count_rows(Database& db, const std::string& table);

// A file's size and a hash of its bytes, to tell whether it changed.
std::string digest_of(const std::filesystem::path& file);

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override;

    std::string database_path() const { return (dir_.path() / "server.db").string(); }
    Database& db() { return *db_; }

    TempDir dir_;
    std::optional<Database> db_;
};

}  // namespace ilvo::test

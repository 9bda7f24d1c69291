#pragma once
// Another program writing the database: a second connection of SQLite's own
// that holds the write lock (BEGIN IMMEDIATE) until it lets go, as a sqlite3
// shell or a backup tool does.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace ilvo::test {

class HeldWriteLock {
public:
    explicit HeldWriteLock(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &connection_), SQLITE_OK);
        run("BEGIN IMMEDIATE");
    }
    ~HeldWriteLock() { sqlite3_close(connection_); }
    HeldWriteLock(const HeldWriteLock&) = delete;
    HeldWriteLock& operator=(const HeldWriteLock&) = delete;

    // Ends the transaction without writing anything.
    void let_go() { run("ROLLBACK"); }

private:
    void run(const char* sql) {
        char* message = nullptr;
        const int code = sqlite3_exec(connection_, sql, nullptr, nullptr, &message);
        const std::string text = message != nullptr ? message : "";
        sqlite3_free(message);
        EXPECT_EQ(code, SQLITE_OK) << sql << ": " << text;
    }

    sqlite3* connection_ = nullptr;
};

}  // namespace ilvo::test

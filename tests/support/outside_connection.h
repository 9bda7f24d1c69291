#pragma once
// A connection of another program to a database file, through SQLite alone,
// as a shell or a backup tool would hold it beside the server.

#include <sqlite3.h>

#include <string>

namespace ilvo::test {

class OutsideConnection {
public:
    explicit OutsideConnection(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    }
    ~OutsideConnection() { sqlite3_close_v2(db_); }
    OutsideConnection(const OutsideConnection&) = delete;
    OutsideConnection& operator=(const OutsideConnection&) = delete;

    // Runs a script: SQLite's error text, or "" when it went through.
    std::string execute(const char* sql) {
        char* message = nullptr;
        const int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
        std::string error = code == SQLITE_OK ? "" : message != nullptr ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        return error;
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace ilvo::test

#pragma once
// Another program writing the database: a second connection of SQLite's own
// that holds the write lock (BEGIN IMMEDIATE) until it lets go, as a sqlite3
// shell or a backup tool does.

#include <gtest/gtest.h>

#include <string>

#include "outside_connection.h"

namespace ilvo::test {

class HeldWriteLock {
public:
    explicit HeldWriteLock(const std::string& path) : connection_(path) {
        EXPECT_EQ(connection_.execute("BEGIN IMMEDIATE"), "");
    }

    // Ends the transaction without writing anything.
    void let_go() { EXPECT_EQ(connection_.execute("ROLLBACK"), ""); }

private:
    OutsideConnection connection_;
};

}  // namespace ilvo::test

#pragma once
// Database failures produced for real: a trigger that makes SQLite refuse a write.

#include "db/database.h"

#include <gtest/gtest.h>

#include <string>

namespace ilvo::test {

// A trigger that fails every `event` (INSERT, UPDATE, DELETE) of `table` on
// rows matching `when`, with the text "refused by test".
inline void refuse_writes(Database& db, const std::string& table, const std::string& event, const std::string& when) {
    const std::string sql = "CREATE TRIGGER refuse_" + table + " BEFORE " + event + " ON " + table + " WHEN " + when +
                            " BEGIN SELECT RAISE(ABORT, 'refused by test'); END";
    const Status created = db.execute(sql.c_str());
    ASSERT_TRUE(created.ok()) << created.error();
}

inline void allow_writes(Database& db, const std::string& table) {
    const std::string sql = "DROP TRIGGER refuse_" + table;
    const Status dropped = db.execute(sql.c_str());
    ASSERT_TRUE(dropped.ok()) << dropped.error();
}

}  // namespace ilvo::test

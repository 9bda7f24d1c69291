#pragma once
// Worlds for the rule tests: the shipped catalogues, a database file in a
// temporary directory and a fixed clock.

#include "common/console.h"
#include "db/database.h"
#include "db_triggers.h"
#include "game/world.h"
#include "items/item_catalog.h"
#include "test_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace ilvo::test {

inline std::filesystem::path shipped_data_dir() { return std::filesystem::path(ILVO_SOURCE_DIR) / "data"; }

inline ItemTable items_of(const std::filesystem::path& data_dir) {
    Result<ItemTable> items = load_item_catalog((data_dir / "items.toml").string());
    EXPECT_TRUE(items.ok()) << items.error();
    return items ? std::move(*items) : ItemTable{};
}

// Loads quietly; the tests that read the count lines capture them themselves.
inline Result<World> load_test_world(const std::string& db_path, std::span<const NodeSpot> spots = {},
                                     const std::filesystem::path& data_dir = shipped_data_dir(),
                                     std::int64_t now = TEST_NOW) {
    ConsoleCapture quiet;
    return load_world(db_path, items_of(data_dir), spots, data_dir, now);
}

inline Database open_test_database(const std::string& path) {
    Result<Database> db = open_database(path, DatabaseAccess::sole_writer);
    EXPECT_TRUE(db.ok()) << db.error();
    return std::move(db).value();
}

}  // namespace ilvo::test

#pragma once
// A test fixture with a world loaded from the shipped catalogues and a fresh
// database file in its own temporary directory.

#include "game/world.h"
#include "temp_dir.h"
#include "world_files.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ilvo::test {

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        Result<World> loaded = load_test_world(db_path());
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        world_.emplace(std::move(loaded).value());
    }

    World& world() { return *world_; }
    std::string db_path() const { return (dir_.path() / "server.db").string(); }
    std::uint16_t item(const char* id) const { return *find_item(world_->item_table, id); }

    TempDir dir_;
    std::optional<World> world_;
};

}  // namespace ilvo::test

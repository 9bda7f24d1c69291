/*
 * SetUp writes three pieces into a fresh database in a temporary directory, closes that
 * connection, and loads the world from the same file. It then gives OWNER_PLOT to KILN_OWNER;
 * ABSENT_OWNER gets no plot slot. The helpers look up machines, items and recipes in the loaded
 * world, and read chests and jobs back through world().db. reload can load the file again to check
 * what was persisted.
 */
#pragma once
// A world on the shipped catalogues with kilns stored for two owners: the
// owner's plot is loaded, the other owner is away.

#include "db/chests.h"
#include "db/machine_jobs.h"
#include "db/pieces.h"
#include "game/world.h"
#include "production/machine_state.h"
#include "temp_dir.h"
#include "world_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ilvo::test {

constexpr std::int64_t KILN_OWNER = 42;
constexpr std::int64_t ABSENT_OWNER = 43;
constexpr std::int64_t GUEST = 7;
constexpr std::int64_t STRANGER = 9;
// This index serves both plot_slots and plot_corners.
constexpr std::uint16_t OWNER_PLOT = 5;

class KilnWorld : public ::testing::Test {
protected:
    void SetUp() override {
        {
            Database db = open_test_database(path());
            kiln_ = insert(db, {KILN_OWNER, "forno_pedra", 10, 12, 1, 0, 60, 500.0f});
            chest_ = insert(db, {KILN_OWNER, "bau_pedra", 20, 20, 0, 0, 50, 200.0f});
            away_ = insert(db, {ABSENT_OWNER, "forno_madeira", 10, 12, 0, 0, 50, 300.0f});
        }
        // world_ stays empty until this point, so world() and machine() need SetUp to have run.
        world_.emplace(reload());
        world().plot_slots[OWNER_PLOT] = PlotSlot::player(KILN_OWNER);
    }

    std::string path() const { return (dir_.path() / "server.db").string(); }

    // If the load fails, a non-fatal failure carrying the load's error text is recorded.
    World reload() {
        Result<World> world = load_test_world(path());
        EXPECT_TRUE(world.ok()) << world.error();
        return std::move(world).value();
    }

    World& world() { return *world_; }
    // `at` throws for an id that has no machine state, such as a chest.
    MachineState& machine(std::uint32_t id) { return world().production.machines.at(id); }
    // The lookup is dereferenced unchecked, so `id` must name an item in the shipped catalogue.
    std::uint16_t item(const char* id) { return *find_item(world().item_table, id); }
    std::uint16_t recipe(const char* id) { return world().production.recipes.by_id.at(id); }

    // After a failed load, the EXPECT records it and an empty StoredStores is returned.
    StoredStores stored_stores() {
        Result<StoredStores> stores = load_chest_items(world().db);
        EXPECT_TRUE(stores.ok());
        return stores ? *stores : StoredStores{};
    }

    std::vector<MachineJob> stored_jobs() {
        Result<std::vector<MachineJob>> jobs = load_machine_jobs(world().db);
        EXPECT_TRUE(jobs.ok());
        return jobs ? *jobs : std::vector<MachineJob>{};
    }

    // Feet `across` metres east of the owner's kiln, at `height`.
    Vec3 beside_kiln(float across, float height = 3.0f) const {
        const PlotCorner& corner = world_->plot_corners[OWNER_PLOT];
        return Vec3{corner.x + 10.0f + across, height, corner.z + 12.0f};
    }

    TempDir dir_;
    std::optional<World> world_;
    std::uint32_t kiln_ = 0;   // owner's stone kiln, quality 60, level 1
    std::uint32_t chest_ = 0;  // owner's chest
    std::uint32_t away_ = 0;   // absent owner's wood kiln

private:
    // Pieces are inserted at TEST_NOW, and ids are narrowed to 32 bits; a failed insert records a
    // failure and returns 0.
    static std::uint32_t insert(Database& db, const PieceValues& piece) {
        Result<std::int64_t> id = insert_piece(db, piece, TEST_NOW);
        EXPECT_TRUE(id.ok()) << id.error();
        return id ? static_cast<std::uint32_t>(*id) : 0;
    }
};

}  // namespace ilvo::test

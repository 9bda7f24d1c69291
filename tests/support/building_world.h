/*
 * BuildingWorld extends WorldTest: SetUp gives plot 0 to ALICE before any test body runs, and the
 * helpers turn piece ids into table indices, slot offsets into feet positions and a full material
 * stock into an Actor for build_request. try_build hands back the raw Result for tests of
 * refusals, while build expects success and returns the placed piece. collision_ is one collision
 * world passed to every build call in a test.
 */
#pragma once
// A world loaded from the shipped catalogues and a fresh database file, with
// Alice holding plot 0, and short ways to give materials and to build.

#include "game/build_request.h"
#include "game/world.h"
#include "items/inventory.h"
#include "sim/collision.h"
#include "world_test.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace ilvo::test {

constexpr std::int64_t ALICE = 42;
constexpr std::int64_t BRUNO = 43;
constexpr std::uint16_t ALICE_PLOT = 0;

class BuildingWorld : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        world().plot_slots[ALICE_PLOT] = PlotSlot::player(ALICE);
    }

    World load() {
        Result<World> loaded = load_test_world(db_path());
        EXPECT_TRUE(loaded.ok()) << loaded.error();
        return std::move(loaded).value();
    }

    CollisionWorld& collision() { return collision_; }

    std::uint16_t type(const char* id) const { return world_->construction.piece_table.by_id.at(id); }
    const PieceDef& def(const char* id) const { return world_->construction.piece_table.pieces[type(id)]; }

    // The feet standing at a slot of the plot, on the level's floor.
    Vec3 at_slot(float ax, float az, float level = 0.0f, std::uint16_t plot = ALICE_PLOT) const {
        const PlotCorner& corner = world_->plot_corners[plot];
        // Slot offsets are added to the plot's corner and each level is 3 units up: level 1 puts
        // the feet at y = 3.
        return Vec3{corner.x + ax, level * 3.0f, corner.z + az};
    }

    // 50 of every material at the quality, in the first slots.
    ItemSlots materials(std::uint8_t quality = 50) const {
        ItemSlots slots(PLAYER_INVENTORY_SLOTS);
        std::size_t next = 0;
        for (std::uint16_t i = 0; i < world_->item_table.items.size(); ++i) {
            // Items with durability 0 count as materials; each gets a stack of 50 in the next
            // slot, and the remaining slots stay default.
            if (world_->item_table.items[i].durability == 0) slots[next++] = ItemStack{i, 50, 0, quality};
        }
        return slots;
    }

    Result<BuildOutcome> try_build(const char* kind, std::uint8_t ax, std::uint8_t az, std::uint8_t level = 0,
                                   std::uint8_t rot = 0, std::int64_t account = ALICE) {
        const std::optional<std::uint16_t> plot = find_occupant_slot(world().plot_slots, PlotSlot::player(account));
        // An account with no plot slot of its own stands at ALICE_PLOT's corner.
        const Vec3 feet = at_slot(ax, az, level, plot.value_or(ALICE_PLOT));
        // Each call makes a fresh Actor with full materials and an empty SkillSet, so stock never
        // runs low across builds and skill does not change the outcome.
        return build_request(world(), Actor{account, materials(), SkillSet{}, feet},
                             BuildRequest{type(kind), ax, az, level, rot}, collision_, {}, TEST_NOW);
    }

    PlacedPiece build(const char* kind, std::uint8_t ax, std::uint8_t az, std::uint8_t level = 0, std::uint8_t rot = 0,
                      std::int64_t account = ALICE) {
        const Result<BuildOutcome> built = try_build(kind, ax, az, level, rot, account);
        EXPECT_TRUE(built.ok()) << kind << ": " << built.error();
        // On failure the test is marked failed but goes on with a default PlacedPiece.
        return built ? built->piece : PlacedPiece{};
    }

    const std::vector<PlacedPiece>& pieces_of(std::int64_t account) {
        return world().construction.pieces_by_owner.at(account);
    }

    // Starts from an empty SceneLayout.
    CollisionWorld collision_ = build_collision_world(SceneLayout{});
};

}  // namespace ilvo::test

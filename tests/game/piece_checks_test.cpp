// The periodic piece check of the world: when it runs, and whose pieces wear.

#include "game/piece_checks.h"
#include "../support/piece_fixture.h"
#include "../support/temp_dir.h"
#include "../support/world_files.h"
#include "construction/piece_check.h"
#include "game/world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace ilvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::int64_t ALICE = 42;
constexpr std::int64_t BRUNO = 43;
constexpr std::int64_t CARLA = 44;
// A sixtieth of a second as a float: the step TicksOfTheServerLoop adds.
constexpr float TICK = 0.016666668f;

class PieceCheck : public ::testing::Test {
protected:
    // 99.502 sits 0.002 above 99.5, so one 10 s check, which takes 2/360 off, brings it below.
    // Bruno appears only on a bot slot and a vacant one, so his piece never wears.
    void SetUp() override {
        Result<World> loaded = test::load_test_world((dir_.path() / "server.db").string());
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        world_.emplace(std::move(loaded).value());
        world().construction.piece_table = test::one_type_per_kind();
        world().construction.pieces_by_owner = {
            {ALICE, {test::at_hp(1, 100.0f), test::at_hp(2, 99.502f), test::at_hp(3, 1.0f)}},
            {BRUNO, {test::at_hp(4, 99.502f)}},
            {CARLA, {test::at_hp(5, 99.502f)}},
        };
        world().plot_slots[30] = PlotSlot::player(ALICE);
        world().plot_slots[4] = PlotSlot::player(CARLA);
        world().plot_slots[7] = PlotSlot{PlotSlotKind::bot, 2, BRUNO};     // a bot keeps no account
        world().plot_slots[8] = PlotSlot{PlotSlotKind::vacant, 0, BRUNO};  // left by Bruno
    }

    World& world() { return *world_; }
    const std::vector<PlacedPiece>& pieces_of(std::int64_t account) {
        return world().construction.pieces_by_owner.at(account);
    }

    test::TempDir dir_;
    // Members are destroyed in reverse order, so world_ goes before the temporary directory that
    // holds its database.
    std::optional<World> world_;
};

// 9.5 + 0.25 = 9.75 s runs no check. The next 0.25 s reaches 10 s: one check wears 10 s worth and
// resets the timer. Only pieces that fell below 99.5 are reported.
TEST_F(PieceCheck, NothingBeforeTenSecondsThenTheWholeAccumulatedTime) {
    const auto untouched = world().construction.pieces_by_owner;
    EXPECT_THAT(tick_piece_checks(world(), 9.5f), IsEmpty());
    EXPECT_THAT(tick_piece_checks(world(), 0.25f), IsEmpty());
    EXPECT_EQ(world().construction.check_timer, 9.75f);
    EXPECT_EQ(world().construction.pieces_by_owner, untouched) << "just under the interval";

    const std::vector<PlotPieceUpdate> updates = tick_piece_checks(world(), 0.25f);
    EXPECT_EQ(world().construction.check_timer, 0.0f);
    EXPECT_FLOAT_EQ(pieces_of(ALICE)[0].hp, 100.0f - 2.0f / 360.0f);
    // Slots in ascending order: Carla's plot 4 before Alice's plot 30.
    EXPECT_THAT(updates,
                ElementsAre(PlotPieceUpdate{4, pieces_of(CARLA)[0]}, PlotPieceUpdate{30, pieces_of(ALICE)[1]}));
}

// 9 s and then 27 s make 36 s, all worn at once (2 x 36 / 3600 = 0.02). The timer goes back to 0,
// not to 26, so 9.75 s more does nothing.
TEST_F(PieceCheck, TheExcessIsUsedAndNotCarriedOver) {
    ASSERT_THAT(tick_piece_checks(world(), 9.0f), IsEmpty());
    tick_piece_checks(world(), 27.0f);
    EXPECT_FLOAT_EQ(pieces_of(ALICE)[0].hp, 100.0f - 2.0f * 36.0f / 3600.0f);
    EXPECT_EQ(world().construction.check_timer, 0.0f);
    EXPECT_THAT(tick_piece_checks(world(), 9.75f), IsEmpty());
}

// An hour in one call takes 2 hit points off a full piece. A piece at 1 stays at 1, and Bruno's
// piece is spared.
TEST_F(PieceCheck, AbsentOwnersBotsAndVacantSlotsKeepTheirPieces) {
    tick_piece_checks(world(), 3600.0f);
    EXPECT_FLOAT_EQ(pieces_of(ALICE)[0].hp, 98.0f);
    EXPECT_EQ(pieces_of(ALICE)[2].hp, 1.0f) << "the last hit point stays";
    EXPECT_EQ(pieces_of(BRUNO)[0].hp, 99.502f);
}

// Adds TICK while one more tick would stay under 10 s. Float sums make the count about 600 rather
// than exactly 600, and the tick that crosses 10 s reports plots 4 and 30.
TEST_F(PieceCheck, TicksOfTheServerLoop) {
    std::size_t ticks = 0;
    while (world().construction.check_timer + TICK < 10.0f) {
        ASSERT_THAT(tick_piece_checks(world(), TICK), IsEmpty());
        ++ticks;
    }
    EXPECT_EQ(pieces_of(ALICE)[0].hp, 100.0f);
    EXPECT_THAT(tick_piece_checks(world(), TICK),
                ElementsAre(::testing::Field(&PlotPieceUpdate::plot, 4), ::testing::Field(&PlotPieceUpdate::plot, 30)));
    EXPECT_NEAR(static_cast<double>(ticks), 600.0, 1.0);
    EXPECT_LT(pieces_of(ALICE)[0].hp, 100.0f);
}

// At 2 per 3600 s the piece is exactly 99.5 after check 90 (900 s), not below it, so the first
// report comes at check 91. It reaches 98.5 at 2700 s, and that report comes at check 271.
TEST_F(PieceCheck, PercentageFallsAfterAboutAQuarterOfAnHour) {
    world().construction.pieces_by_owner = {{ALICE, {test::at_hp(1, 100.0f)}}};
    std::vector<int> percent_at_check;  // percentages reported, by check number
    for (int check = 1; check <= 6 * 60; ++check) {
        for (const PlotPieceUpdate& update : tick_piece_checks(world(), 10.0f)) {
            percent_at_check.push_back(check);
            EXPECT_EQ(update.piece.id, 1u);
        }
    }
    // Below 99.5 after 900 s (check 91 at 910 s), then one step per 1800 s.
    EXPECT_THAT(percent_at_check, ElementsAre(91, 271));
    EXPECT_NEAR(pieces_of(ALICE)[0].hp, 98.0f, 0.01f);
}

}  // namespace
}  // namespace ilvo

// Pieces wearing with time, and which changes the clients hear of.

#include "construction/piece_check.h"

#include "../support/piece_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace ilvo {
namespace {

using ::testing::ElementsAre;

// Loss is the type's maximum × 0.02 × hours × (quality / 100 + 0.5), never taking hit points below
// 1. With a maximum of 100, an hour at quality 100 costs 3, so 150 becomes 147, and 100 hours take
// 50 down to the floor of 1. A type outside the table is left alone.
TEST(DecayPieces, TwoPercentOfTheMaximumPerHourNeverBelowOne) {
    const PieceTable table = test::one_type_per_kind();
    const struct {
        const char* name;
        PlacedPiece piece;
        float elapsed;
        float hp;
    } cases[] = {
        {"an hour at full health", test::at_hp(1, 100.0f), 3600.0f, 98.0f},
        {"ten seconds", test::at_hp(1, 100.0f), 10.0f, 100.0f - 2.0f / 360.0f},
        {"quality 100 wears 1.5 times as fast", PlacedPiece{1, 150.0f, test::FLOOR, 1, 1, 0, 0, 100}, 3600.0f, 147.0f},
        {"the last hit point stays", test::at_hp(1, 1.0f), 10.0f, 1.0f},
        {"just above the last hit point", test::at_hp(1, 1.001f), 10.0f, 1.0f},
        {"a long absence of the timer", test::at_hp(1, 50.0f), 360000.0f, 1.0f},
        {"a type outside the table", PlacedPiece{1, 70.0f, test::UNKNOWN_TYPE, 1, 1, 0, 0, 50}, 3600.0f, 70.0f},
    };
    for (const auto& c : cases) {
        const std::vector<PlacedPiece> decayed = decay_pieces(std::vector{c.piece}, table, c.elapsed);
        ASSERT_EQ(decayed.size(), 1u);
        EXPECT_FLOAT_EQ(decayed[0].hp, c.hp) << c.name;
        // Restoring hp before comparing proves that every other field is untouched.
        PlacedPiece rest = decayed[0];
        rest.hp = c.piece.hp;
        EXPECT_EQ(rest, c.piece) << c.name << ": only the hit points change";
    }
}

// Exact equality pins down the order of float operations, because reordering the same formula
// could shift the last bits.
TEST(DecayPieces, ExactSinglePrecisionOrder) {
    // (0.73 + 0.5) × 333 × -0.02 × 10 / 3600 + 200, each step rounded to float.
    float loss = 73.0f / 100.0f;
    loss = loss + 0.5f;
    loss = loss * 333.0f;
    loss = loss * -0.02f;
    loss = loss * 10.0f;
    loss = loss / 3600.0f;
    PieceTable table = test::one_type_per_kind();
    table.pieces[test::WALL].hp = 333.0f;
    const PlacedPiece wall{3, 200.0f, test::WALL, 2, 1, 0, 1, 73};
    EXPECT_EQ(decay_pieces(std::vector{wall}, table, 10.0f)[0].hp, 200.0f + loss);
}

TEST(ChangedPieceEntries, OnlyAChangedPercentage) {
    const PieceTable table = test::one_type_per_kind();
    // One check of 10 s takes 0.00556 hit points off a maximum of 100.
    const std::vector<PlacedPiece> before = {test::at_hp(1, 99.51f), test::at_hp(2, 99.502f), test::at_hp(3, 100.0f),
                                             test::at_hp(4, 1.0f), test::at_hp(5, 50.5f)};
    const std::vector<PlacedPiece> after = decay_pieces(before, table, 10.0f);
    // The 17 is carried into each update unchanged.
    EXPECT_THAT(changed_piece_entries(before, after, table, 17),
                ElementsAre(PlotPieceUpdate{17, after[1]}, PlotPieceUpdate{17, after[4]}));
}

// The in-place path must give bit-identical hit points, and the same update list, as decay_pieces
// followed by changed_piece_entries. This holds across round, non-round and very long intervals,
// for an unknown type and for NaN hit points.
TEST(WearPieces, WearsInPlaceAsDecayPiecesAndReportsAsChangedPieceEntries) {
    PieceTable table = test::one_type_per_kind();
    table.pieces[test::WALL].hp = 333.0f;
    const std::vector<PlacedPiece> before = {
        test::at_hp(1, 99.51f),
        test::at_hp(2, 99.502f),
        PlacedPiece{3, 200.0f, test::WALL, 2, 1, 0, 1, 73},
        PlacedPiece{4, 1.0f, test::WALL, 2, 2, 0, 1, 1},
        PlacedPiece{5, 70.0f, test::UNKNOWN_TYPE, 1, 1, 0, 0, 50},
        PlacedPiece{6, std::numeric_limits<float>::quiet_NaN(), test::FLOOR, 1, 2, 0, 0, 100},
        test::at_hp(7, 50.5f),
    };
    // 10.016667 s is not a round interval, so any difference in rounding between the two paths
    // would show.
    for (const float elapsed : {10.0f, 10.016667f, 3600.0f, 360000.0f}) {
        const std::vector<PlacedPiece> expected = decay_pieces(before, table, elapsed);
        std::vector<PlacedPiece> worn = before;
        std::vector<PlotPieceUpdate> changed;
        wear_pieces(worn, PieceWear(table, elapsed), 17, changed);
        ASSERT_EQ(worn.size(), expected.size());
        for (std::size_t i = 0; i < worn.size(); ++i) {
            // Comparing bit patterns also catches NaN and signed-zero differences that float
            // equality would miss.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(worn[i].hp), std::bit_cast<std::uint32_t>(expected[i].hp))
                << "piece " << worn[i].id << " after " << elapsed << " s";
        }
        EXPECT_EQ(changed, changed_piece_entries(before, expected, table, 17)) << elapsed << " s";
        EXPECT_EQ(worn[5].hp, PIECE_MIN_HP) << "NaN hit points wear to the last one, as std::fmax gives";
    }
}

}  // namespace
}  // namespace ilvo

// What dismantling a piece gives back, by its condition.

#include "construction/dismantle.h"
#include "../support/piece_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace ilvo {
namespace {

using ::testing::ElementsAre;

// The cases fit half of count × condition, rounded down. For 8 at 0.49, 3.92 / 2 = 1.96 gives 1,
// and 3 at full condition gives 1.5, which also gives 1.
TEST(DismantleRefund, HalfTheCostByConditionRoundedDown) {
    const struct {
        const char* name;
        std::uint32_t count;
        float condition;
        std::uint32_t refund;  // 0: left out
    } cases[] = {
        {"3 at full condition", 3, 1.0f, 1}, {"1 gives nothing back", 1, 1.0f, 0},
        {"8 at half condition", 8, 0.5f, 2}, {"8 at 0.49", 8, 0.49f, 1},
        {"6 at full condition", 6, 1.0f, 3}, {"any count at no condition", 1000, 0.0f, 0},
    };
    for (const auto& c : cases) {
        // The 77 passed in is expected back as the last field of the returned stack.
        const std::vector<ItemStack> refund = dismantle_refund({{4, c.count}}, c.condition, 77);
        if (c.refund == 0) {
            EXPECT_TRUE(refund.empty()) << c.name;
        } else {
            EXPECT_THAT(refund, ElementsAre(ItemStack{4, c.refund, 0, 77})) << c.name;
        }
    }
}

// Condition is hit points over the definition's 100, held within 0 and 1: 150 gives 1 and -5 gives
// 0.
TEST(DismantleRefund, ConditionWithinZeroAndOne) {
    const PieceDef def{"piso", "Piso", PieceKind::floor, PieceMaterial::stone, 100.0f, 0, {}};
    const struct {
        float hp;
        float condition;
    } cases[] = {{100.0f, 1.0f}, {50.0f, 0.5f}, {150.0f, 1.0f}, {-5.0f, 0.0f}, {1.0f, 0.01f}};
    for (const auto& c : cases) {
        // Exact equality holds because 50 / 100 and 1 / 100 round to the same floats as the
        // literals.
        EXPECT_EQ(piece_condition(def, PlacedPiece{1, c.hp, 0, 1, 1, 0, 0, 50}), c.condition) << c.hp;
    }
}

}  // namespace
}  // namespace ilvo

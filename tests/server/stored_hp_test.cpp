/*
 * Tests StoredHp, a table from 32-bit ids to remembered float hp values. find gives a value only
 * for an id passed to remember and not yet forgotten, however far apart the ids lie, and it
 * returns the exact bits stored.
 */
#include "server/upkeep/stored_hp.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace ilvo {
namespace {

TEST(StoredHp, KnowsOnlyWhatItWasToldWhateverTheId) {
    StoredHp stored;
    // reserve_ids only makes room, so ids 0 and 10 still read as unknown.
    stored.reserve_ids(10, 10);
    EXPECT_FALSE(stored.find(0));
    EXPECT_FALSE(stored.find(10)) << "room is not knowledge";
    EXPECT_FALSE(stored.find(4'000'000'000u)) << "beyond the room";

    stored.remember(3, 0.0f);
    stored.remember(4'000'000'000u, 75.5f);
    ASSERT_TRUE(stored.find(3));
    // Comparing bits checks that the exact stored zero comes back as a found value, not as
    // absence.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*stored.find(3)), 0u) << "a stored 0 is known";
    EXPECT_EQ(stored.find(4'000'000'000u), 75.5f) << "an id far beyond the others";

    stored.forget(3);
    stored.forget(4'000'000'000u);
    // Forgetting an id that was never remembered is accepted.
    stored.forget(4'000'000'001u);
    EXPECT_FALSE(stored.find(3));
    EXPECT_FALSE(stored.find(4'000'000'000u));
}

TEST(StoredHp, AFarIdStaysKnownWhenTheIdsGrowToIt) {
    StoredHp stored;
    stored.remember(200'000, 40.0f);
    // Ids 1, 1001 and on up to 200001 grow past id 200000 without overwriting its 40.
    for (std::uint32_t id = 1; id <= 200'001; id += 1000) stored.remember(id, 10.0f);
    EXPECT_EQ(stored.find(200'000), 40.0f);
    EXPECT_EQ(stored.find(199'001), 10.0f);
    stored.forget(200'000);
    EXPECT_FALSE(stored.find(200'000));
}

TEST(StoredHp, KeepsTheBitsOfANaN) {
    StoredHp stored;
    // A NaN never compares equal to itself, so the check goes by its bits.
    const float nan = std::bit_cast<float>(0x7FC0'1234u);
    stored.remember(7, nan);
    ASSERT_TRUE(stored.find(7));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*stored.find(7)), 0x7FC0'1234u);
}

}  // namespace
}  // namespace ilvo

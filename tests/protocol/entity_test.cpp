/*
 * Checks entity state quantisation and the per-slot delta codec. quantise_coordinate maps metres
 * to 16-bit steps of 2.5 cm around an offset, pitch_byte squeezes a 16-bit pitch into a signed
 * byte, and quantise_entity combines both into an EntityState. encode_entity_delta writes a slot,
 * a flags byte and only the fields that changed against a baseline. decode_entity_delta reads that
 * back through a MessageCursor against a table of baselines, so both sides must hold the same
 * baseline for each slot.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "protocol/entity_delta.h"
#include "protocol/entity_state.h"

namespace ilvo {
namespace {

// Builds a present state (present = 1). A value-initialised EntityState{} is the absent one.
EntityState present_at(std::uint16_t x, std::uint16_t y, std::uint16_t z, std::uint16_t yaw = 0,
                       std::int8_t pitch = 0) {
    return EntityState{1, x, y, z, yaw, pitch};
}

TEST(EntityState, PositionsQuantiseTo2Point5CentimetreSteps) {
    struct Case {
        const char* what;
        float value;
        float offset;
        std::uint16_t steps;
    };
    // The origin maps to 32800 steps on X and Z, so −820 m is step 0 (820 / 0.025 = 32800). Y uses
    // an offset of 800 steps, so 1.7 m is 800 + 68 = 868. Values round to the nearest step,
    // out-of-range and infinite values clamp, and NaN gives 0.
    const Case cases[] = {
        {"the origin on X", 0.0f, POSITION_OFFSET_XZ, 32800},
        {"the lower edge on X", -820.0f, POSITION_OFFSET_XZ, 0},
        {"beyond the lower edge clamps to 0", -900.0f, POSITION_OFFSET_XZ, 0},
        {"beyond the upper edge clamps to 65535", 900.0f, POSITION_OFFSET_XZ, 65535},
        {"positive infinity clamps", std::numeric_limits<float>::infinity(), POSITION_OFFSET_XZ, 65535},
        {"negative infinity clamps", -std::numeric_limits<float>::infinity(), POSITION_OFFSET_XZ, 0},
        {"not a number gives 0", std::numeric_limits<float>::quiet_NaN(), POSITION_OFFSET_XZ, 0},
        {"eye height 1.7 m", 1.7f, POSITION_OFFSET_Y, 868},
        {"a hair above a half step rounds up", 0.0126f, POSITION_OFFSET_Y, 801},
        {"a hair below a half step rounds down", 0.0124f, POSITION_OFFSET_Y, 800},
        {"ground level", 0.0f, POSITION_OFFSET_Y, 800},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quantise_coordinate(c.value, c.offset), c.steps) << c.what;
    }
    // A clamped value decodes to the edge it was clamped to, not to the value that was passed in.
    EXPECT_FLOAT_EQ(dequantise_coordinate(quantise_coordinate(-900.0f, POSITION_OFFSET_XZ), POSITION_OFFSET_XZ),
                    -820.0f);
}

TEST(EntityState, EveryQuantisedPositionRoundTrips) {
    // Every one of the 65536 steps is tried, so dequantise must land close enough to each step
    // that quantise rounds back to it.
    for (std::uint32_t q = 0; q <= 65535; ++q) {
        const auto steps = static_cast<std::uint16_t>(q);
        ASSERT_EQ(quantise_coordinate(dequantise_coordinate(steps, POSITION_OFFSET_XZ), POSITION_OFFSET_XZ), steps);
        ASSERT_EQ(quantise_coordinate(dequantise_coordinate(steps, POSITION_OFFSET_Y), POSITION_OFFSET_Y), steps);
    }
}

TEST(EntityState, PitchByteTruncatesTowardZero) {
    struct Case {
        std::int16_t pitch;
        std::int8_t byte;
    };
    // The pitch is divided by 258 and truncated toward zero: 257 gives 0, 258 gives 1 and −517
    // gives −2. 32767 gives 127, while −32768 gives −127 rather than −128.
    const Case cases[] = {{32767, 127}, {-32768, -127}, {257, 0}, {-257, 0}, {258, 1}, {-258, -1}, {-517, -2}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(pitch_byte(c.pitch), c.byte) << c.pitch;
    }
    // Reading back multiplies the byte by 258 over 32767 of the constant. For 127 that is
    // 32766/32767, just below the full value.
    EXPECT_NEAR(pitch_byte_radians(127), 1.5707964f * 127.0f * 258.0f / 32767.0f, 1e-6f);
}

TEST(EntityState, QuantiseEntityFillsEveryField) {
    // X at 10 m is 400 steps above 32800 and Z at −10 m is 400 below it. Y at 1.7 m is 868, yaw
    // passes through unchanged, and pitch −32768 becomes −127.
    const EntityState state = quantise_entity(10.0f, 1.7f, -10.0f, 40000, -32768);
    EXPECT_EQ(state, (EntityState{1, 33200, 868, 32400, 40000, -127}));
}

// Each case is checked both ways: the bytes encoded from baseline to current, and the decode of
// those bytes against a table holding baseline at slot 7.
struct DeltaCase {
    const char* what;
    EntityState baseline;
    EntityState current;
    Message bytes;
};

TEST(EntityDelta, LayoutsOfEachKindOfChange) {
    const EntityState base = present_at(1000, 800, 2000, 300, 5);
    // A small move carries each axis as a signed byte and covers −127 to 127 steps. A change of
    // 128 or −128 on any one axis switches to the full 16-bit position, even when the other axes
    // are unchanged.
    const DeltaCase cases[] = {
        {"a move of 2.5 m (100 steps) is a small move",
         base,
         present_at(1100, 800, 2000, 300, 5),
         {7, 0, DELTA_SMALL_MOVE, 100, 0, 0}},
        {"a move of -127 steps is still small",
         base,
         present_at(873, 800, 2000, 300, 5),
         {7, 0, DELTA_SMALL_MOVE, 0x81, 0, 0}},
        {"a move of 3.2 m (128 steps) sends the full position",
         base,
         present_at(1128, 800, 2000, 300, 5),
         {7, 0, DELTA_FULL_POSITION, 0x68, 0x04, 0x20, 0x03, 0xD0, 0x07}},
        {"a move of -128 steps on Z alone sends the full position",
         base,
         present_at(1000, 800, 1872, 300, 5),
         {7, 0, DELTA_FULL_POSITION, 0xE8, 0x03, 0x20, 0x03, 0x50, 0x07}},
        {"only the yaw changed: 5 bytes", base, present_at(1000, 800, 2000, 0xABCD, 5), {7, 0, DELTA_YAW, 0xCD, 0xAB}},
        {"only the pitch changed", base, present_at(1000, 800, 2000, 300, -3), {7, 0, DELTA_PITCH, 0xFD}},
        {"move, yaw and pitch",
         base,
         present_at(999, 801, 2000, 301, 6),
         {7, 0, DELTA_SMALL_MOVE | DELTA_YAW | DELTA_PITCH, 0xFF, 1, 0, 0x2D, 0x01, 6}},
        {"a new slot: flags 14 and 12 bytes",
         EntityState{},
         present_at(1, 2, 3, 4, -5),
         {7, 0, DELTA_ENTER, 1, 0, 2, 0, 3, 0, 4, 0, 0xFB}},
        {"a removed slot", base, EntityState{}, {7, 0, DELTA_REMOVED}},
        {"nothing changed", base, base, {7, 0, 0}},
    };
    // Each delta starts with slot 7 as two little-endian bytes and a flags byte. The changed
    // fields follow in the order position, yaw, pitch, and decoding must consume exactly the
    // encoded bytes.
    for (const DeltaCase& c : cases) {
        Message m;
        encode_entity_delta(m, 7, c.baseline, c.current);
        EXPECT_EQ(m, c.bytes) << c.what;
        // Only slot 7 needs a baseline; every other slot stays absent.
        EntityStates baseline{};
        baseline[7] = c.baseline;
        MessageCursor cursor(m);
        const std::optional<EntityChange> change = decode_entity_delta(cursor, baseline);
        ASSERT_TRUE(change) << c.what;
        EXPECT_EQ(*change, (EntityChange{7, c.current})) << c.what;
        EXPECT_EQ(cursor.remaining(), 0u) << c.what;
    }
}

TEST(EntityDelta, MalformedDeltasFail) {
    EntityStates baseline{};
    baseline[3] = present_at(10, 10, 10);
    struct Case {
        const char* what;
        Message bytes;
    };
    // Slots run from 0 to 511, so 512 and 65535 fail. A small move needs a present baseline, and
    // an entering slot needs all nine bytes of x, y, z, yaw and pitch.
    const Case cases[] = {
        {"slot 512", {0x00, 0x02, DELTA_REMOVED}},
        {"slot 65535", {0xFF, 0xFF, 0}},
        {"a small move against an absent slot", {4, 0, DELTA_SMALL_MOVE, 1, 1, 1}},
        {"no flags byte", {3, 0}},
        {"half a slot", {3}},
        {"a small move cut short", {3, 0, DELTA_SMALL_MOVE, 1, 1}},
        {"a full position cut short", {3, 0, DELTA_FULL_POSITION, 1, 0, 2, 0, 3}},
        {"a yaw cut short", {3, 0, DELTA_YAW, 1}},
        {"a pitch missing", {3, 0, DELTA_PITCH}},
        {"an entering slot cut short", {4, 0, DELTA_ENTER, 1, 0, 2, 0, 3, 0, 4, 0}},
    };
    for (const Case& c : cases) {
        MessageCursor cursor(c.bytes);
        EXPECT_FALSE(decode_entity_delta(cursor, baseline)) << c.what;
    }
}

TEST(EntityDelta, ReaderRules) {
    EntityStates baseline{};
    baseline[3] = present_at(65530, 5, 10, 9, 9);
    struct Case {
        const char* what;
        Message bytes;
        EntityChange change;
    };
    // Unused flag bits are skipped, and removal overrides every other bit. Small moves add modulo
    // 65536, so 65530 + 10 gives 4 and 5 − 10 gives 65531. A yaw alone on an absent slot builds a
    // present state from zeros, and bytes after the delta are left for the caller.
    const Case cases[] = {
        {"unused flag bits are ignored", {3, 0, 16 | 32 | 64}, {3, present_at(65530, 5, 10, 9, 9)}},
        {"removal wins over every other bit", {3, 0, DELTA_REMOVED | DELTA_ENTER}, {3, EntityState{}}},
        {"a small move wraps modulo 65536", {3, 0, DELTA_SMALL_MOVE, 10, 0xF6, 0}, {3, present_at(4, 65531, 10, 9, 9)}},
        {"an absent slot with only a yaw starts from zeros", {9, 0, DELTA_YAW, 1, 0}, {9, present_at(0, 0, 0, 1, 0)}},
        {"bytes after the delta are left unread", {3, 0, DELTA_PITCH, 7, 0xEE}, {3, present_at(65530, 5, 10, 9, 7)}},
    };
    for (const Case& c : cases) {
        MessageCursor cursor(c.bytes);
        const std::optional<EntityChange> change = decode_entity_delta(cursor, baseline);
        ASSERT_TRUE(change) << c.what;
        EXPECT_EQ(*change, c.change) << c.what;
    }
}

TEST(EntityDelta, RandomPairsRoundTrip) {
    // The fixed seed keeps the run repeatable. About one baseline in five and one current in ten
    // are absent. Present currents nudge each axis by up to 200 steps, so both small and full
    // moves occur, and yaw and pitch each change about four times in ten.
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> coordinate(0, 65535);
    std::uniform_int_distribution<int> nudge(-200, 200);
    std::uniform_int_distribution<int> choice(0, 9);
    for (int i = 0; i < 5000; ++i) {
        EntityState baseline{};
        if (choice(rng) > 1) {
            baseline =
                present_at(static_cast<std::uint16_t>(coordinate(rng)), static_cast<std::uint16_t>(coordinate(rng)),
                           static_cast<std::uint16_t>(coordinate(rng)), static_cast<std::uint16_t>(coordinate(rng)),
                           static_cast<std::int8_t>(nudge(rng) / 2));
        }
        EntityState current{};
        if (choice(rng) > 0) {
            current = baseline;
            current.present = 1;
            // Clamping keeps each nudged axis inside 16 bits, so every current is a state the
            // encoder can express.
            current.x = static_cast<std::uint16_t>(std::clamp(current.x + nudge(rng), 0, 65535));
            current.y = static_cast<std::uint16_t>(std::clamp(current.y + nudge(rng), 0, 65535));
            current.z = static_cast<std::uint16_t>(std::clamp(current.z + nudge(rng), 0, 65535));
            if (choice(rng) > 5) current.yaw = static_cast<std::uint16_t>(coordinate(rng));
            if (choice(rng) > 5) current.pitch = static_cast<std::int8_t>(nudge(rng) / 2);
        }
        EntityStates states{};
        // Slot 511 is the highest valid slot, so the round trip also covers the top of the slot
        // range.
        states[511] = baseline;
        Message m;
        encode_entity_delta(m, 511, baseline, current);
        MessageCursor cursor(m);
        const std::optional<EntityChange> change = decode_entity_delta(cursor, states);
        ASSERT_TRUE(change);
        ASSERT_EQ(change->state, current);
        ASSERT_EQ(cursor.remaining(), 0u);
    }
}

}  // namespace
}  // namespace ilvo

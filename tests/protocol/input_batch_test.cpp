/*
 * Checks the wire form of a client input batch and the angle quantisation that fills each command.
 * encode_client_input writes a signed acknowledged tick, the 32-bit sequence of the newest
 * command, a one-byte count and five bytes per command. decode_client_input reads these back into
 * an InputBatch whose first command is the newest. The reader tests build raw byte strings by hand
 * with batch_bytes, so that the count and the bytes present can disagree. The quantisation tests
 * map radians to 16-bit yaw and pitch values and back again.
 */
#include "protocol/input_batch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ilvo {
namespace {

// Fields are taken in the order buttons, yaw, pitch, which is also the order in which each
// command's bytes appear on the wire.
InputCommand command(std::uint8_t buttons, std::uint16_t yaw, std::int16_t pitch) {
    return InputCommand{buttons, yaw, pitch};
}

// Writes the header by hand, then commands_present records, where record j has buttons j, yaw 1000
// + j and pitch -j. Because count may differ from commands_present, length mismatches can be
// built. The distinct values show which records the reader kept.
Message batch_bytes(std::int32_t acked, std::uint32_t newest, std::uint8_t count, std::size_t commands_present) {
    Message m;
    write_i32(m, acked);
    write_u32(m, newest);
    write_u8(m, count);
    for (std::size_t j = 0; j < commands_present; ++j) {
        write_u8(m, static_cast<std::uint8_t>(j));
        write_u16(m, static_cast<std::uint16_t>(1000 + j));
        write_i16(m, static_cast<std::int16_t>(-static_cast<int>(j)));
    }
    return m;
}

TEST(InputBatch, LayoutWithTheAcknowledgementFirst) {
    const InputCommand commands[] = {command(BUTTON_FORWARD | BUTTON_SPRINT, 0x1234, -2),
                                     command(BUTTON_LEFT, 1, 32767)};
    const Message m = encode_client_input(-1, 0x0A0B0C0D, commands);
    // Every field is little-endian. -1 gives four 0xFF bytes, the sequence follows byte-reversed
    // and the count 2 sits at offset 8. Each command then takes five bytes, so the whole is 9 + 2
    // * 5 = 19 bytes. Pitch -2 is FE FF and 32767 is FF 7F.
    EXPECT_EQ(m, (Message{0xFF, 0xFF, 0xFF, 0xFF, 0x0D, 0x0C, 0x0B, 0x0A, 2, 17, 0x34, 0x12, 0xFE, 0xFF, 4, 1, 0, 0xFF,
                          0x7F}));
    const std::optional<InputBatch> batch = decode_client_input(m);
    ASSERT_TRUE(batch);
    // An acknowledged tick of -1 reads back as NO_SNAPSHOT_TICK.
    EXPECT_EQ(batch->acked_tick, NO_SNAPSHOT_TICK);
    EXPECT_EQ(batch->newest_sequence, 0x0A0B0C0Du);
    EXPECT_EQ(batch->commands, (std::vector<InputCommand>(std::begin(commands), std::end(commands))));
}

TEST(InputBatch, EightCommandsRoundTripWithTheirSequences) {
    std::vector<InputCommand> commands;
    for (int j = 0; j < 8; ++j)
        commands.push_back(command(static_cast<std::uint8_t>(j), static_cast<std::uint16_t>(j * 8000),
                                   static_cast<std::int16_t>(j * -4000)));
    const Message m = encode_client_input(1234, 3, commands);
    // 9 header bytes plus 8 commands of 5 bytes each give 49.
    EXPECT_EQ(m.size(), 49u);
    const std::optional<InputBatch> batch = decode_client_input(m);
    ASSERT_TRUE(batch);
    EXPECT_EQ(*batch, (InputBatch{1234, 3, commands}));
    // Sequences wrap around below 0.
    EXPECT_EQ(batch->sequence_of(0), 3u);
    EXPECT_EQ(batch->sequence_of(3), 0u);
    EXPECT_EQ(batch->sequence_of(7), 0xFFFFFFFCu);
}

TEST(InputBatch, ReaderLengthRules) {
    struct Case {
        const char* what;
        Message bytes;
        std::optional<std::size_t> commands;  // none: dropped
    };
    // Two complete commands followed by one extra byte.
    Message trailing = batch_bytes(5, 9, 2, 2);
    trailing.push_back(0xEE);
    const Case cases[] = {
        {"9 bytes with count 0 carries only the acknowledgement", batch_bytes(7, 1, 0, 0), 0},
        {"8 bytes", Message(8, 0), std::nullopt},
        {"empty", Message{}, std::nullopt},
        {"3 announced, 13 bytes after the header",
         [] {
             // Two records (10 bytes) plus three stray bytes give 13 bytes after the header, fewer
             // than the 15 that three records need.
             Message m = batch_bytes(1, 1, 3, 2);
             m.insert(m.end(), {1, 2, 3});
             return m;
         }(),
         std::nullopt},
        {"3 announced, 2 present", batch_bytes(1, 1, 3, 2), std::nullopt},
        {"40 announced and present: the 32 newest", batch_bytes(1, 100, 40, 40), 32},
        {"40 announced, 32 present: still the 32 newest", batch_bytes(1, 100, 40, 32), 32},
        {"40 announced, 31 present", batch_bytes(1, 100, 40, 31), std::nullopt},
        {"trailing bytes are ignored", trailing, 2},
    };
    // A case with no expected count must be rejected; any other case must decode to exactly that
    // many commands.
    for (const Case& c : cases) {
        const std::optional<InputBatch> batch = decode_client_input(c.bytes);
        ASSERT_EQ(batch.has_value(), c.commands.has_value()) << c.what;
        if (batch) {
            EXPECT_EQ(batch->commands.size(), *c.commands) << c.what;
        }
    }
    // With 40 records present the reader keeps records 0 to 31 in the order written, so the front
    // has buttons 0 and yaw 1000 and the back has buttons 31 and yaw 1031. Only those 32 records
    // need to be present, which is why 32 present passes and 31 present fails.
    const std::optional<InputBatch> newest = decode_client_input(batch_bytes(1, 100, 40, 40));
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->commands.front(), command(0, 1000, 0));
    EXPECT_EQ(newest->commands.back(), command(31, 1031, -31));
}

TEST(InputBatch, TheCountNeverUndercountsTheCommandsWritten) {
    const std::vector<InputCommand> commands(300, command(1, 2, 3));
    const Message m = encode_client_input(0, 300, commands);
    // The count byte saturates at 255 and only 255 commands follow it, so the count matches the
    // records written: 9 + 255 * 5 = 1284 bytes.
    EXPECT_EQ(m[8], 255);
    EXPECT_EQ(m.size(), 9u + 255u * 5u);
}

TEST(Quantisation, YawAndPitchValues) {
    struct YawCase {
        const char* what;
        float radians;
        std::uint16_t yaw;
    };
    const float pi = std::numbers::pi_v<float>;
    // Yaw maps a full turn onto 65536 steps and wraps around. A quarter turn is 16384, -0.1 rad
    // wraps to 65536 - 1043 = 64493 and 6.5π reduces to a quarter turn. Values that round up to
    // 65536 wrap to 0, and NaN and infinity also give 0.
    const YawCase yaws[] = {
        {"zero", 0.0f, 0},
        {"a quarter turn", pi / 2.0f, 16384},
        {"half a turn", pi, 32768},
        {"-0.1 rad", -0.1f, 64493},
        {"a whole turn wraps to 0", 2.0f * pi, 0},
        {"just below a whole turn rounds to 0", 2.0f * pi - 1e-6f, 0},
        {"a tiny negative angle rounds to 0", -1e-9f, 0},
        {"three turns and a quarter", 6.5f * pi, 16384},
        {"not a number", std::numeric_limits<float>::quiet_NaN(), 0},
        {"infinity", std::numeric_limits<float>::infinity(), 0},
    };
    for (const YawCase& c : yaws) {
        EXPECT_EQ(quantise_yaw(c.radians), c.yaw) << c.what;
    }
    struct PitchCase {
        const char* what;
        float radians;
        std::int16_t pitch;
    };
    // Pitch is clamped to ±1.55 rad before scaling, at about 20860 steps per radian: 1.55 gives
    // 32333 and 0.5 gives 10430. NaN gives 0.
    const PitchCase pitches[] = {
        {"level", 0.0f, 0},         {"2.0 rad is clamped to 1.55", 2.0f, 32333},
        {"1.55 rad", 1.55f, 32333}, {"-2.0 rad is clamped to -1.55", -2.0f, -32333},
        {"0.5 rad", 0.5f, 10430},   {"not a number", std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const PitchCase& c : pitches) {
        EXPECT_EQ(quantise_pitch(c.radians), c.pitch) << c.what;
    }
}

TEST(Quantisation, AllYawValuesRoundTrip) {
    // Every one of the 65536 yaw steps, turned into radians, must quantise back to itself. The
    // counter is 32-bit so that it can reach 65536 and end the loop.
    for (std::uint32_t q = 0; q <= 65535; ++q) {
        ASSERT_EQ(quantise_yaw(yaw_radians(static_cast<std::uint16_t>(q))), q);
    }
}

TEST(Quantisation, PitchValuesInsideTheClampRoundTrip) {
    // Only steps inside the ±1.55 rad clamp are checked, since steps beyond 32333 would come back
    // clamped.
    for (int q = -32333; q <= 32333; ++q) {
        ASSERT_EQ(quantise_pitch(pitch_radians(static_cast<std::int16_t>(q))), q);
    }
}

}  // namespace
}  // namespace ilvo

/*
 * Builds and parses the client's movement batch and converts view angles between radians and their
 * 16-bit wire forms. The encoder writes a 9-byte header and 5 bytes per command through
 * write_counted; the decoder checks the header, caps the count at 32 and checks the remaining
 * length once before reading the commands without further checks.
 */
#include "protocol/input_batch.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/numeric.h"
#include "protocol/fields.h"

namespace ilvo {
namespace {

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
constexpr float HALF_PI = std::numbers::pi_v<float> / 2.0f;
constexpr float PITCH_LIMIT = 1.55f;

}  // namespace

Message encode_client_input(std::int32_t acked_tick, std::uint32_t newest_sequence,
                            std::span<const InputCommand> commands) {
    Message buffer;
    buffer.reserve(INPUT_BATCH_HEADER_BYTES + commands.size() * INPUT_COMMAND_BYTES);
    write_i32(buffer, acked_tick);
    write_u32(buffer, newest_sequence);
    write_counted<std::uint8_t>(buffer, commands, [](Message& out, const InputCommand& command) {
        write_u8(out, command.buttons);
        write_u16(out, command.yaw);
        write_i16(out, command.pitch);
    });
    return buffer;
}

std::optional<InputBatch> decode_client_input(Bytes message) {
    MessageCursor cursor(message);
    const std::optional<std::int32_t> acked_tick = cursor.read_i32();
    const std::optional<std::uint32_t> newest = cursor.read_u32();
    const std::optional<std::uint8_t> count = cursor.read_u8();
    if (!acked_tick || !newest || !count) return std::nullopt;
    // Capping before the length check lets a count of 200 followed by only 32 commands still
    // decode: 32 x 5 = 160 bytes are needed, not 1000.
    const std::size_t n = std::min<std::size_t>(*count, INPUT_BATCH_READ_COMMANDS);
    if (cursor.remaining() < n * INPUT_COMMAND_BYTES) return std::nullopt;
    InputBatch batch{*acked_tick, *newest, {}};
    batch.commands.reserve(n);
    // Every command lies wholly inside the payload: checked above.
    for (std::size_t j = 0; j < n; ++j) {
        InputCommand command;
        command.buttons = *cursor.read_u8();
        command.yaw = *cursor.read_u16();
        command.pitch = *cursor.read_i16();
        batch.commands.push_back(command);
    }
    return batch;
}

std::uint16_t quantise_yaw(float yaw) {
    float a = std::fmod(yaw, TWO_PI);
    if (a < 0.0f) a += TWO_PI;
    // E.g. a yaw of -pi/2 is first moved to 3pi/2, which is 0.75 x 65536 = 49152.
    const float turns = std::round(a / TWO_PI * 65536.0f);
    // Low 16 bits: a yaw that rounds up to a whole turn is 0.
    return static_cast<std::uint16_t>(saturating_cast<std::uint32_t>(turns));
}

std::int16_t quantise_pitch(float pitch) {
    // Clamping at 1.55 rad, just below pi/2, keeps the product under 32767 for finite input: 1.55
    // rad gives about 32333.
    const float clamped = std::clamp(pitch, -PITCH_LIMIT, PITCH_LIMIT);
    return saturating_cast<std::int16_t>(std::round(clamped / HALF_PI * 32767.0f));
}

float yaw_radians(std::uint16_t yaw) { return static_cast<float>(yaw) * TWO_PI / 65536.0f; }

float pitch_radians(std::int16_t pitch) { return static_cast<float>(pitch) * HALF_PI / 32767.0f; }

}  // namespace ilvo

#pragma once
// The client's unreliable movement message: the newest snapshot it accepted,
// the sequence number of its newest command and its newest commands, newest
// first. Each batch repeats recent commands, so a lost one costs nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "protocol/message.h"
#include "sim/movement.h"

namespace ilvo {

// The acknowledgement of a client that has accepted no snapshot yet.
constexpr std::int32_t NO_SNAPSHOT_TICK = -1;
// The client sends its 8 newest commands; a reader takes at most 32.
constexpr std::size_t INPUT_BATCH_SENT_COMMANDS = 8;
constexpr std::size_t INPUT_BATCH_READ_COMMANDS = 32;
constexpr std::size_t INPUT_BATCH_HEADER_BYTES = 9;
constexpr std::size_t INPUT_COMMAND_BYTES = 5;

struct InputBatch {
    std::int32_t acked_tick = NO_SNAPSHOT_TICK;
    std::uint32_t newest_sequence = 0;
    std::vector<InputCommand> commands;  // newest first

    // Command j carries sequence newest - j, in 32-bit wrap-around.
    std::uint32_t sequence_of(std::size_t j) const { return newest_sequence - static_cast<std::uint32_t>(j); }
    bool operator==(const InputBatch&) const = default;
};

// int32 acknowledged tick, uint32 newest sequence, a count byte and 5 bytes
// per command (buttons, uint16 yaw, int16 pitch). At most 255 commands are
// written, so the count always says how many follow.
Message encode_client_input(std::int32_t acked_tick, std::uint32_t newest_sequence,
                            std::span<const InputCommand> commands);

// None for fewer than 9 bytes or when one of the first min(count, 32)
// commands is cut short; commands beyond the 32nd and trailing bytes are
// ignored.
std::optional<InputBatch> decode_client_input(Bytes message);

// The view yaw reduced into [0, 2pi), as 1/65536 of a turn rounded half away
// from zero; a value that rounds to a full turn becomes 0.
std::uint16_t quantise_yaw(float yaw);
// The view pitch clamped to [-1.55, 1.55] rad, as pitch / (pi/2) x 32767 rounded.
std::int16_t quantise_pitch(float pitch);

float yaw_radians(std::uint16_t yaw);
float pitch_radians(std::int16_t pitch);

}  // namespace ilvo

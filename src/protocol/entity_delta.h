#pragma once
// One slot's change in a snapshot, coded against the receiver's baseline
// state of that slot: only what changed travels.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "protocol/entity_state.h"
#include "protocol/message.h"

namespace ilvo {

// Flag bits of a delta. Bits 16, 32 and 64 are never set and are ignored.
constexpr std::uint8_t DELTA_SMALL_MOVE = 1;     // dx, dy, dz as int8
constexpr std::uint8_t DELTA_FULL_POSITION = 2;  // x, y, z as uint16
constexpr std::uint8_t DELTA_YAW = 4;
constexpr std::uint8_t DELTA_PITCH = 8;
constexpr std::uint8_t DELTA_REMOVED = 128;  // nothing follows
// A slot that enters the receiver's view.
constexpr std::uint8_t DELTA_ENTER = DELTA_FULL_POSITION | DELTA_YAW | DELTA_PITCH;
// Slot, flags, a full position, yaw and pitch.
constexpr std::size_t LONGEST_DELTA_BYTES = 12;

// Appends slot, flags and the changed fields. An absent baseline (present 0)
// sends everything; an absent current state removes the slot. A slot with
// nothing changed is written with flags 0.
void encode_entity_delta(Message& buffer, std::uint16_t slot, const EntityState& baseline, const EntityState& current);

// The same bytes written at the start of `out`; returns their count.
std::size_t write_entity_delta(std::span<std::uint8_t, LONGEST_DELTA_BYTES> out, std::uint16_t slot,
                               const EntityState& baseline, const EntityState& current);

// A slot and its new state; an absent state (present 0) means removed.
struct EntityChange {
    std::uint16_t slot = 0;
    EntityState state;
    bool operator==(const EntityChange&) const = default;
};

// Reads one delta against the given states. None for a slot above 511, a
// small move without a present baseline, or a missing field.
std::optional<EntityChange> decode_entity_delta(MessageCursor& cursor, const EntityStates& baseline);

}  // namespace ilvo

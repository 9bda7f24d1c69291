/*
 * Writes and reads the change of one entity between a baseline and a current state. Each delta
 * starts with the slot and a flag byte. It is either a removal, an entry carrying the full
 * position, yaw and pitch, or a set of changes in which a move goes as three signed bytes or as
 * full coordinates. The decoder applies the flags to the baseline of that slot, reading fields in
 * the order the writer emits them, so both sides must keep that order.
 */
#include "protocol/entity_delta.h"

#include <array>
#include <cstddef>
#include <span>

namespace ilvo {
namespace {

constexpr int SMALL_MOVE_LIMIT = 127;

// 127 each way keeps a difference within one signed byte; e.g. dx 200 forces a full position.
bool fits_small_move(int delta) { return delta >= -SMALL_MOVE_LIMIT && delta <= SMALL_MOVE_LIMIT; }

// A delta's little-endian bytes, written in place: a snapshot holds a
// hundred deltas or more.
class DeltaBytes {
public:
    explicit DeltaBytes(std::span<std::uint8_t, LONGEST_DELTA_BYTES> out) : out_(out) {}
    // No bounds check is made: every path of write_entity_delta must stay within
    // LONGEST_DELTA_BYTES.
    void put_u8(std::uint8_t value) { out_[size_++] = value; }
    void put_i8(std::int8_t value) { put_u8(static_cast<std::uint8_t>(value)); }
    void put_u16(std::uint16_t value) {
        put_u8(static_cast<std::uint8_t>(value));
        put_u8(static_cast<std::uint8_t>(value >> 8));
    }
    void put_position(const EntityState& state) {
        put_u16(state.x);
        put_u16(state.y);
        put_u16(state.z);
    }
    std::size_t size() const { return size_; }

private:
    std::span<std::uint8_t, LONGEST_DELTA_BYTES> out_;
    std::size_t size_ = 0;
};

}  // namespace

std::size_t write_entity_delta(std::span<std::uint8_t, LONGEST_DELTA_BYTES> bytes, std::uint16_t slot,
                               const EntityState& baseline, const EntityState& current) {
    // Kept whole in one function, so that the cursor stays in a register.
    DeltaBytes out(bytes);
    out.put_u16(slot);
    // A removal is sent even when the baseline was absent too.
    if (!current.is_present()) {
        out.put_u8(DELTA_REMOVED);
        return out.size();
    }
    if (!baseline.is_present()) {
        out.put_u8(DELTA_ENTER);
        out.put_position(current);
        out.put_u16(current.yaw);
        out.put_i8(current.pitch);
        return out.size();
    }
    // Differences are taken as int from the unsigned coordinates, e.g. x from 100 to 105 gives 5
    // and a small move, while 0 to 200 gives a full position.
    const int dx = current.x - baseline.x;
    const int dy = current.y - baseline.y;
    const int dz = current.z - baseline.z;
    // An unchanged entity still sends its slot and a zero flag byte.
    std::uint8_t flags = 0;
    if (dx != 0 || dy != 0 || dz != 0) {
        flags =
            fits_small_move(dx) && fits_small_move(dy) && fits_small_move(dz) ? DELTA_SMALL_MOVE : DELTA_FULL_POSITION;
    }
    if (current.yaw != baseline.yaw) flags |= DELTA_YAW;
    if (current.pitch != baseline.pitch) flags |= DELTA_PITCH;
    out.put_u8(flags);
    if (flags & DELTA_SMALL_MOVE) {
        out.put_i8(static_cast<std::int8_t>(dx));
        out.put_i8(static_cast<std::int8_t>(dy));
        out.put_i8(static_cast<std::int8_t>(dz));
    }
    if (flags & DELTA_FULL_POSITION) out.put_position(current);
    if (flags & DELTA_YAW) out.put_u16(current.yaw);
    if (flags & DELTA_PITCH) out.put_i8(current.pitch);
    return out.size();
}

void encode_entity_delta(Message& buffer, std::uint16_t slot, const EntityState& baseline, const EntityState& current) {
    // Left uninitialised; only the first `size` bytes written are copied out.
    std::array<std::uint8_t, LONGEST_DELTA_BYTES> bytes;
    const std::size_t size = write_entity_delta(bytes, slot, baseline, current);
    write_bytes(buffer, Bytes(bytes.data(), size));
}

std::optional<EntityChange> decode_entity_delta(MessageCursor& cursor, const EntityStates& baseline) {
    const std::optional<std::uint16_t> slot = cursor.read_u16();
    const std::optional<std::uint8_t> flags = cursor.read_u8();
    // A slot at or past MAX_PLAYER_SLOTS is refused before it can index the baseline.
    if (!slot || !flags || *slot >= MAX_PLAYER_SLOTS) return std::nullopt;
    // The removal bit wins over any other bits in the same byte.
    if (*flags & DELTA_REMOVED) return EntityChange{*slot, EntityState{}};

    const EntityState& base = baseline[*slot];
    EntityState state = base.is_present() ? base : EntityState{};
    if (*flags & DELTA_SMALL_MOVE) {
        // A small move has nothing to add to without a present baseline.
        if (!base.is_present()) return std::nullopt;
        const std::optional<std::int8_t> dx = cursor.read_i8();
        const std::optional<std::int8_t> dy = cursor.read_i8();
        const std::optional<std::int8_t> dz = cursor.read_i8();
        if (!dx || !dy || !dz) return std::nullopt;
        // Wraps modulo 65536, as the sender's difference did.
        state.x = static_cast<std::uint16_t>(state.x + *dx);
        state.y = static_cast<std::uint16_t>(state.y + *dy);
        state.z = static_cast<std::uint16_t>(state.z + *dz);
    }
    if (*flags & DELTA_FULL_POSITION) {
        const std::optional<std::uint16_t> x = cursor.read_u16();
        const std::optional<std::uint16_t> y = cursor.read_u16();
        const std::optional<std::uint16_t> z = cursor.read_u16();
        if (!x || !y || !z) return std::nullopt;
        state.x = *x;
        state.y = *y;
        state.z = *z;
    }
    if (*flags & DELTA_YAW) {
        const std::optional<std::uint16_t> yaw = cursor.read_u16();
        if (!yaw) return std::nullopt;
        state.yaw = *yaw;
    }
    if (*flags & DELTA_PITCH) {
        const std::optional<std::int8_t> pitch = cursor.read_i8();
        if (!pitch) return std::nullopt;
        state.pitch = *pitch;
    }
    // The result is present whatever the baseline was, unless the delta was a removal.
    state.present = 1;
    return EntityChange{*slot, state};
}

}  // namespace ilvo

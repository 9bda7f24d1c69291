// The client's snapshot decoder, fed a sequence of snapshots into one ring:
// the input is split into messages, each a 16-bit little-endian length and
// that many bytes. Besides memory safety: the ring never holds more than 64
// entries, accepted ticks only grow, and an accepted snapshot's changes are
// what the ring stored under its tick.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "protocol/snapshot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ilvo::SnapshotRing ring;
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::size_t length = std::min<std::size_t>(data[at] | (data[at + 1] << 8), size - at - 2);
        const ilvo::Bytes message(data + at + 2, length);
        at += 2 + length;

        const std::optional<std::int32_t> before = ring.last_accepted_tick;
        const std::optional<ilvo::DecodedSnapshot> decoded = ilvo::decode_snapshot(ring, message);
        if (ring.baselines.size() > ilvo::SNAPSHOT_HISTORY_LENGTH) __builtin_trap();
        if (!decoded) {
            if (ring.last_accepted_tick != before) __builtin_trap();
            continue;
        }
        if (before && !ilvo::tick_is_newer(decoded->header.tick, *before)) __builtin_trap();
        if (ring.last_accepted_tick != decoded->header.tick) __builtin_trap();
        const ilvo::EntityStates* stored = ring.baselines.find(decoded->header.tick);
        if (stored == nullptr) __builtin_trap();
        // The last change of each slot is what the ring holds.
        std::array<bool, ilvo::MAX_PLAYER_SLOTS> seen{};
        for (auto it = decoded->changes.rbegin(); it != decoded->changes.rend(); ++it) {
            if (it->slot >= ilvo::MAX_PLAYER_SLOTS) __builtin_trap();
            if (!seen[it->slot] && (*stored)[it->slot] != it->state) __builtin_trap();
            seen[it->slot] = true;
        }
    }
    return 0;
}

#include "protocol/snapshot.h"

#include <algorithm>

namespace ilvo {

void write_snapshot_header(Message& buffer, const SnapshotHeader& header) { write_fields(buffer, header); }

SnapshotBuilder::SnapshotBuilder(const SnapshotHistory& history, std::optional<std::int32_t> acked_tick,
                                 std::int32_t tick, std::uint32_t last_applied_seq, const MoveState& pose)
    : tick_(tick) {
    if (acked_tick) {
        if (const EntityStates* states = history.find(*acked_tick)) {
            baseline_ = *states;
            baseline_tick_ = *acked_tick;
        }
    }
    sent_ = baseline_;
    message_.reserve(SNAPSHOT_BUDGET);
    write_snapshot_header(message_, SnapshotHeader{tick, baseline_tick_, last_applied_seq, pose});
    write_u16(message_, 0);
}

bool SnapshotBuilder::add(std::uint16_t slot, const EntityState& target) {
    if (budget_limited_ || slot >= MAX_PLAYER_SLOTS) return false;
    scratch_.clear();
    // Against what the receiver will hold so far, which is the baseline unless
    // the slot was already sent in this snapshot; the decoder reads it the same way.
    encode_entity_delta(scratch_, slot, sent_[slot], target);
    if (message_.size() + scratch_.size() > SNAPSHOT_BUDGET) {
        budget_limited_ = true;
        return false;
    }
    write_bytes(message_, scratch_);
    sent_[slot] = target.is_present() ? target : EntityState{};
    ++delta_count_;
    return true;
}

Message SnapshotBuilder::finish(SnapshotHistory& history) {
    // The budget keeps the count far below 65536.
    patch_u16(message_, SNAPSHOT_HEADER_BYTES, static_cast<std::uint16_t>(delta_count_));
    history.push(tick_, sent_);
    return std::move(message_);
}

std::optional<DecodedSnapshot> decode_snapshot(SnapshotRing& ring, Bytes message) {
    MessageCursor cursor(message);
    DecodedSnapshot decoded;
    if (!read_fields(cursor, decoded.header)) return std::nullopt;
    const SnapshotHeader& header = decoded.header;
    if (ring.last_accepted_tick && !tick_is_newer(header.tick, *ring.last_accepted_tick)) return std::nullopt;

    EntityStates states{};
    if (header.baseline_tick != NO_BASELINE_TICK) {
        const EntityStates* baseline = ring.baselines.find(header.baseline_tick);
        if (baseline == nullptr) {
            ++ring.decode_failures;
            return std::nullopt;
        }
        states = *baseline;
    }

    const std::optional<std::uint16_t> count = cursor.read_u16();
    if (!count) return std::nullopt;
    // A delta takes at least 3 bytes: a hostile count cannot make a large reservation.
    decoded.changes.reserve(std::min<std::size_t>(*count, cursor.remaining() / 3));
    for (std::uint16_t i = 0; i < *count; ++i) {
        const std::optional<EntityChange> change = decode_entity_delta(cursor, states);
        if (!change) {
            ++ring.decode_failures;
            return std::nullopt;
        }
        states[change->slot] = change->state;
        decoded.changes.push_back(*change);
    }

    ring.baselines.push(header.tick, states);
    ring.last_accepted_tick = header.tick;
    return decoded;
}

}  // namespace ilvo

#include "protocol/snapshot.h"

#include <algorithm>

namespace ilvo {

void write_snapshot_header(Message& buffer, const SnapshotHeader& header) { write_fields(buffer, header); }

namespace {

// The baseline states of the acknowledged tick, when the history holds it.
const EntityStates* acknowledged_states(const SnapshotHistory& history, std::optional<std::int32_t> acked_tick) {
    return acked_tick ? history.find(*acked_tick) : nullptr;
}

}  // namespace

SnapshotWriter::SnapshotWriter(Message& buffer, const SnapshotHeader& header) : message_(buffer) {
    message_.clear();
    write_snapshot_header(message_, header);
    write_u16(message_, 0);
    size_ = message_.size();
    // A delta is written in place before the budget check: room for the
    // longest beyond the budget, so that no delta grows the buffer.
    message_.resize(SNAPSHOT_BUDGET + LONGEST_DELTA_BYTES);
}

bool SnapshotWriter::add(std::uint16_t slot, const EntityState& held, const EntityState& target) {
    if (budget_limited_) return false;
    const std::size_t length = write_entity_delta(
        std::span<std::uint8_t, LONGEST_DELTA_BYTES>(message_.data() + size_, LONGEST_DELTA_BYTES), slot, held,
        target);
    if (size_ + length > SNAPSHOT_BUDGET) {
        budget_limited_ = true;
        return false;
    }
    size_ += length;
    ++delta_count_;
    return true;
}

void SnapshotWriter::finish() {
    message_.resize(size_);
    // The budget keeps the count far below 65536.
    patch_u16(message_, SNAPSHOT_HEADER_BYTES, static_cast<std::uint16_t>(delta_count_));
}

SnapshotBuilder::SnapshotBuilder(const SnapshotHistory& history, std::optional<std::int32_t> acked_tick,
                                 std::int32_t tick, std::uint32_t last_applied_seq, const MoveState& pose)
    : tick_(tick),
      baseline_tick_(acknowledged_states(history, acked_tick) ? *acked_tick : NO_BASELINE_TICK),
      writer_(message_, SnapshotHeader{tick, baseline_tick_, last_applied_seq, pose}) {
    if (const EntityStates* states = acknowledged_states(history, acked_tick)) baseline_ = *states;
    sent_ = baseline_;
}

bool SnapshotBuilder::add(std::uint16_t slot, const EntityState& target) {
    if (slot >= MAX_PLAYER_SLOTS) return false;
    // Against what the receiver will hold so far, which is the baseline unless
    // the slot was already sent in this snapshot; the decoder reads it the same way.
    if (!writer_.add(slot, sent_[slot], target)) return false;
    sent_[slot] = target.is_present() ? target : EntityState{};
    return true;
}

Message SnapshotBuilder::finish(SnapshotHistory& history) {
    history.push(tick_, sent_);
    writer_.finish();
    return std::move(message_);
}

std::optional<DecodedSnapshot> decode_snapshot(SnapshotRing& ring, Bytes message) {
    MessageCursor cursor(message);
    DecodedSnapshot decoded;
    if (!read_fields(cursor, decoded.header)) return std::nullopt;
    const SnapshotHeader& header = decoded.header;
    if (ring.last_accepted_tick && !tick_is_newer(header.tick, *ring.last_accepted_tick)) return std::nullopt;
    // The receiver's pose is where its player is put back: one that is not a
    // number is no place, and the whole snapshot is malformed.
    if (!is_finite(header.pose)) {
        ++ring.decode_failures;
        return std::nullopt;
    }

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

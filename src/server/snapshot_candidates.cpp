#include "server/snapshot_candidates.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "protocol/input_batch.h"

namespace ilvo {
namespace {

constexpr float SAME_PLACE_DISTANCE = 0.001f;
constexpr float SAME_PLACE_WEIGHT = 3.0f;
constexpr float DISTANCE_FALLOFF = 12.0f;  // metres

float length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The float's bits reordered so that unsigned comparison follows IEEE-754
// total order: negatives below positives, -0 below +0, NaNs at the ends.
std::uint32_t total_order_bits(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

// Ascending keys give descending priority, then ascending slot.
std::uint64_t order_key(const SnapshotCandidate& candidate) {
    return (static_cast<std::uint64_t>(~total_order_bits(candidate.priority)) << 16) | candidate.slot;
}

}  // namespace

void build_current_table(const Players& players, CurrentTable& table) {
    std::vector<std::uint16_t> occupied;
    occupied.reserve(players.slots.size());
    for (const PlayerSlot& slot : players.slots) {
        if (!slot.occupied()) {
            table.states[slot.index] = EntityState{};
            continue;
        }
        const MoveState& pose = slot.pose;
        table.states[slot.index] =
            quantise_entity(pose.x, pose.y, pose.z, slot.last_command.yaw, slot.last_command.pitch);
        table.positions[slot.index] = Vec3{pose.x, pose.y, pose.z};
        occupied.push_back(slot.index);
    }
    table.grid.build(occupied, table.positions);
}

Facing facing_of(std::uint16_t yaw) {
    const float radians = yaw_radians(yaw);
    return Facing{std::sin(radians), std::cos(radians)};
}

float view_priority(const Vec3& offset, float d, const Facing& facing) {
    float weight = SAME_PLACE_WEIGHT;
    if (d > SAME_PLACE_DISTANCE) {
        // Yaw 0 looks along -Z: 1 straight ahead, 0 or less abeam and behind.
        const float ahead = facing.sin * offset.x / d - facing.cos * offset.z / d;
        weight = 1.0f + 2.0f * std::max(0.0f, ahead);
    }
    return weight / (d / DISTANCE_FALLOFF + 1.0f);
}

void select_candidates(const CurrentTable& current, const Receiver& receiver, std::span<const HeldState> known,
                       const EntityStates& baseline, float interest_radius,
                       std::array<float, MAX_PLAYER_SLOTS>& accumulators, std::vector<SnapshotCandidate>& candidates) {
    candidates.clear();
    const auto add = [&](std::uint16_t slot, float share, bool out_of_view) {
        accumulators[slot] += share;
        candidates.push_back(SnapshotCandidate{accumulators[slot], slot, out_of_view});
    };
    const float remove_distance = interest_radius + INTEREST_REMOVE_MARGIN;

    // Known players: they stay, change, leave the view or have left.
    for (const HeldState& held : known) {
        const EntityState& now = current.states[held.slot];
        if (!now.is_present()) {
            add(held.slot, PRIORITY_LEFT, false);
            continue;
        }
        const Vec3 offset = current.positions[held.slot] - receiver.position;
        const float d = length(offset);
        if (d > remove_distance) {
            add(held.slot, PRIORITY_OUT_OF_VIEW, true);
        } else if (now != held.state) {
            add(held.slot, view_priority(offset, d, receiver.facing), false);
        }
    }

    // Newcomers within the radius, looked for only in the squares around it.
    current.grid.for_each_near(receiver.position.x, receiver.position.z, interest_radius, [&](std::uint16_t slot) {
        if (slot == receiver.slot || baseline[slot].is_present()) return;
        const Vec3 offset = current.positions[slot] - receiver.position;
        const float d = length(offset);
        if (d > interest_radius) return;
        add(slot, view_priority(offset, d, receiver.facing) * NEWCOMER_FACTOR, false);
    });

    sort_by_priority(candidates);
}

void sort_by_priority(std::span<SnapshotCandidate> candidates) {
    // Slots are unique, so ordering by (priority, slot) is the stable order.
    std::sort(candidates.begin(), candidates.end(),
              [](const SnapshotCandidate& a, const SnapshotCandidate& b) { return order_key(a) < order_key(b); });
}

}  // namespace ilvo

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

// Ascending keys give descending priority.
std::uint32_t descending_key(const SnapshotCandidate& candidate) { return ~total_order_bits(candidate.priority); }

// Below this many candidates an insertion sort is quicker than the passes
// of the radix sort.
constexpr std::size_t INSERTION_SORT_LIMIT = 21;

void insertion_sort(std::span<SnapshotCandidate> candidates) {
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        const SnapshotCandidate moving = candidates[i];
        const std::uint32_t key = descending_key(moving);
        std::size_t j = i;
        for (; j > 0 && key < descending_key(candidates[j - 1]); --j) candidates[j] = candidates[j - 1];
        candidates[j] = moving;
    }
}

// One stable counting pass from `from` into `to` by a digit below `Buckets`.
// False, with nothing moved, when every candidate has the same digit.
template <std::size_t Buckets, class Digit>
bool counting_pass(std::span<const SnapshotCandidate> from, std::span<SnapshotCandidate> to, Digit digit) {
    std::array<std::uint32_t, Buckets + 1> starts{};
    for (const SnapshotCandidate& candidate : from) ++starts[digit(candidate) + 1];
    if (starts[digit(from.front()) + 1] == from.size()) return false;
    for (std::size_t b = 1; b <= Buckets; ++b) starts[b] += starts[b - 1];
    for (const SnapshotCandidate& candidate : from) to[starts[digit(candidate)]++] = candidate;
    return true;
}

// A stable sort from the least significant byte of the descending key up:
// candidates that come in ascending slot order leave ordered by key, equal
// keys in ascending slot order. Integer passes without comparisons: a crowd's
// few hundred candidates sort without a mispredicted branch per step.
void radix_sort(std::span<SnapshotCandidate> candidates) {
    std::array<SnapshotCandidate, MAX_PLAYER_SLOTS> spare_storage;
    std::span<SnapshotCandidate> from = candidates;
    std::span<SnapshotCandidate> to(spare_storage.data(), candidates.size());
    for (const unsigned shift : {0u, 8u, 16u, 24u}) {
        const auto digit = [shift](const SnapshotCandidate& c) { return (descending_key(c) >> shift) & 0xFFu; };
        if (counting_pass<256>(from, to, digit)) std::swap(from, to);
    }
    if (from.data() != candidates.data()) std::copy(from.begin(), from.end(), candidates.begin());
}

}  // namespace

void build_current_table(const Players& players, CurrentTable& table) {
    std::vector<std::uint16_t>& occupied = table.occupied;
    occupied.clear();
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

    // Newcomers within the radius, looked for only in the squares around it,
    // then merged with the known ones into slot order.
    const auto newcomers = static_cast<std::ptrdiff_t>(candidates.size());
    current.grid.for_each_near(receiver.position.x, receiver.position.z, interest_radius, [&](std::uint16_t slot) {
        if (slot == receiver.slot || baseline[slot].is_present()) return;
        const Vec3 offset = current.positions[slot] - receiver.position;
        const float d = length(offset);
        if (d > interest_radius) return;
        add(slot, view_priority(offset, d, receiver.facing) * NEWCOMER_FACTOR, false);
    });
    const auto by_slot = [](const SnapshotCandidate& a, const SnapshotCandidate& b) { return a.slot < b.slot; };
    std::sort(candidates.begin() + newcomers, candidates.end(), by_slot);
    std::inplace_merge(candidates.begin(), candidates.begin() + newcomers, candidates.end(), by_slot);

    sort_by_priority(candidates);
}

void sort_by_priority(std::span<SnapshotCandidate> candidates) {
    if (candidates.size() < INSERTION_SORT_LIMIT) {
        insertion_sort(candidates);
    } else {
        radix_sort(candidates);
    }
}

}  // namespace ilvo

#include "server/snapshots/snapshot_candidates.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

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

float from_total_order_bits(std::uint32_t ordered) {
    return std::bit_cast<float>((ordered & 0x80000000u) != 0 ? ordered & 0x7FFFFFFFu : ~ordered);
}

// A candidate packed into one integer: bits 63-32 its descending key, bits
// 15-1 its slot, bit 0 whether it is out of view.
std::uint64_t sort_key(const SnapshotCandidate& candidate) {
    return std::uint64_t{descending_key(candidate)} << 32 | std::uint64_t{candidate.slot} << 1 |
           (candidate.out_of_view ? 1u : 0u);
}

// Field by field: a candidate built whole went through the stack, and the
// read back of its padded bytes stalled the copy.
void unpack(std::uint64_t key, SnapshotCandidate& candidate) {
    candidate.priority = from_total_order_bits(~static_cast<std::uint32_t>(key >> 32));
    candidate.slot = static_cast<std::uint16_t>((key >> 1) & 0x7FFFu);
    candidate.out_of_view = (key & 1u) != 0;
}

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

std::uint32_t priority_bits(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }

constexpr unsigned MOST_DIGIT_BITS = 8;
constexpr std::size_t MOST_BUCKETS = std::size_t{1} << MOST_DIGIT_BITS;
constexpr unsigned MOST_PASSES = 32 / MOST_DIGIT_BITS;

// A stable sort of the packed candidates from the least significant digit of
// the priority bits up, the counts of every pass taken in one read: integer
// passes without comparisons, so a crowd's few hundred candidates sort
// without a mispredicted branch per step. The digits cover only the bits in
// which the priorities differ, counted from the lowest, in equal widths of
// at most 8 bits: a crowd's priorities, within a few powers of two, take
// narrower passes over buckets that are all in use. A pass whose digit is
// the same for every candidate is skipped.
void radix_sort(std::span<SnapshotCandidate> candidates) {
    // Trivial buffers: nothing is initialised that is about to be written.
    std::array<std::uint64_t, MAX_PLAYER_SLOTS> first;
    std::array<std::uint64_t, MAX_PLAYER_SLOTS> second;
    const std::size_t size = candidates.size();
    std::uint32_t lowest = ~std::uint32_t{0};
    std::uint32_t highest = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint64_t key = sort_key(candidates[i]);
        first[i] = key;
        lowest = std::min(lowest, priority_bits(key));
        highest = std::max(highest, priority_bits(key));
    }
    if (lowest == highest) return;  // equal priorities keep their order
    const auto differing_bits = static_cast<unsigned>(std::bit_width(highest - lowest));
    const unsigned passes = (differing_bits + MOST_DIGIT_BITS - 1) / MOST_DIGIT_BITS;
    const unsigned digit_bits = (differing_bits + passes - 1) / passes;
    const std::size_t buckets = std::size_t{1} << digit_bits;
    const auto digit = [&](std::uint64_t key, unsigned pass) {
        return ((priority_bits(key) - lowest) >> (pass * digit_bits)) & (buckets - 1);
    };

    std::array<std::array<std::uint32_t, MOST_BUCKETS>, MOST_PASSES> counts;
    for (unsigned pass = 0; pass < passes; ++pass) std::fill_n(counts[pass].begin(), buckets, 0u);
    for (std::size_t i = 0; i < size; ++i) {
        for (unsigned pass = 0; pass < passes; ++pass) ++counts[pass][digit(first[i], pass)];
    }
    std::uint64_t* from = first.data();
    std::uint64_t* to = second.data();
    for (unsigned pass = 0; pass < passes; ++pass) {
        std::array<std::uint32_t, MOST_BUCKETS>& starts = counts[pass];
        if (starts[digit(from[0], pass)] == size) continue;
        std::uint32_t sum = 0;
        for (std::size_t b = 0; b < buckets; ++b) sum += std::exchange(starts[b], sum);
        for (std::size_t i = 0; i < size; ++i) to[starts[digit(from[i], pass)]++] = from[i];
        std::swap(from, to);
    }
    for (std::size_t i = 0; i < size; ++i) unpack(from[i], candidates[i]);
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

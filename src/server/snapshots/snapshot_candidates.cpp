#include "server/snapshots/snapshot_candidates.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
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

constexpr unsigned MOST_DIGIT_BITS = 8;
constexpr std::size_t MOST_BUCKETS = std::size_t{1} << MOST_DIGIT_BITS;

// A stable sort of the packed candidates from the least significant digit of
// the priority bits up: integer passes without comparisons, so a crowd's few
// hundred candidates sort without a mispredicted branch per step. The digits
// cover only the bits in which the priorities differ, counted from the
// lowest, in equal widths of at most 8 bits: a crowd's priorities, within a
// few powers of two, take narrower passes over buckets that are all in use.
// Each pass counts the digits of the next as it moves the keys.
void radix_sort(std::span<SnapshotCandidate> candidates) {
    std::uint32_t lowest = ~std::uint32_t{0};
    std::uint32_t highest = 0;
    for (const SnapshotCandidate& candidate : candidates) {
        const std::uint32_t key = descending_key(candidate);
        lowest = std::min(lowest, key);
        highest = std::max(highest, key);
    }
    if (lowest == highest) return;  // equal priorities keep their order
    const auto differing_bits = static_cast<unsigned>(std::bit_width(highest - lowest));
    const unsigned passes = (differing_bits + MOST_DIGIT_BITS - 1) / MOST_DIGIT_BITS;
    const unsigned digit_bits = (differing_bits + passes - 1) / passes;
    const std::size_t buckets = std::size_t{1} << digit_bits;
    // The keys carry their priority bits less the lowest: a digit is a shift
    // and a mask.
    const std::uint64_t offset = std::uint64_t{lowest} << 32;
    const std::uint64_t mask = buckets - 1;

    // Trivial buffers: nothing is initialised that is about to be written.
    std::array<std::uint64_t, MAX_PLAYER_SLOTS> first;
    std::array<std::uint64_t, MAX_PLAYER_SLOTS> second;
    std::array<std::uint32_t, MOST_BUCKETS> this_pass;
    std::array<std::uint32_t, MOST_BUCKETS> next_pass;
    std::uint32_t* starts = this_pass.data();
    std::uint32_t* counts = next_pass.data();
    const std::size_t size = candidates.size();
    std::fill_n(starts, buckets, 0u);
    for (std::size_t i = 0; i < size; ++i) {
        first[i] = sort_key(candidates[i]) - offset;
        ++starts[(first[i] >> 32) & mask];
    }
    std::uint64_t* from = first.data();
    std::uint64_t* to = second.data();
    for (unsigned pass = 0; pass < passes; ++pass) {
        const unsigned shift = 32 + pass * digit_bits;
        std::uint32_t sum = 0;
        for (std::size_t b = 0; b < buckets; ++b) sum += std::exchange(starts[b], sum);
        if (pass + 1 < passes) {
            std::fill_n(counts, buckets, 0u);
            for (std::size_t i = 0; i < size; ++i) {
                const std::uint64_t key = from[i];
                to[starts[(key >> shift) & mask]++] = key;
                ++counts[(key >> (shift + digit_bits)) & mask];
            }
        } else {
            for (std::size_t i = 0; i < size; ++i) to[starts[(from[i] >> shift) & mask]++] = from[i];
        }
        std::swap(from, to);
        std::swap(starts, counts);
    }
    for (std::size_t i = 0; i < size; ++i) unpack(from[i] + offset, candidates[i]);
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

namespace {

// A player's share of this snapshot, for one player or for a block of them
// side by side: every figure is worked out, then one is chosen. Yaw 0 looks
// along -Z: ahead is 1 straight ahead, 0 or less abeam and behind. Within a
// millimetre the direction means nothing (and is no number).
template <class Number>
Number share_of(Number x, Number z, Number d, const Facing& facing) {
    const Number ahead = facing.sin * x / d - facing.cos * z / d;
    const Number none{};
    const Number facing_weight = 1.0f + 2.0f * (none < ahead ? ahead : none);
    const Number weight = d > SAME_PLACE_DISTANCE ? facing_weight : none + SAME_PLACE_WEIGHT;
    return weight / (d / DISTANCE_FALLOFF + 1.0f);
}

// The players weighed against one receiver, a lane each: their offsets from
// it, then their distances and their shares of this snapshot. The shares are
// worked out a block of lanes at a time in the compiler's vector type, each
// lane to the same bits as alone.
class Weighing {
public:
    void clear() { size_ = 0; }

    void add(const Vec3& offset) {
        x_[size_] = offset.x;
        y_[size_] = offset.y;
        z_[size_] = offset.z;
        ++size_;
    }

    void weigh(const Facing& facing) {
        const std::size_t lanes = (size_ + LANES - 1) / LANES * LANES;
        // The lanes past the last player only fill the block.
        for (std::size_t i = size_; i < lanes; ++i) x_[i] = y_[i] = z_[i] = 0.0f;
        for (std::size_t i = 0; i < lanes; ++i) d_[i] = length(Vec3{x_[i], y_[i], z_[i]});
        for (std::size_t i = 0; i < lanes; i += LANES) {
            const Block share = share_of(block_at(x_, i), block_at(z_, i), block_at(d_, i), facing);
            std::memcpy(&share_[i], &share, sizeof share);
        }
    }

    float distance(std::size_t i) const { return d_[i]; }
    float share(std::size_t i) const { return share_[i]; }

private:
    static constexpr std::size_t LANES = 4;
    using Block = float __attribute__((vector_size(LANES * sizeof(float))));
    static constexpr std::size_t MOST_LANES = MAX_PLAYER_SLOTS + LANES;
    using Lanes = std::array<float, MOST_LANES>;

    static Block block_at(const Lanes& lanes, std::size_t i) {
        Block block;
        std::memcpy(&block, &lanes[i], sizeof block);
        return block;
    }

    // Trivial buffers: nothing is initialised that is about to be written.
    Lanes x_;
    Lanes y_;
    Lanes z_;
    Lanes d_;
    Lanes share_;
    std::size_t size_ = 0;
};

}  // namespace

float view_priority(const Vec3& offset, float d, const Facing& facing) {
    return share_of(offset.x, offset.z, d, facing);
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
    Weighing weighing;

    // Known players: they stay, change, leave the view or have left. A slot
    // now empty is weighed with the rest and its figures go unused.
    for (const HeldState& held : known) weighing.add(current.positions[held.slot] - receiver.position);
    weighing.weigh(receiver.facing);
    std::size_t known_present = 0;
    for (std::size_t i = 0; i < known.size(); ++i) {
        const HeldState& held = known[i];
        const EntityState& now = current.states[held.slot];
        known_present += now.is_present() && held.slot != receiver.slot ? 1 : 0;
        const bool out_of_view = now.is_present() && weighing.distance(i) > remove_distance;
        if (now.is_present() && !out_of_view && now == held.state) continue;
        const float share = !now.is_present() ? PRIORITY_LEFT : out_of_view ? PRIORITY_OUT_OF_VIEW : weighing.share(i);
        add(held.slot, share, out_of_view);
    }

    // Newcomers within the radius, looked for only in the squares around it,
    // then merged with the known ones into slot order. A receiver that knows
    // every other occupied slot, as in a crowd, has none.
    const std::size_t others = current.occupied.size() - (current.states[receiver.slot].is_present() ? 1 : 0);
    if (known_present < others) {
        std::array<std::uint16_t, MAX_PLAYER_SLOTS> near;
        std::size_t near_count = 0;
        weighing.clear();
        current.grid.for_each_near(receiver.position.x, receiver.position.z, interest_radius, [&](std::uint16_t slot) {
            if (slot == receiver.slot || baseline[slot].is_present()) return;
            near[near_count++] = slot;
            weighing.add(current.positions[slot] - receiver.position);
        });
        weighing.weigh(receiver.facing);
        const auto newcomers = static_cast<std::ptrdiff_t>(candidates.size());
        for (std::size_t i = 0; i < near_count; ++i) {
            if (weighing.distance(i) > interest_radius) continue;
            add(near[i], weighing.share(i) * NEWCOMER_FACTOR, false);
        }
        const auto by_slot = [](const SnapshotCandidate& a, const SnapshotCandidate& b) { return a.slot < b.slot; };
        std::sort(candidates.begin() + newcomers, candidates.end(), by_slot);
        std::inplace_merge(candidates.begin(), candidates.begin() + newcomers, candidates.end(), by_slot);
    }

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

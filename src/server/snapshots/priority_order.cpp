#include "server/snapshots/snapshot_candidates.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

namespace ilvo {
namespace {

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

void sort_by_priority(std::span<SnapshotCandidate> candidates) {
    if (candidates.size() < INSERTION_SORT_LIMIT) {
        insertion_sort(candidates);
    } else {
        radix_sort(candidates);
    }
}

}  // namespace ilvo

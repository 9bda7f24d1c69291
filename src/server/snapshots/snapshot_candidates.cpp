#include "server/snapshots/snapshot_candidates.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "protocol/input_batch.h"

namespace ilvo {
namespace {

constexpr float SAME_PLACE_DISTANCE = 0.001f;
constexpr float SAME_PLACE_WEIGHT = 3.0f;
constexpr float DISTANCE_FALLOFF = 12.0f;  // metres

float length(const Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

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
        // The squares give the newcomers in no order: a bit per slot puts
        // them in slot order without a sort.
        std::array<std::uint64_t, MAX_PLAYER_SLOTS / 64> near_bits{};
        current.grid.for_each_near(receiver.position.x, receiver.position.z, interest_radius, [&](std::uint16_t slot) {
            if (slot == receiver.slot || baseline[slot].is_present()) return;
            near_bits[slot / 64] |= std::uint64_t{1} << (slot % 64);
        });
        std::array<std::uint16_t, MAX_PLAYER_SLOTS> near;
        std::size_t near_count = 0;
        weighing.clear();
        for (std::size_t word = 0; word < near_bits.size(); ++word) {
            for (std::uint64_t bits = near_bits[word]; bits != 0; bits &= bits - 1) {
                const auto slot = static_cast<std::uint16_t>(word * 64 + static_cast<unsigned>(std::countr_zero(bits)));
                near[near_count++] = slot;
                weighing.add(current.positions[slot] - receiver.position);
            }
        }
        weighing.weigh(receiver.facing);
        const auto newcomers = static_cast<std::ptrdiff_t>(candidates.size());
        for (std::size_t i = 0; i < near_count; ++i) {
            if (weighing.distance(i) > interest_radius) continue;
            add(near[i], weighing.share(i) * NEWCOMER_FACTOR, false);
        }
        const auto by_slot = [](const SnapshotCandidate& a, const SnapshotCandidate& b) { return a.slot < b.slot; };
        std::inplace_merge(candidates.begin(), candidates.begin() + newcomers, candidates.end(), by_slot);
    }

    sort_by_priority(candidates);
}

}  // namespace ilvo

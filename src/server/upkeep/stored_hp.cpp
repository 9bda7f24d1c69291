/*
 * Keeps the last written hit points per piece id, mostly in a flat array of tagged 64-bit words
 * and, for ids too far out, in a hash map. Lookups, notes and removals check the array first.
 * Growing the array moves any covered map entries into it.
 */
#include "server/upkeep/stored_hp.h"

#include <algorithm>
#include <bit>

namespace ilvo {

void StoredHp::reserve_ids(std::uint32_t max_id, std::size_t pieces) {
    // For example, with max_id 10 and 5 pieces, the array gets 11 slots. A stray huge max_id is
    // capped at twice the pieces plus SPARE_IDS.
    grow_to(std::min(std::size_t{max_id} + 1, 2 * pieces + SPARE_IDS));
}

std::optional<float> StoredHp::find(std::uint32_t id) const {
    if (id < by_id_.size()) {
        if (by_id_[id] == 0) return std::nullopt;
        // KNOWN is stripped by the cast to 32 bits, leaving the float's bits. A stored 0.0f is
        // held as KNOWN alone, so it still reads as known.
        return std::bit_cast<float>(static_cast<std::uint32_t>(by_id_[id]));
    }
    const auto far = far_ids_.find(id);
    if (far == far_ids_.end()) return std::nullopt;
    return far->second;
}

void StoredHp::remember(std::uint32_t id, float hp) {
    // For example, with 1000 slots, id 60000 (under 67536) grows the array, while id 100000 goes
    // to the map.
    if (id >= by_id_.size() && id < 2 * by_id_.size() + SPARE_IDS) grow_to(std::size_t{id} + 1);
    if (id >= by_id_.size()) {
        far_ids_[id] = hp;
        return;
    }
    by_id_[id] = KNOWN | std::bit_cast<std::uint32_t>(hp);
}

void StoredHp::forget(std::uint32_t id) {
    if (id < by_id_.size()) {
        by_id_[id] = 0;
        return;
    }
    far_ids_.erase(id);
}

void StoredHp::grow_to(std::size_t size) {
    if (size <= by_id_.size()) return;
    by_id_.resize(size, 0);
    // The ids the array now covers move into it.
    std::erase_if(far_ids_, [&](const auto& entry) {
        const auto& [id, hp] = entry;
        if (id >= by_id_.size()) return false;
        by_id_[id] = KNOWN | std::bit_cast<std::uint32_t>(hp);
        return true;
    });
}

}  // namespace ilvo

#include "server/upkeep/stored_hp.h"

#include <bit>

namespace ilvo {

void StoredHp::reserve_ids(std::uint32_t max_id) {
    const std::size_t size = std::size_t{max_id} + 1;
    if (size > by_id_.size()) by_id_.resize(size, 0);
}

std::optional<float> StoredHp::find(std::uint32_t id) const {
    if (id >= by_id_.size() || by_id_[id] == 0) return std::nullopt;
    return std::bit_cast<float>(static_cast<std::uint32_t>(by_id_[id]));
}

void StoredHp::remember(std::uint32_t id, float hp) {
    reserve_ids(id);
    by_id_[id] = KNOWN | std::bit_cast<std::uint32_t>(hp);
}

void StoredHp::forget(std::uint32_t id) {
    if (id < by_id_.size()) by_id_[id] = 0;
}

}  // namespace ilvo

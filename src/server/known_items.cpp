/*
 * Implements KnownItems over its ascending (cell, id) keys: contains and erase scan by id alone,
 * while insert uses a binary search to keep the keys in order.
 */
#include "server/known_items.h"

#include <algorithm>

namespace ilvo {

bool KnownItems::contains(std::uint32_t id) const {
    return std::any_of(keys_.begin(), keys_.end(), [id](std::uint64_t key) { return id_of(key) == id; });
}

bool KnownItems::erase(std::uint32_t id) {
    const auto found = std::find_if(keys_.begin(), keys_.end(), [id](std::uint64_t key) { return id_of(key) == id; });
    if (found == keys_.end()) return false;
    keys_.erase(found);
    return true;
}

void KnownItems::insert(std::uint32_t cell, std::uint32_t id) {
    const std::uint64_t added = key(cell, id);
    const auto at = std::lower_bound(keys_.begin(), keys_.end(), added);
    // An identical key is not added twice.
    if (at == keys_.end() || *at != added) keys_.insert(at, added);
}

}  // namespace ilvo

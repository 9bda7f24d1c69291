/*
 * Keeps cells_ current on every erase and insert, and logs each touched id's earlier cell in
 * changed_. settle later folds that log into the sorted keys_, which replace merges against the
 * grid's walk.
 */
#include "server/replication/known_items.h"

#include <algorithm>
#include <iterator>

namespace ilvo {

bool KnownItems::erase(std::uint32_t id) {
    const std::optional<std::uint32_t> cell = cells_.find(id);
    if (!cell) return false;
    note_change(id, cell);
    cells_.erase(id);
    return true;
}

void KnownItems::insert(std::uint32_t cell, std::uint32_t id) {
    // The bit is set even when the id already sat in this cell, so may_hold_in cannot miss a cell
    // that now holds a known item.
    held_cells_.set(bit_of(cell));
    const std::optional<std::uint32_t> known = cells_.find(id);
    if (known == cell) return;
    note_change(id, known);
    cells_.assign(id, cell);
}

void KnownItems::note_change(std::uint32_t id, std::optional<std::uint32_t> cell) { changed_.emplace_back(id, cell); }

void KnownItems::forget(std::uint64_t key) {
    // The key's cell must match, so an id inserted in another cell since the pass stays known.
    if (cells_.find(id_of(key)) == cell_of(key)) cells_.erase(id_of(key));
}

void KnownItems::settle() {
    if (changed_.empty()) return;
    // Each id's first entry stays first among its own.
    std::stable_sort(changed_.begin(), changed_.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    std::vector<std::uint64_t> gone;
    std::vector<std::uint64_t> came;
    for (std::size_t i = 0; i < changed_.size(); ++i) {
        const auto& [id, before] = changed_[i];
        // Only an id's first entry, its cell at the last pass, is compared with where it is now.
        // An id inserted and then erased has nullopt both times and leaves keys_ untouched.
        if (i > 0 && changed_[i - 1].first == id) continue;
        const std::optional<std::uint32_t> after = cells_.find(id);
        if (before == after) continue;
        if (before) gone.push_back(key(*before, id));
        if (after) came.push_back(key(*after, id));
    }
    changed_.clear();
    std::sort(gone.begin(), gone.end());
    std::sort(came.begin(), came.end());
    std::vector<std::uint64_t> kept;
    kept.reserve(keys_.size());
    std::set_difference(keys_.begin(), keys_.end(), gone.begin(), gone.end(), std::back_inserter(kept));
    keys_.clear();
    std::merge(kept.begin(), kept.end(), came.begin(), came.end(), std::back_inserter(keys_));
}

}  // namespace ilvo

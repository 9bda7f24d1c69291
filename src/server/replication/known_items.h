#pragma once
// The ground items a client has been sent and not told to remove. The tick's
// changes find an item by id in a hash table; the pass compares the set with
// the items around the client in one walk of two lists in the order the item
// grid walks them (by cell, then by id). Between passes the ordered list is
// left as it was and the ids changed since are noted; the pass brings it up
// to date from those alone. Beside them, a bit per grid cell that may hold a
// known item lets the tick pass over a client that cannot know an item
// without reading its table.

#include <bit>
#include <bitset>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "server/replication/item_cells.h"
#include "server/replication/item_grid.h"

namespace ilvo {

class KnownItems {
public:
    bool contains(std::uint32_t id) const { return cells_.find(id).has_value(); }
    void prefetch(std::uint32_t id) const { cells_.prefetch(id); }
    // False when no known item lies in the cell; true may be wrong.
    bool may_hold_in(std::uint32_t cell) const { return held_cells_[bit_of(cell)]; }
    // False when the id was not known.
    bool erase(std::uint32_t id);
    // `cell` is the item's cell in the grid.
    void insert(std::uint32_t cell, std::uint32_t id);
    std::size_t size() const { return cells_.size(); }
    bool empty() const { return cells_.size() == 0; }

    // The known set becomes `near` (cell and id pairs in walk order, as
    // keys): `added(id)` for each new one in order, then `removed(id)` for
    // each one no longer near.
    template <class Added, class Removed>
    void replace(std::vector<std::uint64_t>& near, Added&& added, Removed&& removed) {
        settle();
        held_cells_.reset();
        std::vector<std::uint64_t> gone;
        std::size_t k = 0;
        for (const std::uint64_t key : near) {
            held_cells_.set(bit_of(cell_of(key)));
            while (k < keys_.size() && keys_[k] < key) gone.push_back(keys_[k++]);
            if (k < keys_.size() && keys_[k] == key) {
                ++k;
            } else {
                cells_.assign(id_of(key), cell_of(key));
                added(id_of(key));
            }
        }
        gone.insert(gone.end(), keys_.begin() + static_cast<std::ptrdiff_t>(k), keys_.end());
        for (const std::uint64_t key : gone) {
            forget(key);
            removed(id_of(key));
        }
        keys_.swap(near);
    }

    static std::uint64_t key(std::uint32_t cell, std::uint32_t id) { return (std::uint64_t{cell} << 32) | id; }

private:
    static std::uint32_t id_of(std::uint64_t key) { return static_cast<std::uint32_t>(key); }
    static std::uint32_t cell_of(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }
    // Cells beyond the grid share the bits of cells within it.
    static std::size_t bit_of(std::uint32_t cell) { return cell & (HELD_BITS - 1); }
    static constexpr std::size_t HELD_BITS = std::bit_ceil(GroundItemGrid::CELL_COUNT);

    // Records where the id stood before this change.
    void note_change(std::uint32_t id, std::optional<std::uint32_t> cell);
    // Removes the id unless it is known in another cell.
    void forget(std::uint64_t key);
    // `keys_` becomes the known set again, from the ids changed since.
    void settle();

    ItemCells cells_;                  // the known set now
    std::vector<std::uint64_t> keys_;  // ascending: the known set at the last pass
    // Every change since the last pass in order: the id and its cell before
    // it. An id's first entry gives its cell in `keys_`.
    std::vector<std::pair<std::uint32_t, std::optional<std::uint32_t>>> changed_;
    // Set for every cell of `keys_` and every cell inserted since; cleared
    // by the pass alone.
    std::bitset<HELD_BITS> held_cells_;
};

}  // namespace ilvo

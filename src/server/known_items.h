#pragma once
// The ground items a client has been sent and not told to remove, in the
// order the item grid walks them: by cell, then by id. A pass then compares
// them with the items around the client in one walk of both lists; the
// tick's few changes look an id up by scanning.

#include <cstdint>
#include <vector>

namespace ilvo {

class KnownItems {
public:
    bool contains(std::uint32_t id) const;
    // False when the id was not known.
    bool erase(std::uint32_t id);
    // Keeps the order; `cell` is the item's cell in the grid.
    void insert(std::uint32_t cell, std::uint32_t id);
    std::size_t size() const { return keys_.size(); }
    bool empty() const { return keys_.empty(); }

    // The known set becomes `near` (cell and id pairs in walk order, as
    // keys): `added(id)` for each new one in order, then `removed(id)` for
    // each one no longer near.
    template <class Added, class Removed>
    void replace(std::vector<std::uint64_t>& near, Added&& added, Removed&& removed) {
        std::vector<std::uint32_t> gone;
        std::size_t k = 0;
        for (const std::uint64_t key : near) {
            while (k < keys_.size() && keys_[k] < key) gone.push_back(id_of(keys_[k++]));
            if (k < keys_.size() && keys_[k] == key) {
                ++k;
            } else {
                added(id_of(key));
            }
        }
        while (k < keys_.size()) gone.push_back(id_of(keys_[k++]));
        for (const std::uint32_t id : gone) removed(id);
        keys_.swap(near);
    }

    static std::uint64_t key(std::uint32_t cell, std::uint32_t id) { return (std::uint64_t{cell} << 32) | id; }

private:
    static std::uint32_t id_of(std::uint64_t key) { return static_cast<std::uint32_t>(key); }

    std::vector<std::uint64_t> keys_;  // ascending
};

}  // namespace ilvo

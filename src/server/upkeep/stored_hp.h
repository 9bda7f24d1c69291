#pragma once
// The hit points the database holds for each piece, as far as the server
// knows, so that a save writes only the rows that moved. Piece ids are the
// table's row ids, dense from 1, so the values sit in one flat array indexed
// by id: a full world's every row is looked up and noted in each save, and a
// hash table paid for that in rehashes of the whole table inside one tick and
// in a fresh allocation per entry. An id far beyond the others (a row id set
// by hand) is kept aside, so that it never makes the array huge.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "common/bulk_memory.h"

namespace ilvo {

class StoredHp {
public:
    // Makes room at once for the ids of `pieces` pieces up to `max_id`, so
    // that noting them later never grows the array.
    void reserve_ids(std::uint32_t max_id, std::size_t pieces);

    std::optional<float> find(std::uint32_t id) const;
    void remember(std::uint32_t id, float hp);
    void forget(std::uint32_t id);

private:
    // The array grows to take an id while it stays this far from the ids it holds.
    static constexpr std::size_t SPARE_IDS = 65536;
    // Per id, the stored bits with KNOWN set above them; 0 where unknown.
    static constexpr std::uint64_t KNOWN = std::uint64_t{1} << 32;

    void grow_to(std::size_t size);

    std::vector<std::uint64_t, BulkAllocator<std::uint64_t>> by_id_;
    std::unordered_map<std::uint32_t, float> far_ids_;
};

}  // namespace ilvo

#pragma once
// The hit points the database holds for each piece, as far as the server
// knows, so that a save writes only the rows that moved. Piece ids are the
// table's row ids, dense from 1, so the values sit in one flat array indexed
// by id: a full world's every row is looked up and noted in each save, and a
// hash table paid for that in rehashes of the whole table inside one tick and
// in a fresh allocation per entry.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/bulk_memory.h"

namespace ilvo {

class StoredHp {
public:
    // Makes room for ids up to `max_id` at once, so that noting them later
    // never grows the array.
    void reserve_ids(std::uint32_t max_id);

    std::optional<float> find(std::uint32_t id) const;
    void remember(std::uint32_t id, float hp);
    void forget(std::uint32_t id);

private:
    // Per id, the stored bits with KNOWN set above them; 0 where unknown.
    static constexpr std::uint64_t KNOWN = std::uint64_t{1} << 32;
    std::vector<std::uint64_t, BulkAllocator<std::uint64_t>> by_id_;
};

}  // namespace ilvo

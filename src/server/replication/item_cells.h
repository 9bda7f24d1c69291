#pragma once
// Item ids and the grid cells they lie in, in one open-addressed array with
// linear probing: a lookup that misses, the common case when a tick's
// changes are held against every client, reads one or two neighbouring
// slots instead of following a chain of nodes.

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace ilvo {

class ItemCells {
public:
    std::optional<std::uint32_t> find(std::uint32_t id) const;
    // Adds the id, or moves it to `cell`. The grid's cells are far below
    // NO_CELL, which marks an empty slot.
    void assign(std::uint32_t id, std::uint32_t cell);
    // False when the id was not there.
    bool erase(std::uint32_t id);
    std::size_t size() const { return size_; }
    // Starts loading the slot where the id's probe begins, so that lookups
    // of several ids wait for memory together rather than one after another.
    void prefetch(std::uint32_t id) const;

    static constexpr std::uint32_t NO_CELL = std::numeric_limits<std::uint32_t>::max();

private:
    struct Slot {
        std::uint32_t id = 0;
        std::uint32_t cell = NO_CELL;
    };

    std::size_t home_of(std::uint32_t id) const;
    // The slot holding the id, or the empty slot where its probe ends.
    std::size_t probe(std::uint32_t id) const;
    // Twice the slots, every id placed again.
    void grow();

    std::vector<Slot> slots_;  // a power of two in length, at most half full
    std::size_t size_ = 0;
    unsigned shift_ = 64;  // 64 minus the bits of the slot count
};

}  // namespace ilvo

/*
 * A hash table from item id to grid cell, stored as one open-addressed array. home_of picks the
 * slot a probe starts at. probe walks forward from there to the id or to the first empty slot, and
 * find, assign and erase all start from that walk. grow doubles the array before an insert would
 * leave it more than half full, so every probe meets an empty slot and stops.
 */
#include "server/replication/item_cells.h"

#include <utility>

namespace ilvo {
namespace {

constexpr std::size_t FIRST_SLOTS = 16;
// Spreads neighbouring ids over the whole table (Fibonacci hashing).
constexpr std::uint64_t SPREAD = 0x9E3779B97F4A7C15ull;

}  // namespace

std::size_t ItemCells::home_of(std::uint32_t id) const { return static_cast<std::size_t>((id * SPREAD) >> shift_); }

std::size_t ItemCells::probe(std::uint32_t id) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = home_of(id);
    while (slots_[at].cell != NO_CELL && slots_[at].id != id) at = (at + 1) & mask;
    return at;
}

void ItemCells::prefetch(std::uint32_t id) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[home_of(id)]);
}

std::optional<std::uint32_t> ItemCells::find(std::uint32_t id) const {
    if (slots_.empty()) return std::nullopt;
    const Slot& slot = slots_[probe(id)];
    if (slot.cell == NO_CELL) return std::nullopt;
    return slot.cell;
}

void ItemCells::assign(std::uint32_t id, std::uint32_t cell) {
    // An empty table grows to 16 slots first. With 16 slots and 7 ids, an eighth id makes 2*8 =
    // 16, which is allowed; a ninth makes 18, so the array doubles to 32.
    if (2 * (size_ + 1) > slots_.size()) grow();
    Slot& slot = slots_[probe(id)];
    if (slot.cell == NO_CELL) ++size_;
    slot = Slot{id, cell};
}

bool ItemCells::erase(std::uint32_t id) {
    if (slots_.empty()) return false;
    const std::size_t mask = slots_.size() - 1;
    std::size_t hole = probe(id);
    if (slots_[hole].cell == NO_CELL) return false;
    // Later entries of the run move back into the hole when their probe
    // passes it, so that no probe ends early at the emptied slot.
    for (std::size_t next = (hole + 1) & mask; slots_[next].cell != NO_CELL; next = (next + 1) & mask) {
        const std::size_t home = home_of(slots_[next].id);
        // The entry moves when its distance from its home slot is at least its distance from the
        // hole. In that case the hole lies on its probe path, and leaving the hole empty would end
        // its probe too soon.
        if (((next - home) & mask) >= ((next - hole) & mask)) {
            slots_[hole] = slots_[next];
            hole = next;
        }
    }
    slots_[hole] = Slot{};
    --size_;
    return true;
}

void ItemCells::grow() {
    std::vector<Slot> old(slots_.empty() ? FIRST_SLOTS : 2 * slots_.size());
    old.swap(slots_);
    shift_ = 64;
    // shift_ ends as 64 minus log2 of the slot count: 32 slots give five halvings, so shift_ is 59
    // and home_of keeps the top 5 bits.
    for (std::size_t count = slots_.size(); count > 1; count /= 2) --shift_;
    size_ = 0;
    for (const Slot& slot : old) {
        if (slot.cell != NO_CELL) assign(slot.id, slot.cell);
    }
}

}  // namespace ilvo

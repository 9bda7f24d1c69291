/*
 * Decides where a building piece may stand on a plot and whether the pieces around it hold it up,
 * both for placing and for removing. Each kind has a bearer role, and the support rules are
 * templates over a finder that answers whether a floor or wall bearer stands at a slot, ignoring
 * one id. A single candidate is checked with ListFinder, a scan of the plot's list; a removal
 * checks every remaining piece through SlotIndex, built once from the whole plot.
 * validate_placement runs the position, level and occupancy checks before the support search.
 */
#include "construction/placement.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace ilvo {
namespace {

// What a piece can do for the support of others.
enum class Bearer : std::uint8_t { floor, wall, none };

// Stairs, chests and kilns hold nothing up. The enum order floor, wall, none matches slot_class's
// 0, 1, 2 and forms the top byte of SlotIndex keys.
Bearer bearer_of(PieceKind kind) {
    switch (kind) {
        case PieceKind::floor: return Bearer::floor;
        case PieceKind::wall:
        case PieceKind::wall_door:
        case PieceKind::wall_window: return Bearer::wall;
        case PieceKind::stairs:
        case PieceKind::chest:
        case PieceKind::kiln: break;
    }
    return Bearer::none;
}

bool known_type(const PieceTable& table, const PlacedPiece& piece) { return piece.type < table.pieces.size(); }

// Indexes without a check, so callers test known_type first.
PieceKind kind_of(const PieceTable& table, const PlacedPiece& piece) { return table.pieces[piece.type].kind; }

// Coordinates are whole numbers here: a neighbour at -1 or -2 simply matches nothing.
struct Slot {
    int ax = 0;
    int az = 0;
    int level = 0;
};

// Finds bearers by scanning the plot's list, as the client's preview does.
struct ListFinder {
    const PieceTable& table;
    std::span<const PlacedPiece> pieces;

    // True when some piece other than excluded_id, of known type, is the requested bearer at
    // exactly this slot.
    bool operator()(Bearer bearer, const Slot& slot, std::uint32_t excluded_id) const {
        return std::any_of(pieces.begin(), pieces.end(), [&](const PlacedPiece& piece) {
            return piece.id != excluded_id && known_type(table, piece) && piece.ax == slot.ax && piece.az == slot.az &&
                   piece.level == slot.level && bearer_of(kind_of(table, piece)) == bearer;
        });
    }
};

// Finds bearers through an index by slot, for tests over a whole plot. Per
// (bearer, slot) it keeps one id and whether another id stands there too,
// which answers "a bearer other than id X" exactly.
class SlotIndex {
public:
    SlotIndex(const PieceTable& table, std::span<const PlacedPiece> pieces, std::uint32_t removed_id) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> keyed;  // (key, id)
        keyed.reserve(pieces.size());
        for (const PlacedPiece& piece : pieces) {
            // Pieces with the removed id are left out entirely, so every query answers as if they
            // were gone.
            if (piece.id == removed_id || !known_type(table, piece)) continue;
            const Bearer bearer = bearer_of(kind_of(table, piece));
            if (bearer == Bearer::none) continue;
            keyed.emplace_back(key(bearer, piece.ax, piece.az, piece.level), piece.id);
        }
        // Sorting (key, id) pairs puts every piece of one bearer and slot together, smallest id
        // first.
        std::sort(keyed.begin(), keyed.end());
        for (const auto& [k, id] : keyed) {
            if (!entries_.empty() && entries_.back().key == k) {
                // mixed records that at least two different ids share the key; the same id
                // repeated leaves it false.
                entries_.back().mixed = entries_.back().mixed || entries_.back().id != id;
            } else {
                entries_.push_back(Entry{k, id, false});
            }
        }
    }

    bool operator()(Bearer bearer, const Slot& slot, std::uint32_t excluded_id) const {
        // Slots outside a byte, such as ax - 1 at ax 0, cannot be in the index, just as they match
        // nothing in the list.
        if (!in_byte(slot.ax) || !in_byte(slot.az) || !in_byte(slot.level)) return false;
        const std::uint32_t k = key(bearer, static_cast<std::uint8_t>(slot.ax), static_cast<std::uint8_t>(slot.az),
                                    static_cast<std::uint8_t>(slot.level));
        const auto found =
            std::lower_bound(entries_.begin(), entries_.end(), k,
                             [](const Entry& entry, std::uint32_t wanted) { return entry.key < wanted; });
        if (found == entries_.end() || found->key != k) return false;
        // If two different ids stand there, at least one is not the excluded id; otherwise the
        // single stored id decides.
        return found->mixed || found->id != excluded_id;
    }

private:
    struct Entry {
        std::uint32_t key = 0;
        std::uint32_t id = 0;
        bool mixed = false;
    };

    static bool in_byte(int value) { return value >= 0 && value <= 255; }

    static std::uint32_t key(Bearer bearer, std::uint8_t ax, std::uint8_t az, std::uint8_t level) {
        // One byte per field: a wall at ax 8, az 5, level 1 gives 0x01010508.
        return static_cast<std::uint32_t>(bearer) << 24 | static_cast<std::uint32_t>(level) << 16 |
               static_cast<std::uint32_t>(az) << 8 | ax;
    }

    std::vector<Entry> entries_;  // ascending key
};

template <class Finder>
bool walls_under_cell(const Finder& find, int level, std::uint32_t excluded_id, int ax, int az) {
    // Level 0 has nothing below it; the support rules accept level 0 before they reach this.
    if (level == 0) return false;
    const int below = level - 1;
    // The four edges of the cell centred at (ax, az), one level down; any wall kind counts.
    return find(Bearer::wall, Slot{ax - 1, az, below}, excluded_id) ||
           find(Bearer::wall, Slot{ax + 1, az, below}, excluded_id) ||
           find(Bearer::wall, Slot{ax, az - 1, below}, excluded_id) ||
           find(Bearer::wall, Slot{ax, az + 1, below}, excluded_id);
}

// A floor rests on walls under its cell, or reaches out one cell from a
// neighbouring floor that does.
template <class Finder>
bool floor_supported(const Finder& find, const Slot& at, std::uint32_t id) {
    if (at.level == 0 || walls_under_cell(find, at.level, id, at.ax, at.az)) return true;
    // Neighbouring floors are one cell, 2 m, away. Example: a floor at (5, 5, 1) with no walls
    // under it is held by a floor at (7, 5, 1) that has a wall at (8, 5, 0); a neighbour held only
    // by another floor does not count.
    constexpr std::array<std::pair<int, int>, 4> neighbours{{{-2, 0}, {2, 0}, {0, -2}, {0, 2}}};
    return std::any_of(neighbours.begin(), neighbours.end(), [&](const std::pair<int, int>& step) {
        const Slot next{at.ax + step.first, at.az + step.second, at.level};
        return find(Bearer::floor, next, id) && walls_under_cell(find, at.level, id, next.ax, next.az);
    });
}

// A wall rests on the wall below it or on a floor of either cell it separates.
template <class Finder>
bool wall_supported(const Finder& find, const Slot& at, std::uint8_t rot, std::uint32_t id) {
    if (at.level == 0 || find(Bearer::wall, Slot{at.ax, at.az, at.level - 1}, id)) return true;
    // A rot 0 wall lies on an even az, between the cells centred at az - 1 and az + 1; any other
    // rot is read as the rot 1 layout, between ax - 1 and ax + 1. The floor must be on the wall's
    // own level.
    if (rot == 0) {
        return find(Bearer::floor, Slot{at.ax, at.az - 1, at.level}, id) ||
               find(Bearer::floor, Slot{at.ax, at.az + 1, at.level}, id);
    }
    return find(Bearer::floor, Slot{at.ax - 1, at.az, at.level}, id) ||
           find(Bearer::floor, Slot{at.ax + 1, at.az, at.level}, id);
}

template <class Finder>
bool supported(const PieceTable& table, const PlacedPiece& candidate, const Finder& find) {
    if (!known_type(table, candidate)) return false;
    const Slot at{candidate.ax, candidate.az, candidate.level};
    const std::uint32_t id = candidate.id;
    switch (kind_of(table, candidate)) {
        case PieceKind::chest:
        // A chest or kiln needs a floor in its own slot, which the slot classes allow: floors are
        // class 0, these class 2.
        case PieceKind::kiln: return find(Bearer::floor, at, id);
        case PieceKind::floor: return floor_supported(find, at, id);
        case PieceKind::wall:
        case PieceKind::wall_door:
        case PieceKind::wall_window: return wall_supported(find, at, candidate.rot, id);
        case PieceKind::stairs:
            // Stairs stand on the ground, on a floor in their slot, or directly on walls under
            // their cell.
            return at.level == 0 || find(Bearer::floor, at, id) || walls_under_cell(find, at.level, id, at.ax, at.az);
    }
    return false;
}

bool position_fits(PieceKind kind, const PlacedPiece& candidate) {
    // rot above 3 is refused for every kind; place_piece reduces it beforehand only for the
    // non-wall kinds.
    if (candidate.ax > PLOT_GRID_MAX || candidate.az > PLOT_GRID_MAX || candidate.rot > 3) return false;
    const bool ax_odd = candidate.ax % 2 == 1;
    const bool az_odd = candidate.az % 2 == 1;
    if (!is_wall_kind(kind)) return ax_odd && az_odd;
    // Walls sit on edges: (8, 5) fits only with rot 1 and (5, 8) only with rot 0; two even
    // coordinates, a cell corner, never fit.
    return (!ax_odd && az_odd && candidate.rot == 1) || (ax_odd && !az_odd && candidate.rot == 0);
}

bool slot_taken(const PieceTable& table, std::span<const PlacedPiece> pieces, const PlacedPiece& candidate,
                std::uint8_t candidate_class) {
    // No id is excluded and any piece of the same class counts, so a second floor in one slot is
    // refused while a floor and stairs may share it.
    return std::any_of(pieces.begin(), pieces.end(), [&](const PlacedPiece& piece) {
        return known_type(table, piece) && slot_class(kind_of(table, piece)) == candidate_class &&
               piece.ax == candidate.ax && piece.az == candidate.az && piece.level == candidate.level;
    });
}

const char* unsupported_text(PieceKind kind) {
    switch (kind) {
        case PieceKind::wall:
        case PieceKind::wall_door:
        case PieceKind::wall_window: return "Precisa de uma parede embaixo ou de um piso ao lado";
        case PieceKind::chest: return "O baú precisa de um piso embaixo";
        case PieceKind::kiln: return "O forno precisa de um piso embaixo";
        case PieceKind::floor:
        case PieceKind::stairs: break;
    }
    return "Precisa de uma parede embaixo para apoiar";
}

}  // namespace

PlacedPiece candidate_piece(const BuildRequest& request) {
    // hp and quality stay 0 until place_piece sets them from the materials.
    return PlacedPiece{0, 0.0f, request.type, request.ax, request.az, request.level, request.rot, 0};
}

std::uint8_t slot_class(PieceKind kind) {
    switch (bearer_of(kind)) {
        case Bearer::floor: return 0;
        case Bearer::wall: return 1;
        case Bearer::none: break;
    }
    return 2;
}

Status validate_placement(const PieceTable& table, std::span<const PlacedPiece> pieces, const PlacedPiece& candidate) {
    if (!known_type(table, candidate)) return Error{"Peça desconhecida"};
    const PieceKind kind = kind_of(table, candidate);
    if (!position_fits(kind, candidate)) return Error{"Posição inválida para esta peça"};
    // MAX_LEVELS 4 allows levels 0 to 3.
    if (candidate.level >= MAX_LEVELS) return Error{fmt::format("Máximo de {} andares", static_cast<int>(MAX_LEVELS))};
    if (slot_taken(table, pieces, candidate, slot_class(kind))) return Error{"Já existe uma peça aqui"};
    if (!check_piece_support(table, pieces, candidate)) return Error{unsupported_text(kind)};
    return {};
}

bool check_piece_support(const PieceTable& table, std::span<const PlacedPiece> pieces, const PlacedPiece& candidate) {
    return supported(table, candidate, ListFinder{table, pieces});
}

bool scan_supports(const PieceTable& table, std::uint8_t level, std::span<const PlacedPiece> pieces,
                   std::uint32_t excluded_id, std::uint8_t ax, std::uint8_t az) {
    return walls_under_cell(ListFinder{table, pieces}, level, excluded_id, ax, az);
}

std::optional<std::size_t> first_unsupported_without(const PieceTable& table, std::span<const PlacedPiece> pieces,
                                                     std::uint32_t id) {
    // One index for the whole plot instead of a scan of the list per search:
    // the same answers, without the quadratic cost on a full plot.
    const SlotIndex index(table, pieces, id);
    // A piece of unknown type is never supported, so it is reported here too.
    for (std::size_t at = 0; at < pieces.size(); ++at) {
        if (pieces[at].id == id) continue;
        if (!supported(table, pieces[at], index)) return at;
    }
    return std::nullopt;
}

Status check_nothing_rests_on(const PieceTable& table, std::span<const PlacedPiece> pieces, std::uint32_t id) {
    if (first_unsupported_without(table, pieces, id)) return Error{"Remova antes o que está apoiado nesta peça"};
    return {};
}

}  // namespace ilvo

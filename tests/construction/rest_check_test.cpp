// The rest check of dismantling answers through an index by slot. Here it is
// held against a line-by-line rendering of the rule as linear scans of the
// plot's list, on random plots of up to 1500 pieces: grown by the placement
// rule, then spoilt with pieces of unknown type, out-of-range slots,
// unsupported pieces and shared ids.

#include "construction/placement.h"

#include "../support/piece_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

namespace ilvo {
namespace {

using namespace test;

namespace direct {

// A piece is seen by the searches only if its id differs from the excluded one and its type is in
// the table; pieces of unknown type are invisible.
bool listed(const PieceTable& table, const PlacedPiece& p, std::uint32_t excluded_id) {
    return p.id != excluded_id && p.type < table.pieces.size();
}

bool wall_kind(PieceKind kind) {
    return kind == PieceKind::wall || kind == PieceKind::wall_door || kind == PieceKind::wall_window;
}

// The first listed piece of the wanted kinds at the slot, in list order.
template <class Wanted>
const PlacedPiece* find(const PieceTable& table, const Pieces& pieces, std::uint32_t excluded_id, int ax, int az,
                        int level, Wanted wanted) {
    // Coordinates are compared as int, so ax - 2 at ax 1 is -1 and never matches a byte of 255.
    for (const PlacedPiece& p : pieces) {
        if (!listed(table, p, excluded_id)) continue;
        if (wanted(table.pieces[p.type].kind) && p.ax == ax && p.az == az && p.level == level) return &p;
    }
    return nullptr;
}

bool is_floor(PieceKind kind) { return kind == PieceKind::floor; }

// Looks one level down at the four edges of the cell; level 0 has nothing below.
bool scan_supports(const PieceTable& table, int level, const Pieces& pieces, std::uint32_t excluded_id, int ax,
                   int az) {
    if (level == 0) return false;
    const int passes[4][2] = {{ax - 1, az}, {ax + 1, az}, {ax, az - 1}, {ax, az + 1}};
    for (const auto& at : passes) {
        if (find(table, pieces, excluded_id, at[0], at[1], level - 1, wall_kind)) return true;
    }
    return false;
}

// Mirrors the placement rule kind by kind, taking the candidate's id as the one every search
// skips. Position, level range and occupancy are left out; only support is decided.
bool check_piece_support(const PieceTable& table, const Pieces& pieces, const PlacedPiece& c) {
    if (c.type >= table.pieces.size()) return false;
    const PieceKind kind = table.pieces[c.type].kind;
    const int ax = c.ax;
    const int az = c.az;
    const int level = c.level;
    if (kind == PieceKind::chest || kind == PieceKind::kiln) {
        return find(table, pieces, c.id, ax, az, level, is_floor) != nullptr;
    }
    if (kind == PieceKind::floor) {
        if (level == 0) return true;
        if (direct::scan_supports(table, level, pieces, c.id, ax, az)) return true;
        // Only the first listed floor in each neighbouring cell is tried, and its walls are
        // searched with the candidate's id excluded too.
        const int neighbours[4][2] = {{ax - 2, az}, {ax + 2, az}, {ax, az - 2}, {ax, az + 2}};
        for (const auto& at : neighbours) {
            const PlacedPiece* n = find(table, pieces, c.id, at[0], at[1], level, is_floor);
            if (n && direct::scan_supports(table, level, pieces, c.id, n->ax, n->az)) return true;
        }
        return false;
    }
    if (wall_kind(kind)) {
        if (level == 0) return true;
        if (find(table, pieces, c.id, ax, az, level - 1, wall_kind)) return true;
        // Rot 0 puts the floors on the lower and higher z side; every other rot looks along x.
        if (c.rot == 0) {
            return find(table, pieces, c.id, ax, az - 1, level, is_floor) ||
                   find(table, pieces, c.id, ax, az + 1, level, is_floor);
        }
        return find(table, pieces, c.id, ax - 1, az, level, is_floor) ||
               find(table, pieces, c.id, ax + 1, az, level, is_floor);
    }
    // stairs
    if (level == 0) return true;
    if (find(table, pieces, c.id, ax, az, level, is_floor)) return true;
    return direct::scan_supports(table, level, pieces, c.id, ax, az);
}

Pieces pieces_without(const Pieces& pieces, std::uint32_t id) {
    Pieces kept;
    for (const PlacedPiece& p : pieces) {
        if (p.id != id) kept.push_back(p);
    }
    return kept;
}

// The position, in the list without the id, of the first piece left unsupported.
std::optional<std::size_t> first_unsupported(const PieceTable& table, const Pieces& pieces, std::uint32_t id) {
    // The answer indexes the list without the id, and position_among_remaining maps the fast
    // answer onto the same list.
    const Pieces remaining = pieces_without(pieces, id);
    for (std::size_t at = 0; at < remaining.size(); ++at) {
        if (!check_piece_support(table, remaining, remaining[at])) return at;
    }
    return std::nullopt;
}

}  // namespace direct

// Builds random plots from a seeded Mersenne Twister, so every run sees the same plots.
class PlotMaker {
public:
    explicit PlotMaker(std::uint32_t seed) : rng_(seed) {}

    // n must be at least 1; the modulo result lies in 0 to n - 1.
    int below(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }

    // A slot that fits the type's kind, on a level from 0 to 3.
    PlacedPiece candidate(std::uint32_t id) {
        const int roll = below(100);
        // About 40 % wall kinds, 35 % floors, 8 % stairs, 9 % chests and 8 % kilns; WALL +
        // below(3) reaches the other two wall kinds only if their type numbers follow WALL.
        const std::uint16_t type = roll < 40   ? static_cast<std::uint16_t>(WALL + below(3))
                                   : roll < 75 ? FLOOR
                                   : roll < 83 ? STAIRS
                                   : roll < 92 ? CHEST
                                               : KILN;
        const auto level = static_cast<std::uint8_t>(below(4));
        if (type == WALL || type == WALL_DOOR || type == WALL_WINDOW) {
            // Rot 1 walls stand on even ax from 0 to 40 and odd az from 1 to 39, and rot 0 walls
            // swap the two; all other kinds take a centre at odd ax and az with any rot.
            if (chance(50)) return piece(id, type, byte(2 * below(21)), byte(2 * below(20) + 1), level, 1);
            return piece(id, type, byte(2 * below(20) + 1), byte(2 * below(21)), level, 0);
        }
        return piece(id, type, byte(2 * below(20) + 1), byte(2 * below(20) + 1), level, byte(below(4)));
    }

    // Anything a damaged list could hold.
    PlacedPiece junk(std::uint32_t id) {
        // Types 0 to 8 may fall outside the table, coordinates reach 44, past the plot, or 250 to
        // 255 at the byte's top, and levels reach 5.
        const auto type = static_cast<std::uint16_t>(below(9));
        const std::uint8_t ax = chance(10) ? byte(250 + below(6)) : byte(below(45));
        const std::uint8_t az = chance(10) ? byte(250 + below(6)) : byte(below(45));
        return piece(id, type, ax, az, byte(below(6)), byte(below(4)));
    }

    Pieces grown(const PieceTable& table, int target) {
        Pieces pieces;
        std::uint32_t next_id = 1;
        // Attempts are capped at four per wanted piece, so a plot that fills up ends short; only
        // accepted pieces are kept, with ids 1, 2, 3 and on in order.
        for (int attempt = 0; attempt < target * 4 && static_cast<int>(pieces.size()) < target; ++attempt) {
            const PlacedPiece c = candidate(next_id);
            if (validate_placement(table, pieces, c)) {
                pieces.push_back(c);
                ++next_id;
            }
        }
        return pieces;
    }

    void spoil(Pieces& pieces) {
        const int junk_count = below(4);
        for (int k = 0; k < junk_count; ++k) {
            // Junk ids are 0 to 2 or the id of a piece already listed, so ids get shared;
            // insertion points include the end of the list.
            const std::uint32_t id = chance(30) || pieces.empty() ? static_cast<std::uint32_t>(below(3))
                                                                  : pieces[below(static_cast<int>(pieces.size()))].id;
            const auto at = pieces.begin() + below(static_cast<int>(pieces.size()) + 1);
            pieces.insert(at, junk(id));
        }
        if (chance(25) && !pieces.empty()) {
            // Share ids: several pieces answer to one id.
            const int range = std::max(1, static_cast<int>(pieces.size()) / 3);
            for (PlacedPiece& p : pieces) {
                if (chance(30)) p.id = static_cast<std::uint32_t>(1 + below(range));
            }
        }
    }

private:
    static std::uint8_t byte(int value) { return static_cast<std::uint8_t>(value); }

    std::mt19937 rng_;
};

// Turns an index in the full list into one in the list without the id by counting the earlier
// pieces that stay: ids 1, 5, 1, 2 with id 1 removed map index 3 to 1.
std::optional<std::size_t> position_among_remaining(const Pieces& pieces, std::uint32_t id,
                                                    std::optional<std::size_t> at) {
    if (!at) return std::nullopt;
    std::size_t kept = 0;
    for (std::size_t k = 0; k < *at; ++k) {
        if (pieces[k].id != id) ++kept;
    }
    return kept;
}

TEST(RestCheck, AgreesWithTheLinearRuleOnRandomPlots) {
    const PieceTable table = one_type_per_kind();
    PlotMaker maker(20240611);
    // Sizes run from 1 to 1500, the largest twice; round 0 keeps the grown plots intact and later
    // rounds spoil them.
    const int targets[] = {1, 2, 5, 12, 30, 60, 120, 250, 400, 700, 1000, 1500, 1500};
    int refused = 0;
    int allowed = 0;
    for (int round = 0; round < 4; ++round) {
        for (const int target : targets) {
            Pieces pieces = maker.grown(table, target);
            if (round > 0) maker.spoil(pieces);
            // 0 and a large id, beside the drawn ones, cover removals that may match nothing.
            std::vector<std::uint32_t> removals{0, 4000000000u};
            for (int k = 0; k < 6 && !pieces.empty(); ++k) {
                removals.push_back(pieces[maker.below(static_cast<int>(pieces.size()))].id);
            }
            for (const std::uint32_t id : removals) {
                const auto fast = first_unsupported_without(table, pieces, id);
                const auto expected = direct::first_unsupported(table, pieces, id);
                // ASSERT stops the test at the first disagreement instead of reporting every later
                // removal.
                ASSERT_EQ(position_among_remaining(pieces, id, fast), expected)
                    << "round " << round << ", " << pieces.size() << " pieces, removing id " << id;
                if (fast) {
                    // The reported piece is never one of those being removed.
                    EXPECT_NE(pieces[*fast].id, id);
                    ++refused;
                } else {
                    ++allowed;
                }
                // check_nothing_rests_on must pass exactly when no remaining piece is unsupported.
                EXPECT_EQ(check_nothing_rests_on(table, pieces, id).ok(), !expected.has_value());
            }
            for (int k = 0; k < 50; ++k) {
                // Mostly well-formed candidates, some junk, and about 30 % given a plot id so the
                // id exclusion is exercised.
                PlacedPiece c = maker.chance(80) ? maker.candidate(0) : maker.junk(0);
                if (!pieces.empty() && maker.chance(30)) c.id = pieces[maker.below(static_cast<int>(pieces.size()))].id;
                ASSERT_EQ(check_piece_support(table, pieces, c), direct::check_piece_support(table, pieces, c))
                    << "candidate type " << c.type << " at " << int{c.ax} << ", " << int{c.az} << ", level "
                    << int{c.level};
            }
        }
    }
    // Both answers must be common, or the comparison shows little.
    EXPECT_GT(refused, 40);
    EXPECT_GT(allowed, 40);
}

}  // namespace
}  // namespace ilvo

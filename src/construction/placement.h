#pragma once
// Where a building piece may stand on a plot and what holds it up. Pure
// functions of the catalogue and the plot's pieces: the server applies them
// before building or dismantling, and the client's build preview applies
// them every frame, so both must give the same answer.
//
// A plot is a 40 m square cut into 20 x 20 cells of 2 m. Cell (i, j) has its
// centre at (2i + 1, 2j + 1) and its edges at ax = 2i, 2i + 2 and az = 2j, 2j + 2.
// Floors, stairs, chests and kilns stand on cell centres; walls on edges.

#include "common/result.h"
#include "construction/placed_piece.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace ilvo {

constexpr std::uint8_t PLOT_GRID_MAX = 40;  // largest ax or az
constexpr std::uint8_t MAX_LEVELS = 4;
constexpr float LEVEL_HEIGHT = 3.0f;

// What a PlacePiece message asks for.
struct BuildRequest {
    std::uint16_t type = 0;
    std::uint8_t ax = 0;
    std::uint8_t az = 0;
    std::uint8_t level = 0;
    std::uint8_t rot = 0;

    bool operator==(const BuildRequest&) const = default;
};

// The request as a piece that is not stored yet: id 0 excludes nothing from
// the support searches, since stored ids start at 1.
PlacedPiece candidate_piece(const BuildRequest& request);

// At most one piece of each class stands in one (ax, az, level) slot:
// 0 floor, 1 the wall kinds, 2 stairs, chest and kiln.
std::uint8_t slot_class(PieceKind kind);

// Whether the candidate may stand where it asks to: type, position, level,
// occupancy and support, in that order; the first failure is the refusal text.
Status validate_placement(const PieceTable& table, std::span<const PlacedPiece> pieces, const PlacedPiece& candidate);

// Whether the listed pieces hold the candidate up. Pieces sharing the
// candidate's id and pieces of unknown type hold nothing.
bool check_piece_support(const PieceTable& table, std::span<const PlacedPiece> pieces, const PlacedPiece& candidate);

// Whether a wall kind stands one level below `level` on an edge of the cell
// centred at (ax, az), ignoring pieces with the excluded id. False on level 0.
bool scan_supports(const PieceTable& table, std::uint8_t level, std::span<const PlacedPiece> pieces,
                   std::uint32_t excluded_id, std::uint8_t ax, std::uint8_t az);

// The position in `pieces` of the first piece, in list order, that would not be
// supported once every piece with this id is gone; none when all would be.
std::optional<std::size_t> first_unsupported_without(const PieceTable& table, std::span<const PlacedPiece> pieces,
                                                     std::uint32_t id);

// Whether the pieces with this id may be taken away: every other piece of the
// plot must stay supported without them.
Status check_nothing_rests_on(const PieceTable& table, std::span<const PlacedPiece> pieces, std::uint32_t id);

}  // namespace ilvo

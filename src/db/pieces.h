#pragma once
// The `plot_pieces` table: every account's building pieces, their hit points
// and their removal together with a chest's or kiln's stores and job.

#include "common/result.h"
#include "db/database.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ilvo {

// The values of a `plot_pieces` row besides its id; `kind` is the piece
// type's text id.
struct PieceValues {
    std::int64_t account = 0;  // owner of the plot
    std::string kind;
    std::uint8_t ax = 0;
    std::uint8_t az = 0;
    std::uint8_t level = 0;
    std::uint8_t rot = 0;
    std::uint8_t quality = 0;
    float hp = 0.0f;
};

// A `plot_pieces` row as read.
struct StoredPiece : PieceValues {
    std::int64_t id = 0;
};

struct PieceHp {
    std::int64_t id = 0;
    float hp = 0.0f;
};

Result<std::vector<StoredPiece>> load_plot_pieces(Database& db);
// Returns the new row id.
Result<std::int64_t> insert_piece(Database& db, const PieceValues& piece, std::int64_t now);
// All rows or none.
Status save_piece_hp(Database& db, std::span<const PieceHp> rows);
// Removes the piece, the stores kept under its id and its negated id, and its
// kiln job; all of them or, on a failure, none.
Status delete_piece(Database& db, std::int64_t piece_id);

}  // namespace ilvo

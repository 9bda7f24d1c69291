#pragma once
// PlotPieces: the building pieces of one plot, sent when a client loads the
// plot and whenever a piece is placed, repaired or decays. Each piece is a
// 12-byte record whose hit points travel as a whole percentage of the
// piece's maximum.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

#include "construction/piece_catalog.h"
#include "construction/placed_piece.h"
#include "protocol/message.h"
#include "protocol/tags.h"

namespace ilvo {

constexpr std::size_t WIRE_PIECE_BYTES = 12;
// A loaded plot's pieces go out in messages of at most this many.
constexpr std::size_t PLOT_PIECES_PER_MESSAGE = 64;

struct WirePiece {
    std::uint32_t id = 0;  // an int32 on the wire, read as its 32 bits
    std::uint16_t type = 0;
    std::uint8_t ax = 0;
    std::uint8_t az = 0;
    std::uint8_t level = 0;
    std::uint8_t rot = 0;
    std::uint8_t quality = 0;
    std::uint8_t hp_percent = 0;
    static auto fields(auto& self) {
        return std::tie(self.id, self.type, self.ax, self.az, self.level, self.rot, self.quality, self.hp_percent);
    }
    bool operator==(const WirePiece&) const = default;
};

// Appends one WirePiece; the percentage is hp_percent (construction/placed_piece.h).
void write_piece_record(Message& buffer, const PieceTable& pieces, const PlacedPiece& piece);

// One PlotPieces message: tag, plot, count, the pieces. A 16-bit count says
// how many follow, so at most 65535 pieces are written.
Message encode_plot_pieces(const PieceTable& pieces, std::uint16_t plot, std::span<const PlacedPiece> list);

// The pieces of a loaded plot in consecutive messages of at most
// PLOT_PIECES_PER_MESSAGE; an empty list gives no message.
std::vector<Message> encode_plot_piece_chunks(const PieceTable& pieces, std::uint16_t plot,
                                              std::span<const PlacedPiece> list);

// The client's copy of a piece: the percentage turned back into hit points,
// percent x ((quality / 100 + 0.5) x the type's hit points) / 100.
PlacedPiece piece_from_wire(const PieceDef& def, const WirePiece& wire);

// What a PlotPieces message gives the client: the pieces to add to the plot,
// in message order. An empty list (n = 0, or every type unknown) changes nothing.
struct PlotPieces {
    static constexpr ServerMsg TAG = ServerMsg::PlotPieces;
    std::uint16_t plot = 0;
    std::vector<PlacedPiece> pieces;
    bool operator==(const PlotPieces&) const = default;
};

// The client's reading: none when the header is short or the plot index is
// not below 216. Records are read up to the announced count and up to the
// first one cut short, keeping those before it; a record whose piece type is
// outside the client's catalogue is skipped.
std::optional<PlotPieces> decode_plot_pieces(Bytes message, const PieceTable& pieces);

}  // namespace ilvo

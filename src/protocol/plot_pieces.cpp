/*
 * Encodes a plot's placed pieces into PlotPieces messages, splitting long lists into chunks, and
 * decodes them on the client into PlacedPiece values. Hit points travel as a percentage from
 * hp_percent. The client turns them back into hit points against the piece type's maximum, which
 * it takes from its own catalogue, so it needs the same PieceTable entries as the server.
 */
#include "protocol/plot_pieces.h"

#include <algorithm>

#include "protocol/fields.h"
#include "scene/zone.h"

namespace ilvo {

void write_piece_record(Message& buffer, const PieceTable& pieces, const PlacedPiece& piece) {
    // The order of the WirePiece fields sets the byte order of the record on the wire.
    write_fields(buffer, WirePiece{piece.id, piece.type, piece.ax, piece.az, piece.level, piece.rot, piece.quality,
                                   hp_percent(pieces, piece)});
}

Message encode_plot_pieces(const PieceTable& pieces, std::uint16_t plot, std::span<const PlacedPiece> list) {
    Message buffer;
    write_u8(buffer, tag_byte(PlotPieces::TAG));
    write_u16(buffer, plot);
    write_counted<std::uint16_t>(
        buffer, list, [&](Message& out, const PlacedPiece& piece) { write_piece_record(out, pieces, piece); });
    return buffer;
}

std::vector<Message> encode_plot_piece_chunks(const PieceTable& pieces, std::uint16_t plot,
                                              std::span<const PlacedPiece> list) {
    std::vector<Message> messages;
    for (std::size_t first = 0; first < list.size(); first += PLOT_PIECES_PER_MESSAGE) {
        // 150 pieces give messages of 64, 64 and 22.
        const std::size_t count = std::min(PLOT_PIECES_PER_MESSAGE, list.size() - first);
        messages.push_back(encode_plot_pieces(pieces, plot, list.subspan(first, count)));
    }
    return messages;
}

PlacedPiece piece_from_wire(const PieceDef& def, const WirePiece& wire) {
    PlacedPiece piece{.id = wire.id,
                      .hp = 0.0f,
                      .type = wire.type,
                      .ax = wire.ax,
                      .az = wire.az,
                      .level = wire.level,
                      .rot = wire.rot,
                      .quality = wire.quality};
    // piece_max_hp receives the built piece, so hp is filled in only after the other fields are
    // set; 50 percent of a 200 maximum gives 100.
    piece.hp = static_cast<float>(wire.hp_percent) * piece_max_hp(def, piece) / 100.0f;
    return piece;
}

std::optional<PlotPieces> decode_plot_pieces(Bytes message, const PieceTable& pieces) {
    if (message.empty()) return std::nullopt;
    // Position 1 skips the tag byte, which is not checked here.
    MessageCursor cursor(message, 1);
    PlotPieces update;
    std::uint16_t count = 0;
    if (!read_field_list(cursor, std::tie(update.plot, count)) || update.plot >= PLOT_COUNT) return std::nullopt;
    for (std::uint16_t i = 0; i < count; ++i) {
        WirePiece wire;
        // Stopping here keeps the pieces already read, since nothing after a short record is
        // aligned.
        if (!read_fields(cursor, wire)) break;
        // The skipped record has already been consumed, so the next one still starts at the right
        // byte.
        if (wire.type >= pieces.pieces.size()) continue;
        update.pieces.push_back(piece_from_wire(pieces.pieces[wire.type], wire));
    }
    return update;
}

}  // namespace ilvo

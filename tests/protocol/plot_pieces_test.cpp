/*
 * Checks how placed building pieces travel from server to client. A plot message is tag 23, a
 * 16-bit plot number, a 16-bit count and fixed-size records. write_piece_record turns hit points
 * into a whole percentage of a maximum that depends on the piece type and its quality, and
 * piece_from_wire turns that percentage back into hit points. encode_plot_piece_chunks splits a
 * plot into messages of at most 64 records. decode_plot_pieces, called directly or through
 * decode_server_message, keeps only the records it can read and find in the PieceTable.
 */
#include "protocol/plot_pieces.h"

#include <gtest/gtest.h>

#include <vector>

#include "protocol/server_reader.h"

namespace ilvo {
namespace {

// Type 0 has 200 hit points, type 1 has 100.
PieceTable two_types() {
    PieceTable table;
    table.pieces.push_back(PieceDef{"piso", "Piso", PieceKind::floor, PieceMaterial::stone, 200.0f, 0, {}});
    table.pieces.push_back(PieceDef{"parede", "Parede", PieceKind::wall, PieceMaterial::wood, 100.0f, 0, {}});
    table.by_id = {{"piso", 0}, {"parede", 1}};
    return table;
}

// Places the piece at a fixed spot with default type 0 and quality 50; at quality 50 the maximum
// equals the type's base hit points.
PlacedPiece piece(std::uint32_t id, float hp, std::uint16_t type = 0, std::uint8_t quality = 50) {
    return PlacedPiece{.id = id, .hp = hp, .type = type, .ax = 1, .az = 2, .level = 0, .rot = 1, .quality = quality};
}

// Ids run from 1 to count, so the order received can be compared with the order sent.
std::vector<PlacedPiece> numbered(std::size_t count) {
    std::vector<PlacedPiece> pieces;
    for (std::size_t i = 0; i < count; ++i) pieces.push_back(piece(static_cast<std::uint32_t>(i + 1), 200.0f));
    return pieces;
}

TEST(PlotPieces, AWirePieceHasItsLayout) {
    const PlacedPiece p{.id = 7, .hp = 150.0f, .type = 0, .ax = 10, .az = 20, .level = 1, .rot = 3, .quality = 50};
    Message m;
    write_piece_record(m, two_types(), p);
    // Twelve bytes: the id as four little-endian bytes, the type as two, then ax, az, level, rot,
    // quality and the percentage. 150 of 200 at quality 50 is 75.
    EXPECT_EQ(m, (Message{7, 0, 0, 0, 0, 0, 10, 20, 1, 3, 50, 75}));

    const Message whole = encode_plot_pieces(two_types(), 0x0102, std::vector{p, p});
    ASSERT_EQ(whole.size(), 5u + 2u * WIRE_PIECE_BYTES);
    // Header: tag 23, plot 0x0102 in little-endian order, then count 2.
    EXPECT_EQ(Message(whole.begin(), whole.begin() + 5), (Message{23, 0x02, 0x01, 2, 0}));
    EXPECT_EQ(Message(whole.begin() + 5, whole.begin() + 17), m);
    // A piece id beyond int32 goes out as its 32 bits.
    Message big;
    write_piece_record(big, two_types(), piece(0xFFFFFFFF, 200.0f));
    EXPECT_EQ(Message(big.begin(), big.begin() + 4), (Message{0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(PlotPieces, HitPointsTravelAsAWholePercentage) {
    struct Case {
        const char* what;
        PlacedPiece piece;
        std::uint8_t percent;
    };
    // The percentage of the maximum is rounded half away from zero and clamped to 1..100, so zero
    // hit points are sent as 1. A type missing from the table is sent as 100. 74.8 of 200 is 37.4
    // → 37 and 75 is 37.5 → 38. 150 at quality 100 gives 50 because the maximum rises to 300.
    const Case cases[] = {
        {"37.4 % rounds down", piece(1, 74.8f), 37},
        {"37.5 % rounds half away from zero", piece(1, 75.0f), 38},
        {"0.2 % is sent as 1", piece(1, 0.4f), 1},
        {"no hit points left is sent as 1", piece(1, 0.0f), 1},
        {"above the maximum is sent as 100", piece(1, 250.0f), 100},
        {"the maximum scales with quality", piece(1, 150.0f, 0, 100), 50},
        {"a type outside the catalogue is sent as 100", piece(1, 5.0f, 9), 100},
    };
    for (const Case& c : cases) {
        Message m;
        write_piece_record(m, two_types(), c.piece);
        EXPECT_EQ(m[11], c.percent) << c.what;
    }
}

TEST(PlotPieces, TheClientTurnsThePercentageBackIntoHitPoints) {
    struct Case {
        const char* what;
        std::uint8_t percent;
        std::uint8_t quality;
        std::uint16_t type;
        float hp;
    };
    // The maximum scales with quality: quality 0 halves the base, 50 keeps it and 100 adds half.
    // So 100 % at quality 100 of 200 is 300, and 50 % at quality 0 of 100 is 25.
    const Case cases[] = {
        {"100 % at quality 50 of 200", 100, 50, 0, 200.0f},
        {"100 % at quality 100 of 200", 100, 100, 0, 300.0f},
        {"50 % at quality 0 of 100", 50, 0, 1, 25.0f},
        {"1 % at quality 50 of 200", 1, 50, 0, 2.0f},
    };
    for (const Case& c : cases) {
        const WirePiece wire{1, c.type, 0, 0, 0, 0, c.quality, c.percent};
        EXPECT_EQ(piece_from_wire(two_types().pieces[c.type], wire).hp, c.hp) << c.what;
    }
}

TEST(PlotPieces, ALoadedPlotGoesOutInChunksOf64) {
    struct Case {
        std::size_t pieces;
        std::vector<std::uint16_t> counts;
    };
    // Record counts per message: 150 pieces give 64 + 64 + 22, and no pieces give no message at
    // all.
    const Case cases[] = {{0, {}}, {1, {1}}, {64, {64}}, {65, {64, 1}}, {150, {64, 64, 22}}};
    for (const Case& c : cases) {
        const std::vector<PlacedPiece> pieces = numbered(c.pieces);
        const std::vector<Message> messages = encode_plot_piece_chunks(two_types(), 9, pieces);
        ASSERT_EQ(messages.size(), c.counts.size()) << c.pieces;
        std::vector<PlacedPiece> received;
        for (std::size_t i = 0; i < messages.size(); ++i) {
            const std::optional<PlotPieces> read = decode_plot_pieces(messages[i], two_types());
            ASSERT_TRUE(read);
            EXPECT_EQ(read->plot, 9);
            EXPECT_EQ(read->pieces.size(), c.counts[i]) << c.pieces << " message " << i;
            received.insert(received.end(), read->pieces.begin(), read->pieces.end());
        }
        EXPECT_EQ(received, pieces) << c.pieces;
    }
}

TEST(PlotPieces, NoMorePiecesThanTheCountCanSay) {
    // The count field is 16 bits, so 65536 pieces are cut to 65535 records with count 0xFFFF.
    const std::vector<PlacedPiece> pieces(65536, piece(1, 200.0f));
    const Message m = encode_plot_pieces(two_types(), 0, pieces);
    EXPECT_EQ(m[3], 0xFF);
    EXPECT_EQ(m[4], 0xFF);
    EXPECT_EQ(m.size(), 5u + 65535u * WIRE_PIECE_BYTES);
}

TEST(PlotPieces, TheClientAppliesWhatItCanRead) {
    const PieceTable table = two_types();
    const Message three = encode_plot_pieces(table, 215, numbered(3));
    Message unknown_second = three;
    // 5 skips the header, one record width skips the first record and 4 skips the second record's
    // id, reaching the low byte of its type. Type 2 is not in the two-entry table.
    unknown_second[5 + WIRE_PIECE_BYTES + 4] = 2;  // the second record's type

    struct Case {
        const char* what;
        Message bytes;
        std::optional<std::vector<std::uint32_t>> ids;
    };
    // Records are read up to the count or until the bytes run out, whichever comes first, so a
    // short message still yields what it holds. An unknown type drops only that one record. Plot
    // 215 is accepted while 216 and 65535 are not, and a header shorter than 5 bytes is rejected.
    const Case cases[] = {
        {"three pieces", three, std::vector<std::uint32_t>{1, 2, 3}},
        {"n = 3 with room for two", Message(three.begin(), three.end() - 1), std::vector<std::uint32_t>{1, 2}},
        {"a record of an unknown type is skipped", unknown_second, std::vector<std::uint32_t>{1, 3}},
        {"n = 0", {23, 215, 0, 0, 0}, std::vector<std::uint32_t>{}},
        {"n = 2 and no records", {23, 0, 0, 2, 0}, std::vector<std::uint32_t>{}},
        {"plot 216 is ignored", {23, 216, 0, 0, 0}, std::nullopt},
        {"plot 65535 is ignored", {23, 0xFF, 0xFF, 0, 0}, std::nullopt},
        {"a header of 4 bytes is ignored", {23, 1, 0, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<PlotPieces> read = decode_plot_pieces(c.bytes, table);
        ASSERT_EQ(read.has_value(), c.ids.has_value()) << c.what;
        if (!read) continue;
        std::vector<std::uint32_t> ids;
        for (const PlacedPiece& p : read->pieces) ids.push_back(p.id);
        EXPECT_EQ(ids, *c.ids) << c.what;
    }
}

TEST(PlotPieces, EveryFieldSurvivesTheTrip) {
    const PieceTable table = two_types();
    const std::vector<PlacedPiece> pieces{
        PlacedPiece{
            .id = 0x80000000, .hp = 150.0f, .type = 1, .ax = 40, .az = 39, .level = 3, .rot = 2, .quality = 100},
        PlacedPiece{.id = 12, .hp = 100.0f, .type = 0, .ax = 0, .az = 0, .level = 0, .rot = 0, .quality = 1},
    };
    const Message m = encode_plot_pieces(table, 100, pieces);
    // decode_server_message dispatches on the tag to the PlotPieces alternative.
    const ServerMessage read = decode_server_message(m, table);
    ASSERT_TRUE(std::holds_alternative<PlotPieces>(read));
    const PlotPieces& update = std::get<PlotPieces>(read);
    EXPECT_EQ(update.plot, 100);
    ASSERT_EQ(update.pieces.size(), 2u);
    // The first piece survives exactly: id 0x80000000 keeps all 32 unsigned bits, and 150 of a
    // base of 100 at quality 100 is exactly 100 %.
    EXPECT_EQ(update.pieces[0], pieces[0]);
    // 100 of 102 hit points travel as 98 % and come back as 99.96.
    PlacedPiece second = update.pieces[1];
    EXPECT_NEAR(second.hp, 99.96f, 1e-3f);
    // Only hp loses precision on the wire, so it is reset before the whole piece is compared.
    second.hp = pieces[1].hp;
    EXPECT_EQ(second, pieces[1]);
}

}  // namespace
}  // namespace ilvo

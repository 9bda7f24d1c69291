/*
 * Checks that a piece catalogue is built from a TOML file against an item table, or refused as a
 * whole with a message that starts with the file's path. The fixture writes each text to one file
 * in a temporary directory and builds it against four items, so every expected error can be
 * compared with path() plus ": ". The cases cover the order of the shape and material keywords,
 * how each field lands in a PieceDef, which fault is reported first, repeated ids, and the limits
 * set by the length and count fields the catalogue travels behind.
 */
#include "construction/piece_catalog.h"

#include "../support/catalog_outcomes.h"
#include "../support/numbered_items.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

namespace ilvo {
namespace {

// Item indices follow insertion order (pedra 0, argila 1, madeira 2, entulho 3), and the expected
// costs below rely on these numbers.
ItemTable sample_items() {
    ItemTable table;
    for (const char* id : {"pedra", "argila", "madeira", "entulho"}) {
        table.by_id.emplace(id, static_cast<std::uint16_t>(table.items.size()));
        table.items.push_back(ItemDef{id, id, 50, 0});
    }
    return table;
}

// The name is set to the id and hp to 100. The rest text is appended as written and defaults to an
// empty cost table, because a piece without a cost field is refused.
std::string piece(const std::string& id, const std::string& shape, const std::string& material,
                  const std::string& rest = "cost = {}") {
    return fmt::format("[[piece]]\nid = \"{}\"\nname = \"{}\"\nshape = \"{}\"\nmaterial = \"{}\"\nhp = 100\n{}\n", id,
                       id, shape, material, rest);
}

class PieceCatalog : public ::testing::Test {
protected:
    // Writes to the same relative path that path() returns, so refusal texts can be matched
    // against it.
    Result<PieceTable> build(const std::string& text) {
        return build_piece_catalog(dir_.write("data/pieces.toml", text), sample_items());
    }
    std::string path() const { return (dir_.path() / "data/pieces.toml").string(); }

    test::TempDir dir_;
};

TEST_F(PieceCatalog, EveryShapeAndMaterialKeyword) {
    std::string text;
    // Kind i gets material i modulo the material count, so every keyword appears and each
    // resulting enum can be checked against its position in its keyword list.
    for (std::size_t kind = 0; kind < PIECE_KIND_KEYWORDS.size(); ++kind) {
        const std::string_view material = PIECE_MATERIAL_KEYWORDS[kind % PIECE_MATERIAL_KEYWORDS.size()];
        text += piece(fmt::format("p{}", kind), std::string(PIECE_KIND_KEYWORDS[kind]), std::string(material));
    }
    const Result<PieceTable> table = build(text);
    ASSERT_TRUE(table.ok()) << table.error();
    // The arrays below assume seven kind keywords and four material keywords.
    ASSERT_EQ(table->pieces.size(), 7u);
    const PieceKind kinds[] = {PieceKind::floor,  PieceKind::wall,  PieceKind::wall_door, PieceKind::wall_window,
                               PieceKind::stairs, PieceKind::chest, PieceKind::kiln};
    const PieceMaterial materials[] = {PieceMaterial::stone, PieceMaterial::brick, PieceMaterial::wood,
                                       PieceMaterial::fired_brick};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(table->pieces[i].kind, kinds[i]) << i;
        EXPECT_EQ(static_cast<int>(table->pieces[i].kind), static_cast<int>(i));
        EXPECT_EQ(table->pieces[i].material, materials[i % 4]) << i;
        EXPECT_EQ(static_cast<int>(table->pieces[i].material), static_cast<int>(i % 4));
        EXPECT_EQ(table->by_id.at(fmt::format("p{}", i)), i);
    }
}

// Mixes the inline and the sub-table cost syntax. A negative hp and the storage value are kept as
// written, and storage is 0 when it is absent.
TEST_F(PieceCatalog, EntryFieldsAsBuilt) {
    const Result<PieceTable> table = build(
        piece("piso", "floor", "stone", "cost = { pedra = 4, argila = 0 }") +
        "[[piece]]\nid = \"bau\"\nname = \"Baú\"\nshape = \"chest\"\nmaterial = \"wood\"\nhp = -5.5\nstorage = 12\n"
        "[piece.cost]\nmadeira = 6\nentulho = 1\n" +
        piece("forno", "kiln", "brick", "cost = {}"));
    ASSERT_TRUE(table.ok()) << table.error();
    // Costs are index pairs: argila (1) sorts before pedra (0) by id bytes, and entulho (3) sorts
    // before madeira (2).
    const std::vector<PieceDef> expected = {
        // Costs in ascending byte order of the ids, counts of 0 kept.
        {"piso", "piso", PieceKind::floor, PieceMaterial::stone, 100.0f, 0, {{1, 0}, {0, 4}}},
        {"bau", "Baú", PieceKind::chest, PieceMaterial::wood, -5.5f, 12, {{3, 1}, {2, 6}}},
        {"forno", "forno", PieceKind::kiln, PieceMaterial::brick, 100.0f, 0, {}},
    };
    EXPECT_EQ(table->pieces, expected);
}

// Each case has a single fault, or a pair of faults whose reporting order is what the case checks,
// and expects no table at all.
TEST_F(PieceCatalog, RefusesTheWholeFile) {
    struct Case {
        const char* name;
        std::string text;
        std::string error;  // after the path and ": "
    };
    // A missing cost field is reported by the TOML parser in its own multi-line format, still
    // behind the path prefix.
    const Case cases[] = {
        {"a keyword in other letter case", piece("a", "floor", "stone") + piece("b", "Wall", "stone"),
         "piece b: unknown shape 'Wall'"},
        {"a blank around a keyword", piece("a", "floor", "stone "), "piece a: unknown material 'stone '"},
        {"the shape is checked before the material", piece("a", "roof", "glass"), "piece a: unknown shape 'roof'"},
        {"of two unknown cost items the first in byte order",
         piece("a", "floor", "stone", "cost = { zinco = 1, pedra = 1, cobre = 2 }"), "piece a: unknown item 'cobre'"},
        {"no cost table", piece("a", "floor", "stone", "storage = 3"),
         "TOML parse error at line 1, column 1\n  |\n1 | [[piece]]\n  | ^^^^^^^^^\nmissing field `cost`\n"},
    };
    for (const Case& c : cases) {
        const Result<PieceTable> table = build(c.text);
        ASSERT_FALSE(table.ok()) << c.name;
        EXPECT_EQ(table.error(), path() + ": " + c.error) << c.name;
    }
}

// Both entries stay in pieces, and by_id for "parede" holds the later index, 2.
TEST_F(PieceCatalog, ARepeatedIdKeepsBothEntriesAndMapsToTheLater) {
    const Result<PieceTable> table = build(piece("parede", "wall", "stone") + piece("piso", "floor", "stone") +
                                           piece("parede", "wall", "brick") + piece("escada", "stairs", "wood"));
    ASSERT_TRUE(table.ok()) << table.error();
    ASSERT_EQ(table->pieces.size(), 4u);
    EXPECT_EQ(table->pieces[0].material, PieceMaterial::stone);
    EXPECT_EQ(table->pieces[2].material, PieceMaterial::brick);
    EXPECT_EQ(table->by_id.at("parede"), 2);
    EXPECT_EQ(table->by_id.at("escada"), 3);  // the fourth entry, whatever its id
}

// A cost list travels behind a count byte.
TEST_F(PieceCatalog, NoMoreCostEntriesThanACountByteCarries) {
    const ItemTable items = test::numbered_items(256);
    const std::string largest =
        dir_.write("data/largest.toml", piece("a", "floor", "stone", "cost = " + test::numbered_count_table(255)));
    const Result<PieceTable> table = build_piece_catalog(largest, items);
    ASSERT_TRUE(table.ok()) << table.error();
    EXPECT_EQ(table->pieces[0].cost.size(), 255u);

    const std::string too_many =
        dir_.write("data/too_many.toml", piece("a", "floor", "stone", "cost = " + test::numbered_count_table(256)));
    EXPECT_EQ(build_piece_catalog(too_many, items).error(), too_many + ": piece a: 256 cost entries, at most 255");
}

// Ids and names travel behind a length byte: a longer one would reach the
// clients clipped.
TEST_F(PieceCatalog, NoLongerTextThanALengthByteCarries) {
    // Ids and names of 255 bytes pass and 256 bytes are refused. The limit counts bytes, not
    // letters, as the 128 two-byte letters show.
    const std::string longest(255, 'p');
    const std::string too_long(256, 'p');
    const std::string accented = test::two_byte_letters(128);
    // The last case has both a too-long id and an unknown shape and expects the id refusal, so the
    // length is checked before the shape.
    const test::CatalogCase cases[] = {
        {"an id and a name of 255 bytes", piece(longest, "floor", "stone"), ""},
        {"an id of 256 bytes", piece(too_long, "floor", "stone"),
         "piece " + too_long + ": id is 256 bytes long, at most 255"},
        {"a name of 256 bytes in 128 letters",
         "[[piece]]\nid = \"a\"\nname = \"" + accented +
             "\"\nshape = \"floor\"\nmaterial = \"stone\"\nhp = 1\ncost = {}\n",
         "piece a: name is 256 bytes long, at most 255"},
        {"before the shape", piece(too_long, "roof", "stone"),
         "piece " + too_long + ": id is 256 bytes long, at most 255"},
    };
    test::expect_catalog_outcomes(cases, path(), [&](const std::string& text) { return build(text); });
}

// Builds MAX_PIECE_TYPES + 1 entries in array form, all with the id "p". Repeated ids are allowed,
// so only the count of 65536 is refused.
TEST_F(PieceCatalog, NoMorePieceTypesThanASixteenBitCountCarries) {
    std::string text = "piece = [\n";
    for (std::size_t i = 0; i <= MAX_PIECE_TYPES; ++i) {
        text += "{id=\"p\",name=\"\",shape=\"floor\",material=\"wood\",hp=1,cost={}},\n";
    }
    EXPECT_EQ(build(text + "]\n").error(), path() + ": too many pieces (65536, at most 65535)");
}

// The error is the path followed by the system's message for a missing file.
TEST_F(PieceCatalog, UnreadableFileGivesTheOperatingSystemsText) {
    const std::string missing = (dir_.path() / "data/none.toml").string();
    EXPECT_EQ(build_piece_catalog(missing, sample_items()).error(), missing + ": No such file or directory");
}

}  // namespace
}  // namespace ilvo

/*
 * Checks three catalogue messages: the item-name list, the piece catalogue and the recipe
 * catalogue. Each is a tag, a little-endian 16-bit count and that many records. Tables are built
 * with items_named or the shared pieces_of and recipes_of helpers, wrapped with their tag by
 * piece_message or recipe_message, compared byte for byte and decoded back. Item names decode
 * leniently and keep whatever whole names arrive. Piece and recipe catalogues are all or nothing:
 * any cut, or any unknown kind, material or skill code, rejects the lot.
 */
#include "protocol/catalog_messages.h"

#include "../support/catalog_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "protocol/fields.h"

namespace ilvo {
namespace {

// Ids are i0, i1 and so on in insertion order. by_id maps each id to its index, so the table looks
// like a loaded one; the last two ItemDef fields are fixed at 50 and 0.
ItemTable items_named(std::initializer_list<const char*> names) {
    ItemTable table;
    for (const char* name : names) {
        const std::string id = "i" + std::to_string(table.items.size());
        table.by_id.emplace(id, static_cast<std::uint16_t>(table.items.size()));
        table.items.push_back(ItemDef{id, name, 50, 0});
    }
    return table;
}

using test::pieces_of;
using test::recipes_of;

Message piece_message(const PieceTable& table) {
    Message m{tag_byte(ServerMsg::PieceCatalog)};
    encode_piece_catalog(m, table);
    return m;
}

Message recipe_message(const RecipeTable& table) {
    Message m{tag_byte(ServerMsg::RecipeCatalog)};
    encode_recipe_list(m, table);
    return m;
}

// CHEST and KILN differ in every field, including a one-pair and a two-pair cost list, so a field
// swapped between records would show.
const PieceDef CHEST{"bau", "Baú", PieceKind::chest, PieceMaterial::wood, 100.0f, 12, {{3, 4}}};
const PieceDef KILN{"forno", "Forno", PieceKind::kiln, PieceMaterial::fired_brick, 250.5f, 2, {{0, 10}, {2, 1}}};

// BRICK has no tool and no station, while FIRED has both plus a negative float. Between them the
// recipe tests cover each optional field in both states.
const RecipeDef BRICK{"tijolo", "Tijolo", SkillId::olaria, 12.0f, 3.0f, std::nullopt, std::nullopt, {{0, 2}}, 2, 1};
const RecipeDef FIRED{
    "tijolo_queimado", "Tijolo queimado", SkillId::alvenaria, 30.0f, -1.5f, 3, "forno", {{0, 2}, {2, 4}}, 4, 6};

TEST(ItemNames, AnEmptyCatalogueIsTheTagAndACountOfZero) {
    const Message m = encode_item_names(ItemTable{});
    // 8 is the item-names tag, followed by the count 0 as two little-endian bytes.
    EXPECT_EQ(m, (Message{8, 0, 0}));
    const std::optional<ItemNames> read = decode_item_names(m);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->names.empty());
}

TEST(ItemNames, NamesInIndexOrderRoundTrip) {
    const Message m = encode_item_names(items_named({"Pedra", "Pá"}));
    // Each name is a length byte followed by its UTF-8 bytes. "Pá" takes three bytes because á
    // takes two.
    EXPECT_EQ(m, (Message{8, 2, 0, 5, 'P', 'e', 'd', 'r', 'a', 3, 'P', 0xC3, 0xA1}));
    EXPECT_EQ(decode_item_names(m), (ItemNames{{"Pedra", "Pá"}}));
}

TEST(ItemNames, ALongNameIsClipped) {
    const std::string long_name(300, 'x');
    const Message m = encode_item_names(items_named({long_name.c_str()}));
    // The tag and count take 3 bytes. Then come one length byte and the name clipped to 255 bytes,
    // the most a length byte can hold.
    EXPECT_EQ(m.size(), 3u + 1u + 255u);
    EXPECT_EQ(decode_item_names(m), (ItemNames{{std::string(255, 'x')}}));
}

TEST(ItemNames, TheClientKeepsWhatItCouldRead) {
    struct Case {
        const char* what;
        Message bytes;
        std::optional<ItemNames> names;
    };
    // The count itself must be whole. After it, names are read until one is cut short or the count
    // is reached, whichever comes first. Bytes that are not UTF-8 become U+FFFD instead of failing
    // the read.
    const Case cases[] = {
        {"the tag alone is dropped", {8}, std::nullopt},
        {"half a count is dropped", {8, 2}, std::nullopt},
        {"a count and no names gives an empty list", {8, 2, 0}, ItemNames{}},
        {"the second name cut short", {8, 3, 0, 1, 'a', 2, 'b'}, ItemNames{{"a"}}},
        {"a count byte without its bytes", {8, 2, 0, 1, 'a', 1}, ItemNames{{"a"}}},
        {"no more names than the count", {8, 1, 0, 1, 'a', 1, 'b'}, ItemNames{{"a"}}},
        {"a name that is not UTF-8", {8, 1, 0, 2, 'a', 0xFF}, ItemNames{{"a\xEF\xBF\xBD"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode_item_names(c.bytes), c.names) << c.what;
    }
}

// 65536 items overflow the 16-bit count, so the encoder writes 65535 and sends only that many
// names. Each default name is empty and takes one zero length byte, giving 3 + 65535 bytes.
TEST(ItemNames, NoMoreNamesThanTheCountCanSay) {
    ItemTable table;
    table.items.resize(65536);
    const Message m = encode_item_names(table);
    EXPECT_EQ(m[1], 0xFF);
    EXPECT_EQ(m[2], 0xFF);
    EXPECT_EQ(m.size(), 3u + 65535u);
    EXPECT_EQ(decode_item_names(m)->names.size(), 65535u);
}

TEST(PieceCatalog, ARecordHasItsLayoutWithKindBeforeMaterial) {
    const Message m = piece_message(pieces_of({CHEST}));
    // Layout: tag 22, count 1, id "bau", name "Baú", kind byte 5, material byte 2, a four-byte
    // little-endian float and the byte 12. Then comes the cost list: a count byte and one pair of
    // a 16-bit item and a 32-bit quantity.
    EXPECT_EQ(m, (Message{22, 1,    0,    3,    'b',  'a', 'u', 4, 'B', 'a', 0xC3, 0xBA, 5,
                          2,  0x00, 0x00, 0xC8, 0x42, 12,  1,   3, 0,   4,   0,    0,    0}));
}

TEST(PieceCatalog, RoundTripsWithItsIdMap) {
    const PieceTable table =
        pieces_of({CHEST, KILN, PieceDef{"piso", "Piso", PieceKind::floor, PieceMaterial::stone, 0.0f, 0, {}}});
    const std::optional<PieceCatalog> read = decode_piece_catalog(piece_message(table));
    ASSERT_TRUE(read);
    // Equality covers by_id as well as the records, so the decoder must rebuild the id map from
    // the record order.
    EXPECT_EQ(read->table, table);
    EXPECT_EQ(read->table.by_id.at("forno"), 1);

    // Like the loaded catalogue, the map names the later of a repeated id.
    const PieceTable repeated = pieces_of({CHEST, KILN, CHEST});
    EXPECT_EQ(decode_piece_catalog(piece_message(repeated))->table.by_id.at("bau"), 2);
    // An empty table encodes as the tag and a zero count, and it decodes back to an empty table.
    EXPECT_EQ(decode_piece_catalog(piece_message(PieceTable{}))->table, PieceTable{});
}

TEST(PieceCatalog, UnknownCodesOrAMissingFieldRejectTheWholeCatalogue) {
    const Message good = piece_message(pieces_of({KILN, CHEST}));
    // The second record's kind and material bytes sit just before its float.
    const std::size_t material_at = good.size() - 4 - 1 - 1 - 6 - 1;
    const std::size_t kind_at = material_at - 1;
    ASSERT_EQ(good[kind_at], 5);
    ASSERT_EQ(good[material_at], 2);

    struct Case {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
        bool accepted;
    };
    // Kinds up to 6 and materials up to 3 are accepted, and one code past either end rejects the
    // whole catalogue.
    const Case cases[] = {
        {"kind 6 is a kiln", kind_at, 6, true}, {"kind 7", kind_at, 7, false},
        {"kind 255", kind_at, 255, false},      {"material 3 is fired brick", material_at, 3, true},
        {"material 4", material_at, 4, false},  {"material 200", material_at, 200, false},
    };
    for (const Case& c : cases) {
        Message m = good;
        m[c.offset] = c.value;
        EXPECT_EQ(decode_piece_catalog(m).has_value(), c.accepted) << c.what;
    }
    // Every strict prefix must fail, including the empty message and the tag alone, so no trailing
    // field may be treated as optional.
    for (std::size_t size = 0; size < good.size(); ++size) {
        EXPECT_FALSE(decode_piece_catalog(Bytes(good.data(), size))) << "cut at " << size;
    }
}

TEST(RecipeCatalog, WithoutToolOrStationTheRecordCarriesMinusOneAndAnEmptyString) {
    const Message m = recipe_message(recipes_of({BRICK}));
    // After the id and name come skill byte 1, two floats, tool 0xFFFF for none and a zero-length
    // station string. Then the input list follows: count 1, item 0 and quantity 2. The last six
    // bytes hold the final two fields.
    EXPECT_EQ(m, (Message{33,  1,   0,   6, 't',  'i',  'j',  'o',  'l',  'o',  6,    'T',  'i',  'j',
                          'o', 'l', 'o', 1, 0x00, 0x00, 0x40, 0x41, 0x00, 0x00, 0x40, 0x40, 0xFF, 0xFF,
                          0,   1,   0,   0, 2,    0,    0,    0,    2,    0,    1,    0,    0,    0}));
    EXPECT_EQ(decode_recipe_catalog(m)->table, recipes_of({BRICK}));
}

TEST(RecipeCatalog, ToolAndStationRoundTrip) {
    const RecipeTable table = recipes_of({BRICK, FIRED});
    const Message m = recipe_message(table);
    const std::optional<RecipeCatalog> read = decode_recipe_catalog(m);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->table, table);
    // FIRED is the second record, so its id maps to index 1.
    EXPECT_EQ(read->table.by_id.at("tijolo_queimado"), 1);
    EXPECT_EQ(decode_recipe_catalog(recipe_message(RecipeTable{}))->table, RecipeTable{});

    // The largest tool item the catalogue allows still reads as itself.
    RecipeDef last_tool = FIRED;
    // This checks that the top allowed tool value survives the round trip, close to the 0xFFFF
    // that is written for no tool.
    last_tool.tool = MAX_TOOL_ITEM;
    const Message largest = recipe_message(recipes_of({last_tool}));
    EXPECT_EQ(decode_recipe_catalog(largest)->table.recipes[0].tool, MAX_TOOL_ITEM);
}

TEST(RecipeCatalog, ASkillThatNamesNoSkillRejectsTheWholeCatalogue) {
    const struct {
        std::uint8_t skill;
        bool accepted;
    } cases[] = {{0, true}, {3, true}, {4, false}, {9, false}, {255, false}};
    // Skill bytes 0 to 3 are accepted and stored as the matching SkillId. Bytes 4 and above reject
    // the catalogue.
    for (const auto& c : cases) {
        Message m = recipe_message(recipes_of({FIRED, BRICK}));
        // Counting back from the end of BRICK: 6 bytes for the final two fields, 6 for its input
        // pair, 1 for the input count, 1 for the empty station, 2 for the tool and 8 for the two
        // floats. That makes 24, so the skill byte is 25 from the end.
        const std::size_t second_skill_at = m.size() - 25;  // the last record's skill
        ASSERT_EQ(m[second_skill_at], 1);
        m[second_skill_at] = c.skill;
        const std::optional<RecipeCatalog> read = decode_recipe_catalog(m);
        ASSERT_EQ(read.has_value(), c.accepted) << "skill " << int{c.skill};
        if (read) {
            EXPECT_EQ(static_cast<int>(read->table.recipes[1].skill), c.skill);
        }
    }
}

TEST(RecipeCatalog, AMissingFieldRejectsTheWholeCatalogue) {
    const Message good = recipe_message(recipes_of({BRICK, FIRED}));
    for (std::size_t size = 0; size < good.size(); ++size) {
        EXPECT_FALSE(decode_recipe_catalog(Bytes(good.data(), size))) << "cut at " << size;
    }
}

TEST(CatalogueMessages, ACountLargerThanTheMessageReadsNothing) {
    // Both messages claim 65535 records but hold none, so decoding fails at the first record
    // instead of returning a partial table.
    EXPECT_FALSE(decode_piece_catalog(Message{22, 0xFF, 0xFF}));
    EXPECT_FALSE(decode_recipe_catalog(Message{33, 0xFF, 0xFF, 0}));
}

}  // namespace
}  // namespace ilvo

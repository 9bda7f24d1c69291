/*
 * Encodes and decodes the item-name, piece and recipe catalogue messages. Piece and recipe records
 * are written and read through one tuple of field references each, so the encoder and the decoder
 * share one field order, while write_counted and read_counted handle the count prefix. A decoded
 * table gets its id index rebuilt from list positions. A record with an unknown kind, material or
 * skill rejects the whole catalogue. Item names work differently: a name cut short ends the list
 * instead of failing it.
 */
#include "protocol/catalog_messages.h"

#include <span>
#include <tuple>
#include <unordered_map>

#include "protocol/fields.h"
#include "protocol/groups.h"

namespace ilvo {
namespace {

// The catalogues refuse at load any text the wire would clip.
static_assert(MAX_SENT_TEXT_BYTES == MAX_STR_BYTES);

// The wire fields of one piece type, kind before material.
auto piece_fields(auto& def) {
    // Reordering this tuple changes the wire format of both the encoder and the decoder at once.
    return std::tie(def.id, def.name, def.kind, def.material, def.hp, def.storage, def.cost);
}

auto recipe_fields(auto& def) {
    return std::tie(def.id, def.name, def.skill, def.seconds, def.xp, def.tool, def.station, def.inputs, def.output,
                    def.qty);
}

bool known_piece_codes(const PieceDef& def) {
    // Codes are compared as ints against the enumerator counts, so any byte at or past a count
    // fails.
    return static_cast<int>(def.kind) < PIECE_KIND_COUNT && static_cast<int>(def.material) < PIECE_MATERIAL_COUNT;
}

// The client indexes its four skill rows by a recipe's skill.
bool known_skill(const RecipeDef& def) { return static_cast<std::size_t>(def.skill) < SKILL_COUNT; }

// Lists arrive with at most 65535 entries, so every position fits the index.
template <class Def>
std::unordered_map<std::string, std::uint16_t> index_by_id(const std::vector<Def>& defs) {
    std::unordered_map<std::string, std::uint16_t> by_id;
    // insert_or_assign makes a repeated id point to its last position, e.g. ids a, b, a index a as
    // 2.
    for (std::size_t i = 0; i < defs.size(); ++i) by_id.insert_or_assign(defs[i].id, static_cast<std::uint16_t>(i));
    return by_id;
}

// A message's body after its tag; none for an empty message.
std::optional<MessageCursor> body(Bytes message) {
    if (message.empty()) return std::nullopt;
    // The cursor starts at offset 1, just past the tag byte.
    return MessageCursor(message, 1);
}

template <class Catalog, class Table>
std::optional<Catalog> decode_catalog(Bytes message, std::optional<Table> (*decode)(MessageCursor&)) {
    std::optional<MessageCursor> cursor = body(message);
    if (!cursor) return std::nullopt;
    std::optional<Table> table = decode(*cursor);
    if (!table) return std::nullopt;
    return Catalog{std::move(*table)};
}

}  // namespace

Message encode_item_names(const ItemTable& items) {
    Message buffer;
    write_u8(buffer, tag_byte(ItemNames::TAG));
    write_counted<std::uint16_t>(buffer, std::span(items.items),
                                 [](Message& out, const ItemDef& item) { write_str(out, item.name); });
    return buffer;
}

void encode_piece_catalog(Message& buffer, const PieceTable& pieces) {
    write_counted<std::uint16_t>(buffer, std::span(pieces.pieces),
                                 [](Message& out, const PieceDef& def) { write_field_list(out, piece_fields(def)); });
}

void encode_recipe_list(Message& buffer, const RecipeTable& recipes) {
    write_counted<std::uint16_t>(buffer, std::span(recipes.recipes),
                                 [](Message& out, const RecipeDef& def) { write_field_list(out, recipe_fields(def)); });
}

std::vector<std::string> decode_item_names(MessageCursor& cursor, std::uint16_t count) {
    std::vector<std::string> names;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::optional<std::string> name = read_str(cursor);
        // Names read before the cut-short one are kept, so the result can hold fewer than `count`
        // names.
        if (!name) break;
        names.push_back(std::move(*name));
    }
    return names;
}

std::optional<PieceTable> decode_piece_catalog(MessageCursor& cursor) {
    std::optional<std::vector<PieceDef>> pieces =
        read_counted<std::uint16_t, PieceDef>(cursor, [](MessageCursor& in, PieceDef& def) {
            // The codes are checked only after every field has been read. A false here is what
            // makes the whole catalogue fail.
            return read_field_list(in, piece_fields(def)) && known_piece_codes(def);
        });
    if (!pieces) return std::nullopt;
    PieceTable table{.pieces = std::move(*pieces), .by_id = {}};
    // The index is built after the move, so its positions refer to table.pieces.
    table.by_id = index_by_id(table.pieces);
    return table;
}

std::optional<RecipeTable> decode_recipe_list(MessageCursor& cursor) {
    std::optional<std::vector<RecipeDef>> recipes = read_counted<std::uint16_t, RecipeDef>(
        cursor,
        [](MessageCursor& in, RecipeDef& def) { return read_field_list(in, recipe_fields(def)) && known_skill(def); });
    if (!recipes) return std::nullopt;
    RecipeTable table{.recipes = std::move(*recipes), .by_id = {}};
    // The same position indexing as for pieces: a repeated recipe id maps to its last entry.
    table.by_id = index_by_id(table.recipes);
    return table;
}

std::optional<ItemNames> decode_item_names(Bytes message) {
    std::optional<MessageCursor> cursor = body(message);
    if (!cursor) return std::nullopt;
    // Without its count the message is dropped, while missing names after the count are tolerated.
    const std::optional<std::uint16_t> count = cursor->read_u16();
    if (!count) return std::nullopt;
    return ItemNames{decode_item_names(*cursor, *count)};
}

std::optional<PieceCatalog> decode_piece_catalog(Bytes message) {
    return decode_catalog<PieceCatalog>(message, &decode_piece_catalog);
}

std::optional<RecipeCatalog> decode_recipe_catalog(Bytes message) {
    return decode_catalog<RecipeCatalog>(message, &decode_recipe_list);
}

}  // namespace ilvo

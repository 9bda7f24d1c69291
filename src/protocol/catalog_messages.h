#pragma once
// The three catalogues a client learns from the server right after its login:
// item names, building-piece types and recipes. Each message carries a whole
// catalogue in index order, so item, piece and recipe indexes on the wire are
// positions in these lists.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "construction/piece_catalog.h"
#include "crafting/recipe_catalog.h"
#include "items/item_catalog.h"
#include "protocol/message.h"
#include "protocol/tags.h"

namespace ilvo {

struct ItemNames {
    static constexpr ServerMsg TAG = ServerMsg::ItemNames;
    std::vector<std::string> names;  // display names in item index order
    bool operator==(const ItemNames&) const = default;
};

struct PieceCatalog {
    static constexpr ServerMsg TAG = ServerMsg::PieceCatalog;
    PieceTable table;
    bool operator==(const PieceCatalog&) const = default;
};

struct RecipeCatalog {
    static constexpr ServerMsg TAG = ServerMsg::RecipeCatalog;
    RecipeTable table;
    bool operator==(const RecipeCatalog&) const = default;
};

// Every list below goes out with a count of its first at most 65535 entries
// (a cost or input list: 255), and never more entries than the count says.

// ItemNames, tag included: a uint16 count and the display names, each clipped
// to 255 bytes.
Message encode_item_names(const ItemTable& items);

// Appends the body of PieceCatalog after the tag the caller wrote: a uint16
// count, then per piece id, name, kind, material, float32 hit points, storage
// and the cost list.
void encode_piece_catalog(Message& buffer, const PieceTable& pieces);

// Appends the body of RecipeCatalog after the tag the caller wrote: a uint16
// count, then per recipe id, name, skill, float32 seconds and XP, the tool as
// an int16 (-1 none), the station (empty none), the inputs, the output item
// and its uint32 quantity.
void encode_recipe_list(Message& buffer, const RecipeTable& recipes);

// Reads up to `count` names and stops at the first one cut short; never fails.
std::vector<std::string> decode_item_names(MessageCursor& cursor, std::uint16_t count);

// Every field of every record must be present, and a kind of 7 or more or a
// material of 4 or more rejects the whole catalogue. The id map names the
// last piece of a repeated id, as the loaded catalogue does.
std::optional<PieceTable> decode_piece_catalog(MessageCursor& cursor);

// Every field of every record must be present, and a skill of 4 or more
// rejects the whole catalogue: the client looks its skill rows up by it.
std::optional<RecipeTable> decode_recipe_list(MessageCursor& cursor);

// The client's reading of a whole message, tag included. ItemNames without
// its count is dropped; with it, it gives the names that could be read.
std::optional<ItemNames> decode_item_names(Bytes message);
std::optional<PieceCatalog> decode_piece_catalog(Bytes message);
std::optional<RecipeCatalog> decode_recipe_catalog(Bytes message);

}  // namespace ilvo

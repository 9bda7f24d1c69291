// The client's reading of a channel-1 message from the server, catalogues
// included. Besides memory safety: whatever the reader accepts, the server's
// writers turn back into a message the reader accepts as the same kind, and a
// record without texts or defaults re-encodes to the very bytes it was read
// from.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <variant>

#include "protocol/catalog_messages.h"
#include "protocol/fields.h"
#include "protocol/server_reader.h"

namespace {

using namespace ilvo;

// Two types, so that PlotPieces records both land and get skipped.
PieceTable fuzz_pieces() {
    PieceTable table;
    table.pieces.push_back(PieceDef{"piso", "Piso", PieceKind::floor, PieceMaterial::stone, 200.0f, 0, {}});
    table.pieces.push_back(PieceDef{"bau", "Baú", PieceKind::chest, PieceMaterial::wood, 80.0f, 12, {}});
    table.by_id = {{"piso", 0}, {"bau", 1}};
    return table;
}

Message with_tag(ServerMsg tag) { return Message{tag_byte(tag)}; }

template <class Record>
Message encode(const Record& record, const PieceTable& pieces) {
    if constexpr (std::is_same_v<Record, ItemNames>) {
        ItemTable items;
        for (const std::string& name : record.names) items.items.push_back(ItemDef{"", name, 1, 0});
        return encode_item_names(items);
    } else if constexpr (std::is_same_v<Record, PieceCatalog>) {
        Message m = with_tag(ServerMsg::PieceCatalog);
        encode_piece_catalog(m, record.table);
        return m;
    } else if constexpr (std::is_same_v<Record, RecipeCatalog>) {
        Message m = with_tag(ServerMsg::RecipeCatalog);
        encode_recipe_list(m, record.table);
        return m;
    } else if constexpr (std::is_same_v<Record, PlotPieces>) {
        return encode_plot_pieces(pieces, record.plot, record.pieces);
    } else {
        return encode_tagged(record);
    }
}

// Records whose every byte is a field read back as written.
template <class Record>
bool exact(const Record& record) {
    if constexpr (std::is_same_v<Record, Welcome>) return record.snapshot_rate > 1;
    if constexpr (std::is_same_v<Record, CraftStatus>) return record.job.has_value();
    return std::is_same_v<Record, PlayerLeft> || std::is_same_v<Record, Inventory> ||
           std::is_same_v<Record, WorldItemAdded> || std::is_same_v<Record, WorldItemRemoved> ||
           std::is_same_v<Record, PlotOwner> || std::is_same_v<Record, PieceRemoved> ||
           std::is_same_v<Record, PlotUnloaded> || std::is_same_v<Record, ChestContents> ||
           std::is_same_v<Record, LoginChallenge>;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const PieceTable pieces = fuzz_pieces();
    const Bytes input(data, size);
    const ServerMessage message = decode_server_message(input, pieces);
    std::visit(
        [&](const auto& record) {
            using Record = std::decay_t<decltype(record)>;
            if constexpr (!std::is_same_v<Record, IgnoredMessage>) {
                const Message encoded = encode(record, pieces);
                if (decode_server_message(encoded, pieces).index() != message.index()) __builtin_trap();
                if (exact(record) &&
                    (encoded.size() > size || std::memcmp(encoded.data(), data, encoded.size()) != 0)) {
                    __builtin_trap();
                }
            }
        },
        message);

    // The catalogue decoders on their own, from the first byte on.
    MessageCursor names(input);
    const std::uint16_t count = names.read_u16().value_or(0);
    if (decode_item_names(names, count).size() > count) __builtin_trap();
    MessageCursor piece_cursor(input);
    if (const std::optional<PieceTable> table = decode_piece_catalog(piece_cursor)) {
        if (table->by_id.size() > table->pieces.size()) __builtin_trap();
    }
    MessageCursor recipe_cursor(input);
    if (const std::optional<RecipeTable> table = decode_recipe_list(recipe_cursor)) {
        if (table->by_id.size() > table->recipes.size()) __builtin_trap();
    }
    return 0;
}

// pieces.toml as the server reads it at start-up, against the shipped items.
// Besides memory safety: whatever the file holds, the loader gives a
// catalogue or a text beginning with the file's path, and a catalogue it
// gives has known kinds and materials, costs of known items, and reaches a
// client unchanged through PieceCatalog.

#include "construction/piece_catalog.h"
#include "fuzz_files.h"
#include "protocol/catalog_messages.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = ilvo::fuzz::write_input("pieces.toml", data, size);
    const ilvo::ItemTable& items = ilvo::fuzz::shipped_items();
    const ilvo::Result<ilvo::PieceTable> table = ilvo::build_piece_catalog(path, items);
    if (!table) {
        if (!table.error().starts_with(path)) __builtin_trap();
        return 0;
    }
    for (const ilvo::PieceDef& def : table->pieces) {
        if (static_cast<int>(def.kind) >= ilvo::PIECE_KIND_COUNT) __builtin_trap();
        if (static_cast<int>(def.material) >= ilvo::PIECE_MATERIAL_COUNT) __builtin_trap();
        for (const ilvo::ItemCount& entry : def.cost) {
            if (entry.item >= items.items.size()) __builtin_trap();
        }
    }
    ilvo::Message message{ilvo::tag_byte(ilvo::PieceCatalog::TAG)};
    ilvo::encode_piece_catalog(message, *table);
    const std::optional<ilvo::PieceCatalog> sent = ilvo::decode_piece_catalog(message);
    if (!sent || sent->table != *table) __builtin_trap();
    return 0;
}

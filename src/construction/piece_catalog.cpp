/*
 * Turns the parsed entries of the pieces file into a PieceTable. The text lengths of each entry
 * are checked, its shape and material keywords become codes by their position in the keyword
 * arrays, and its cost is resolved against the item catalogue. The first bad entry ends the build
 * with an error that names the path and the piece id, and the table built so far is dropped.
 */
#include "construction/piece_catalog.h"

#include "items/toml_records.h"

#include <fmt/format.h>

namespace ilvo {
namespace {

// Binds each key of a piece record to its RawPiece member and type.
const RecordShape PIECE_SHAPE{
    "struct RawPiece",
    std::tuple{
        Field<RawPiece, std::string>{"id", &RawPiece::id, true},
        Field<RawPiece, std::string>{"name", &RawPiece::name, true},
        Field<RawPiece, std::string>{"shape", &RawPiece::shape, true},
        Field<RawPiece, std::string>{"material", &RawPiece::material, true},
        Field<RawPiece, float>{"hp", &RawPiece::hp, true},
        Field<RawPiece, std::uint8_t>{"storage", &RawPiece::storage, false},
        Field<RawPiece, CountTable>{"cost", &RawPiece::cost, true},
    },
};

template <class Code, std::size_t N>
std::optional<Code> code_of(const std::array<std::string_view, N>& keywords, std::string_view keyword) {
    for (std::size_t i = 0; i < N; ++i) {
        // The code is the keyword's position, so each keyword array must follow the order of its
        // enum's values. For example, "chest" at index 5 gives PieceKind code 5.
        if (keywords[i] == keyword) return static_cast<Code>(i);
    }
    return std::nullopt;
}

}  // namespace

std::optional<PieceKind> piece_kind_from_keyword(std::string_view keyword) {
    return code_of<PieceKind>(PIECE_KIND_KEYWORDS, keyword);
}

std::optional<PieceMaterial> piece_material_from_keyword(std::string_view keyword) {
    return code_of<PieceMaterial>(PIECE_MATERIAL_KEYWORDS, keyword);
}

Result<CatalogFile<RawPiece>> parse_piece_file(std::string_view text) {
    Result<std::vector<RawPiece>> entries = parse_catalog_list(text, "piece", PIECE_SHAPE);
    if (!entries) return std::move(entries).take_error();
    return CatalogFile<RawPiece>{std::move(*entries)};
}

Result<PieceTable> build_piece_catalog(std::string_view path, const ItemTable& items) {
    Result<CatalogFile<RawPiece>> file = read_catalog_file(path, &parse_piece_file, "pieces", MAX_PIECE_TYPES);
    if (!file) return std::move(file).take_error();
    PieceTable table;
    for (RawPiece& entry : file->entries) {
        // Lengths are checked before the keyword lookups, so an overlong id is reported even when
        // its shape is also unknown.
        if (const auto overlong = overlong_sent_text({{"id", entry.id}, {"name", entry.name}})) {
            return Error{fmt::format("{}: piece {}: {}", path, entry.id, *overlong)};
        }
        const std::optional<PieceKind> kind = piece_kind_from_keyword(entry.shape);
        if (!kind) return Error{fmt::format("{}: piece {}: unknown shape '{}'", path, entry.id, entry.shape)};
        const std::optional<PieceMaterial> material = piece_material_from_keyword(entry.material);
        if (!material) {
            return Error{fmt::format("{}: piece {}: unknown material '{}'", path, entry.id, entry.material)};
        }
        Result<std::vector<ItemCount>> cost = resolve_item_counts(items, entry.cost);
        if (!cost) return Error{fmt::format("{}: piece {}: unknown item '{}'", path, entry.id, cost.error())};
        if (cost->size() > MAX_COUNT_ENTRIES) {
            return Error{fmt::format("{}: piece {}: {} cost entries, at most {}", path, entry.id, cost->size(),
                                     MAX_COUNT_ENTRIES)};
        }
        // A repeated id keeps both entries; the map names the later one.
        table.by_id.insert_or_assign(entry.id, static_cast<std::uint16_t>(table.pieces.size()));
        // The type is the size of pieces taken before the push, so it equals the new entry's
        // index: the third entry gets 2.
        table.pieces.push_back(PieceDef{std::move(entry.id), std::move(entry.name), *kind, *material, entry.hp,
                                        entry.storage, std::move(*cost)});
    }
    return table;
}

}  // namespace ilvo

/*
 * Reads every stored inventory text at start-up and collects the item ids the catalogue does not
 * know, each with a description of the row that holds it. It then fails with one message listing
 * them all. place_text describes each row from its store id, its account and the name it carries.
 */
#include "game/unknown_stored_items.h"

#include "db/inventory_texts.h"
#include "items/inventory_text.h"
#include "items/missing_ids.h"

#include <fmt/format.h>

#include <string>

namespace ilvo {
namespace {

// "account #3 'ana'", "chest #7 of account #3", "kiln #9 output of account #3".
std::string place_text(const InventoryPlace& place, const PieceTable& pieces) {
    // A row without a store is an account's own inventory; a missing account id prints as 0.
    if (!place.store) return fmt::format("account #{} '{}'", place.account.value_or(0), place.name);
    const std::int64_t store = *place.store;
    if (!place.account) return fmt::format("chest_items row {} of no piece", store);
    // A negative store id marks a kiln's output and is shown as a positive number: store -9 gives
    // kiln #9 output.
    if (store < 0) return fmt::format("kiln #{} output of account #{}", -store, *place.account);
    // Otherwise the name is looked up as a piece type: a kiln type means the kiln's input, a chest
    // type means a chest, and any other or unknown type prints the name.
    const auto type = pieces.by_id.find(place.name);
    const bool known = type != pieces.by_id.end();
    if (known && pieces.pieces[type->second].kind == PieceKind::kiln) {
        return fmt::format("kiln #{} input of account #{}", store, *place.account);
    }
    if (known && pieces.pieces[type->second].kind == PieceKind::chest) {
        return fmt::format("chest #{} of account #{}", store, *place.account);
    }
    return fmt::format("piece #{} '{}' of account #{}", store, place.name, *place.account);
}

}  // namespace

Status refuse_unknown_stored_items(Database& db, const ItemTable& table, const PieceTable& pieces) {
    MissingIds missing;
    Status read = for_each_inventory_text(db, [&](const InventoryPlace& place, std::string_view text) {
        const std::vector<std::string_view> ids = unknown_item_ids(text, table);
        if (ids.empty()) return;
        const std::string where = place_text(place, pieces);
        for (const std::string_view id : ids) missing.add(id, where);
    });
    // A read error is returned as it is, before any missing id is reported.
    if (!read) return read;
    if (missing.empty()) return {};
    return Error{fmt::format(
        "stored inventories, chests or kilns hold items that items.toml lacks ({} lines): {}; put them back in "
        "items.toml before starting, as the next save would erase them",
        missing.uses(), missing.text())};
}

}  // namespace ilvo

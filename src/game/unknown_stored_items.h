#pragma once
// The start-up check that every item a stored inventory, chest or kiln store
// names is in the item catalogue. Those texts are written back whole, so a
// line the running catalogue cannot read would be erased by the next save:
// the world does not start until the operator puts the items back.

#include "common/result.h"
#include "construction/piece_catalog.h"
#include "db/database.h"
#include "items/item_catalog.h"

namespace ilvo {

// Fails with a line naming every missing item id and the rows that hold it:
// accounts, chests and kiln stores, told apart by the pieces' types.
Status refuse_unknown_stored_items(Database& db, const ItemTable& table, const PieceTable& pieces);

}  // namespace ilvo

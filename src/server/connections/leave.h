#pragma once
// A client's connection ended: its handshake is dropped, or, when it was
// logged in, the player is saved, its plot freed and everybody told.

#include "db/accounts.h"
#include "items/item_catalog.h"
#include "net/disconnect_reason.h"
#include "net/net_settings.h"
#include "server/player_slot.h"

namespace ilvo {

struct Server;
struct Tick;

void client_left(Server& server, Tick& tick, ClientId client, const DisconnectReason& reason);

// Writes the slot's row and then the logout time; a failure is printed as
// "[db] save on disconnect: {}" and the departure goes on. A slot without an
// account saves nothing.
void save_leaving_player(Database& db, const PlayerSlot& slot, const ItemTable& items, std::int64_t now);

}  // namespace ilvo

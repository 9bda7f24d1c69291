#include <fmt/format.h>

#include "common/console.h"
#include "db/accounts.h"
#include "game/machine_save.h"
#include "game/plot_pieces.h"
#include "game/resource_node.h"
#include "server/server.h"

namespace ilvo {

// Players still connected get no PlayerLeft, no departure line and keep
// their plots to the end: the whole server goes.
void stop_server(Server& server) {
    World& world = server.world;
    const std::int64_t now = server.deps.clock->unix_now();
    const std::vector<AccountSaveRow> rows = collect_account_rows(server.players, world.item_table);
    if (Status saved = save_players(world.db, rows); !saved) {
        console_err(fmt::format("[db] final save: {}", saved.error()));
    }
    save_node_amounts(world, now);
    flush_piece_hp(world);
    save_all_machines(world);
    for (const PlayerSlot& slot : server.players.slots) {
        // A failed stamp only costs the next login its offline training.
        if (slot.occupied() && slot.account) (void)set_last_logout(world.db, *slot.account, now);
    }
    server.connections->disconnect_all();
    console_out("[server] stopped");
}

}  // namespace ilvo

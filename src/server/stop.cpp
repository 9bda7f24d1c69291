#include "common/console.h"
#include "db/accounts.h"
#include "server/server.h"
#include "server/upkeep/world_save.h"

namespace ilvo {

void save_for_stop(Server& server) {
    World& world = server.world;
    save_server_state(server, "final save");
    const std::int64_t now = server.deps.clock->unix_now();
    for (const PlayerSlot& slot : server.players.slots) {
        // A failed stamp only costs the next login its offline training.
        if (slot.occupied() && slot.account) (void)set_last_logout(world.db, *slot.account, now);
    }
}

// Players still connected get no PlayerLeft, no departure line and keep
// their plots to the end: the whole server goes.
void stop_server(Server& server) {
    save_for_stop(server);
    server.connections->disconnect_all();
    console_out("[server] stopped");
}

}  // namespace ilvo

#include <fmt/format.h>

#include "common/console.h"
#include "db/accounts.h"
#include "server/server.h"
#include "server/upkeep/world_save.h"

namespace ilvo {
namespace {

// The final save waits up to FINAL_SAVE_LOCK_WAIT for another program's
// lock; past what a tick would wait, it says why the stop is slow.
LockWaits final_save_lock_waits() {
    constexpr int steps = static_cast<int>(FINAL_SAVE_LOCK_WAIT / LOCK_WAIT_STEP);
    return LockWaits{
        .per_lock = steps,
        .in_all = steps,
        .notice_after = TICK_LOCK_WAIT_STEPS,
        .notice =
            [] {
                console_err(
                    fmt::format("[db] final save: another program holds the database's write lock; waiting up "
                                "to {} s for it",
                                FINAL_SAVE_LOCK_WAIT.count()));
            },
    };
}

}  // namespace

void save_for_stop(Server& server) {
    World& world = server.world;
    world.db.allow_lock_waits(final_save_lock_waits());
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

#include "server/autosave.h"

#include "server/world_save.h"

namespace ilvo {

void autosave(Server& server, const Tick& tick) {
    forget_stored_pieces(server.saves, tick.changes);
    ServerClock& clock = *server.deps.clock;
    if (clock.now() - server.saves.last_autosave < AUTOSAVE_INTERVAL) return;
    save_server_state(server, "autosave");
    // The next one comes 30 s after this one ended, however long it took.
    server.saves.last_autosave = clock.now();
}

}  // namespace ilvo

#include "server/upkeep/autosave.h"

#include "server/upkeep/world_save.h"

namespace ilvo {

void autosave(Server& server, const Tick& tick) {
    SaveState& saves = server.saves;
    forget_stored_pieces(saves, tick.changes);
    ServerClock& clock = *server.deps.clock;
    if (!autosave_under_way(saves)) {
        if (clock.now() - saves.last_autosave < AUTOSAVE_INTERVAL) return;
        begin_autosave(server);
    }
    continue_autosave(server.world, saves);
    if (autosave_under_way(saves)) return;
    // The next one comes 30 s after this one ended, however long it took.
    saves.last_autosave = clock.now();
}

}  // namespace ilvo

#pragma once
// The periodic save: 30 s after the last one ended, everything is written
// again, the pieces' hit points spread over the ticks that follow; a failure
// is printed and the game goes on with its data in memory.

#include "server/server.h"
#include "server/tick/tick.h"

namespace ilvo {

// Considered every tick, after the regrowth.
void autosave(Server& server, const Tick& tick);

}  // namespace ilvo

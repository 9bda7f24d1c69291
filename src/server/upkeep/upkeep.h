#pragma once
// The steps of the tick that advance the world with time: kilns and the XP
// they give, the kiln panels players keep open, skill decay and the Skills
// message, the periodic piece check and the regrowth of resource nodes.
// Periodic work is phased on the tick count before this tick's increment.

#include <cstdint>
#include <vector>

#include "server/server.h"
#include "server/tick/tick.h"

namespace ilvo {

// Every rule that takes a time step is given one tick's length.
constexpr float SIM_STEP = 1.0f / 60.0f;
// Open kiln panels are refreshed at least this often.
constexpr std::uint32_t MACHINE_VIEW_PERIOD = 30;
// Skill decay runs when the tick count is a multiple of this (10 minutes).
constexpr std::uint32_t SKILL_DECAY_PERIOD = 36000;
// Each node regains one unit per minute.
constexpr float NODE_REGROWTH_PER_TICK = 1.0f / 3600.0f;

// Steps the kilns, notes the changed ones in `machines_touched`, and gives
// each batch's XP to its operator when logged in, with a Notice to a human.
void run_machines(Server& server, Tick& tick);

// MachineStatus to each client with an open kiln that changed this tick, or
// to all of them every MACHINE_VIEW_PERIOD ticks; a kiln that is gone closes
// the view without a message.
void refresh_machine_views(Server& server, const Tick& tick);

// Decays every occupied slot's skills on the decay phase, then sends Skills
// once to each human whose skills changed.
void refresh_skills(Server& server, const Tick& tick);

// The pieces' periodic check; what it changed goes to `pieces_changed`.
void run_piece_checks(Server& server, Tick& tick);

// Every resource node grows by NODE_REGROWTH_PER_TICK up to its capacity.
void regrow_nodes(std::vector<ResourceNode>& nodes);

}  // namespace ilvo

#pragma once
// The periodic piece check of the plots held by players: every 10 s of
// accumulated tick time their pieces wear by the time that passed.

#include "construction/piece_check.h"

#include <vector>

namespace ilvo {

struct World;

// Called once per tick with its length; returns nothing on most calls.
std::vector<PlotPieceUpdate> tick_piece_checks(World& world, float dt);

}  // namespace ilvo

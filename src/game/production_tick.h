#pragma once
// The step of every kiln on a plot held by its owner, once per tick.

#include "production/machine_tick.h"

#include <cstdint>
#include <vector>

namespace ilvo {

struct World;

struct ProductionReport {
    std::vector<std::uint32_t> changed;  // kilns whose panel must be refreshed, in step order
    std::vector<BatchDone> awards;       // in step order
};

// Steps every kiln on a plot held by a player, stores the new states and
// writes the kilns that asked for it. Kilns of absent owners stand still.
ProductionReport tick_production(World& world, float dt);

}  // namespace ilvo

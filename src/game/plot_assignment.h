#pragma once
// Plots are held only while their holder is connected: a player gets a
// vacant plot chosen at random at each visit, and the items lying on the
// player's plot move with the player, kept at their plot-local positions.

#include "game/plot_slot.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ilvo {

struct World;

struct PlotChange {
    std::uint16_t plot = 0;
    std::vector<std::uint32_t> items;  // ground item ids that appeared or left
};

// The plot the occupant already holds (no items, no draw), or a vacant one
// chosen with one draw, with a player's stored items put on its ground. None
// when every plot is taken. The database is not touched.
std::optional<PlotChange> assign_plot(World& world, const PlotSlot& occupant);

// Frees the occupant's plot and stores a player's items lying on it, after
// any already stored. None when the occupant holds no plot.
std::optional<PlotChange> release_plot(World& world, const PlotSlot& occupant);

}  // namespace ilvo

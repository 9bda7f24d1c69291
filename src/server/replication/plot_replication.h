#pragma once
// Plots reach the clients near them: a plot's pieces are sent when a client
// comes within PLOT_LOAD_DISTANCE of it and forgotten beyond
// PLOT_UNLOAD_DISTANCE, so a client at the border does not load and unload
// it over and over; the tick's piece changes go to every client holding the
// plot. The recomputation runs at phase PLOT_PASS_PHASE of every
// PLOT_PASS_PERIOD ticks, or at once for a new slot.

#include <cstdint>

#include "scene/zone.h"
#include "server/server.h"
#include "server/tick/tick.h"

namespace ilvo {

constexpr float PLOT_LOAD_DISTANCE = 250.0f;
constexpr float PLOT_UNLOAD_DISTANCE = 270.0f;
constexpr float PLOT_SIDE = 40.0f;
constexpr std::uint32_t PLOT_PASS_PERIOD = 30;
constexpr std::uint32_t PLOT_PASS_PHASE = 15;

// Horizontal distance from (x, z) to the plot's square; 0 inside it.
float plot_distance(const PlotCorner& corner, float x, float z);

// For every logged-in client with an occupied slot, in the order of
// `logged_in`, after the piece check.
void replicate_plots(Server& server, const Tick& tick);

}  // namespace ilvo

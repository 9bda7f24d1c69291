#pragma once
// The street furniture of the city: lamps at the crossings, props along the
// streets and dead trees on the outskirts, all drawn from one stream. A prop
// whose model did not load is neither drawn nor blocks, but its draws are
// still taken, so the rest of the world does not shift.

#include "scene/random.h"
#include "scene/scene.h"

#include <cstdint>
#include <vector>

namespace ilvo {

constexpr std::uint64_t STREET_SEED = 555;

// 64 lamps in the street margins next to the crossings.
void place_street_lamps(Scene& scene, Lcg& stream);

// 160 props, each on a street, its model chosen by a draw.
void place_street_props(Scene& scene, Lcg& stream);

// Up to 70 dead trees in at most 5000 attempts, clear of the buildings, the
// mounds, each other and the scene's node spots; returns their node spots in
// placement order.
std::vector<NodeSpot> place_dead_trees(Scene& scene, Lcg& stream);

}  // namespace ilvo

/*
 * Places up to 150 ruined buildings by rejection sampling from one fixed-seed stream, then derives
 * what other code needs from each accepted Building. place_buildings draws a candidate's size and
 * corner, drops it if it reaches into the square around the city or comes within 7 m of a building
 * already kept, and otherwise draws its storeys and decay. Rejected tries still use up draws, so
 * the order of draws fixes every later building. The remaining functions read a Building alone and
 * draw nothing from the placement stream.
 */
#include "scene/buildings.h"

#include "common/numeric.h"
#include "scene/zone.h"

#include <algorithm>

namespace ilvo {
namespace {

constexpr int BUILDING_COUNT = 150;
// Caps the loop, so the result can hold fewer than 150 buildings if too many candidates are
// rejected.
constexpr int MAX_TRIES = 40000;
constexpr float EDGE = 760.0f;            // buildings stay inside +-760 m
constexpr float CITY_CLEARANCE = 395.0f;  // and outside the square +-395 m
constexpr float SPACING = 7.0f;

// Strict comparisons: a rectangle whose edge lies exactly on +-395 m does not count as
// overlapping.
bool overlaps_city(float x0, float z0, float x1, float z1) {
    return x0 < CITY_CLEARANCE && x1 > -CITY_CLEARANCE && z0 < CITY_CLEARANCE && z1 > -CITY_CLEARANCE;
}

// The kept building is grown by SPACING on every side before the test, so two buildings end up
// more than 7 m apart.
bool too_close(const Building& b, float x0, float z0, float x1, float z1) {
    return x0 < b.x1 + SPACING && x1 > b.x0 - SPACING && z0 < b.z1 + SPACING && z1 > b.z0 - SPACING;
}

}  // namespace

BuildingPlacement place_buildings() {
    BuildingPlacement placement;
    placement.buildings.reserve(BUILDING_COUNT);
    Lcg rng = Lcg::from_seed(1234);
    while (static_cast<int>(placement.buildings.size()) < BUILDING_COUNT && placement.tries < MAX_TRIES) {
        ++placement.tries;
        // For draws in [0, 1), widths run 11 to 18 m and depths 11 to 16 m.
        const float w = rng.next_f32() * 7.0f + 11.0f;
        const float d = rng.next_f32() * 5.0f + 11.0f;
        // x0 runs from -760 to 760 - w, so x1 = x0 + w never passes +760; for w = 11, x0 lies in
        // [-760, 749).
        const float x0 = rng.next_f32() * ((EDGE - w) + EDGE) - EDGE;
        const float z0 = rng.next_f32() * ((EDGE - d) + EDGE) - EDGE;
        const float x1 = w + x0;
        const float z1 = d + z0;
        if (overlaps_city(x0, z0, x1, z1)) continue;
        const bool crowded = std::any_of(placement.buildings.begin(), placement.buildings.end(),
                                         [&](const Building& b) { return too_close(b, x0, z0, x1, z1); });
        if (crowded) continue;
        const std::int32_t danger = danger_flag(x0 + w * 0.5f, z0 + d * 0.5f);
        // With the cast of the draw giving 0, 1 or 2, storeys run 2 to 4, and a danger flag of 1
        // takes one off.
        const std::int32_t storeys = saturating_cast<std::int32_t>(rng.next_f32() * 3.0f) - danger + 2;
        const float decay = rng.next_f32() * 0.5f + 0.45f;
        // The id is the building's 1-based place in the list.
        const auto id = static_cast<std::uint32_t>(placement.buildings.size() + 1);
        placement.buildings.push_back(Building{x0, z0, x1, z1, storeys, decay, id});
    }
    return placement;
}

Footprint footprint_of(const Building& building) {
    return Footprint{building.x0, building.z0, building.x1, building.z1};
}

int wall_material_number(const Building& building) {
    // The min keeps a hash of exactly 1, which would give 4, inside the four wall materials.
    return std::min(saturating_cast<std::int32_t>(hash_1d(static_cast<std::int32_t>(building.id), 4711) * 4.0f), 3);
}

float building_height(const Building& building) { return static_cast<float>(building.storeys) * STOREY_HEIGHT + 0.6f; }

Lcg building_stream(const Building& building) {
    // Each building gets its own stream seeded from its id, so its walls and floors do not depend
    // on other buildings' draws; id 1 gives seed 990.
    return Lcg::from_seed(static_cast<std::uint64_t>(building.id) * 977u + 13u);
}

}  // namespace ilvo

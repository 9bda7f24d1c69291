#pragma once
// Which draws a frame records in which pass: the main list, the depth
// pre-pass list and one list per shadow cascade, all of draw indices.

#include <array>
#include <cstdint>
#include <vector>

#include "renderer/draw_source.h"
#include "renderer/matrices.h"

namespace ilvo {

constexpr std::uint32_t CASCADE_COUNT = 4;

// Draws whose box is farther than this from the camera are drawn in no pass.
constexpr float DRAW_DISTANCE = 650.0f;

struct DrawLists {
    std::vector<std::uint32_t> main;
    std::vector<std::uint32_t> depth;
    std::array<std::vector<std::uint32_t>, CASCADE_COUNT> cascades;
    // The casters of each cascade's kept volume, the cascade with its margin.
    std::array<std::vector<std::uint32_t>, CASCADE_COUNT> kept_cascades;
};

struct CullView {
    Vec3 camera_position;
    FrustumPlanes view;  // of the camera's view-projection
    std::array<FrustumPlanes, CASCADE_COUNT> cascades;
    std::array<FrustumPlanes, CASCADE_COUNT> kept_cascades;  // each cascade widened on every side
    Vec3 away_from_sun;  // the direction shadows fall in
    // How far outside the view a cascade's shadow lookups reach, in metres:
    // the normal offset and the filter's texels around the looked-up point.
    std::array<float, CASCADE_COUNT> shadow_reach{};
};

// True when the box's nearest point is more than DRAW_DISTANCE away.
bool beyond_draw_distance(Vec3 camera_position, const Aabb& box);

// False when the box, swept from where it is along `away_from_sun`, stays
// more than `reach` metres outside one of the planes: its shadow then falls
// on nothing the camera can see.
bool shadow_may_reach(const FrustumPlanes& view, const Aabb& box, Vec3 away_from_sun, float reach);

// Empties the lists (keeping their capacity) and refills them in draw-index
// order. Blended draws go only into the main list; casters are tested
// against each cascade and its kept volume whether or not the camera sees
// them, and kept only where their shadow can fall into the view. A draw
// whose material is unknown goes nowhere.
void cull_draws(const DrawSource& source, const CullView& view, DrawLists& lists);

}  // namespace ilvo

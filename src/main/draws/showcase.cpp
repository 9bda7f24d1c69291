/*
 * Builds the fixed looks and the per-frame placement of the showcase row that figure_draws
 * animates and draws.
 */
#include "main/draws/showcase.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ilvo {

std::vector<Appearance> showcase_appearances(std::size_t first, std::size_t last) {
    std::vector<Appearance> looks;
    // The upper bound is clamped to the six figures; a first index at or past it gives an empty
    // list.
    for (std::size_t i = first; i < std::min(last, SHOWCASE_COUNT); ++i) {
        std::array<std::uint8_t, 16> seed{};
        // All 16 seed bytes take the same value, for example 42 for character 1.
        seed.fill(static_cast<std::uint8_t>((i * 37 + 5) % 256));
        Appearance look = random_appearance(seed);
        look.model = static_cast<std::uint8_t>(i % 2);
        look.skin = SHOWCASE_SKINS[i];
        looks.push_back(look);
    }
    return looks;
}

ShowcasePose showcase_pose(std::size_t i, Vec3 camera, float camera_yaw, float dist) {
    const Vec3 forward{std::sin(camera_yaw), 0.0f, -std::cos(camera_yaw)};
    const Vec3 right{std::cos(camera_yaw), 0.0f, std::sin(camera_yaw)};
    // Adding pi turns the figures back towards the camera, then SHOWCASE_TURN turns them a little
    // further.
    const float facing = camera_yaw + std::numbers::pi_v<float> + SHOWCASE_TURN;
    const float speed = SHOWCASE_SPEEDS[i];
    // Character 0 stands 2.75 m to the left and character 5 2.75 m to the right, so the row is
    // centred on the view line.
    const float lateral = (static_cast<float>(i) - 2.5f) * SHOWCASE_SPACING;
    return {
        .feet = {camera.x + dist * forward.x + lateral * right.x, 0.0f,
                 camera.z + dist * forward.z + lateral * right.z},
        .facing = facing,
        .velocity = Vec3{std::sin(facing), 0.0f, -std::cos(facing)} * speed,
    };
}

}  // namespace ilvo

#pragma once
// The offline showcase: six characters in a row in front of a fixed camera,
// in pairs standing, walking and running, each with a look drawn from a
// fixed seed so every run shows the same six.

#include "protocol/appearance.h"
#include "scene/geometry.h"

#include <array>
#include <cstddef>
#include <vector>

namespace ilvo {

constexpr std::size_t SHOWCASE_COUNT = 6;
// Metres per second: pairs at idle, walk and run speed.
constexpr std::array<float, SHOWCASE_COUNT> SHOWCASE_SPEEDS{0.0f, 0.0f, 1.4f, 1.4f, 4.5f, 4.5f};
constexpr std::array<std::uint8_t, SHOWCASE_COUNT> SHOWCASE_SKINS{1, 7, 4, 9, 2, 6};
// Metres between neighbours in the row.
constexpr float SHOWCASE_SPACING = 1.1f;
// The row faces the camera, turned a little.
constexpr float SHOWCASE_TURN = 0.6f;

// The looks of characters first to last - 1: for character i,
// random_appearance of 16 bytes of (i x 37 + 5) mod 256, with the model
// i mod 2 and the skin SHOWCASE_SKINS[i]. Indices past the six figures are
// left out.
std::vector<Appearance> showcase_appearances(std::size_t first, std::size_t last);

// Where character i stands and how it moves this frame.
struct ShowcasePose {
    Vec3 feet;      // on the ground plane y = 0, whatever the camera height
    float facing;   // radians
    Vec3 velocity;  // metres per second along the facing
};

// dist metres ahead of the camera, (i - 2.5) x 1.1 m to its right.
ShowcasePose showcase_pose(std::size_t i, Vec3 camera, float camera_yaw, float dist);

}  // namespace ilvo

#include "scene/mound.h"

#include "scene/random.h"

#include <cmath>

namespace ilvo {

float mound_height(const Mound& mound, float x, float z) {
    const float dx = x - mound.x;
    const float dz = z - mound.z;
    const float d = std::sqrt(dz * dz + dx * dx) / mound.radius;
    if (d >= 1.0f) return 0.0f;
    const float a = std::atan2(dz, dx);
    const float s = static_cast<float>(mound.seed);
    // Three and seven lobes bulge the outline.
    const float lobes = 1.0f + 0.18f * std::sin(3.0f * a + s) + 0.1f * std::sin(1.7f * s + 7.0f * a);
    const float body = std::pow(1.0f - d * d, 1.3f) * mound.height * lobes;
    // Up to +-6 cm of roughness, fading towards the rim.
    const float rough = (value_noise(1.7f * x, 1.7f * z, static_cast<std::uint32_t>(mound.seed)) - 0.5f) * 0.12f;
    return (1.0f - d) * rough + body;
}

}  // namespace ilvo

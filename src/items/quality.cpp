#include "items/quality.h"

#include "common/numeric.h"

#include <algorithm>
#include <cmath>

namespace ilvo {

std::uint8_t product_quality(float quality) {
    // Converted before clamping, so that even a NaN lands in 1..100.
    return static_cast<std::uint8_t>(std::clamp(saturating_cast<std::int32_t>(std::round(quality)), 1, 100));
}

float tool_quality_bonus(std::uint8_t tool_quality) { return (static_cast<float>(tool_quality) - 50.0f) * 0.1f; }

}  // namespace ilvo

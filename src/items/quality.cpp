#include "items/quality.h"

#include "common/numeric.h"

#include <algorithm>
#include <cmath>

namespace ilvo {

std::uint8_t product_quality(float quality) {
    return saturating_cast<std::uint8_t>(std::clamp(std::round(quality), 1.0f, 100.0f));
}

float tool_quality_bonus(std::uint8_t tool_quality) { return (static_cast<float>(tool_quality) - 50.0f) * 0.1f; }

}  // namespace ilvo

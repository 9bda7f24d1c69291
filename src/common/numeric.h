#pragma once
// Float-to-integer conversion that is defined for every input: truncate toward
// zero, saturate at the target's limits, NaN gives 0. A plain cast of NaN or an
// out-of-range value is undefined behaviour and differs between machines.

#include <cmath>
#include <concepts>
#include <limits>

namespace ilvo {

template <std::integral Int, std::floating_point Float>
constexpr Int saturating_cast(Float value) {
    if (std::isnan(value)) return 0;
    constexpr Float low = static_cast<Float>(std::numeric_limits<Int>::min());
    // max() may round up when converted (2^31-1 -> 2^31 as float), so compare with >=.
    constexpr Float high = static_cast<Float>(std::numeric_limits<Int>::max());
    if (value <= low) return std::numeric_limits<Int>::min();
    if (value >= high) return std::numeric_limits<Int>::max();
    return static_cast<Int>(value);
}

}  // namespace ilvo

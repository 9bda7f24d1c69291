#pragma once
// Per texture: whether its average colour was measured, and the colour. The
// scene upload fills one per texture; the character drawing reads them.

#include "scene/geometry.h"

#include <cstdint>

namespace ilvo {

struct TextureAverage {
    std::uint32_t present = 0;
    Vec3 color;
};
static_assert(sizeof(TextureAverage) == 16);

}  // namespace ilvo

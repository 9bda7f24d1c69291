#pragma once
// Runs of a shadow list small enough for one render pass. On the software
// driver a render pass grows slower per triangle as it fills: the far
// cascade's 400k triangles drawn in one pass cost about three times what
// they cost in passes of some 30k each. The atlas passes are ended and
// begun again between runs; a texel keeps the nearest depth drawn into it
// whatever the pass, so the split changes no texel.

#include <cstddef>
#include <cstdint>
#include <span>

#include "renderer/draw_source.h"

namespace ilvo {

constexpr std::uint64_t SHADOW_BATCH_TRIANGLES = 32768;

// The triangles a draw puts into a shadow cascade.
std::uint64_t shadow_triangles(const SceneDraw& draw);

struct DrawBatch {
    std::size_t draws = 0;
    std::uint64_t triangles = 0;
};

// The start of `list` that fits in a pass already holding `used` triangles
// of `budget`: none when the next draw does not fit, but an empty pass
// takes its first draw whatever its size.
DrawBatch shadow_batch(const DrawSource& source, std::span<const std::uint32_t> list, std::uint64_t used,
                       std::uint64_t budget);

}  // namespace ilvo

#pragma once
// Runs of a draw list small enough for one render pass. On the software
// driver a render pass grows slower per triangle as it fills: the far
// shadow cascade's 400k triangles drawn in one pass cost about three times
// what they cost in passes of some 30k each. The depth-only passes are
// ended and begun again between runs; a texel keeps the nearest depth drawn
// into it whatever the pass, so the split changes no texel.

#include <cstddef>
#include <cstdint>
#include <span>

#include "renderer/draw_source.h"

namespace ilvo {

constexpr std::uint64_t BATCH_TRIANGLES = 32768;

// The triangles `pass` draws of `draw`.
std::uint64_t pass_triangles(const SceneDraw& draw, DrawPass pass);

struct DrawBatch {
    std::size_t draws = 0;
    std::uint64_t triangles = 0;
};

// The start of `list` that fits in a pass already holding `used` triangles
// of `budget`: none when the next draw does not fit, but an empty pass
// takes its first draw whatever its size.
DrawBatch draw_batch(const DrawSource& source, std::span<const std::uint32_t> list, DrawPass pass, std::uint64_t used,
                     std::uint64_t budget);

}  // namespace ilvo

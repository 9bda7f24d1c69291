/*
 * Builds reduced index lists for a part's coarser levels of detail with meshoptimizer's
 * simplifier. lod_target turns a ratio into a whole-triangle index count; build_lod_indices falls
 * back to the full list whenever it cannot simplify.
 */
#include "characters/lod.h"

#include "common/numeric.h"

#include <meshoptimizer.h>

#include <cmath>

namespace ilvo {

std::size_t lod_target(std::size_t index_count, float ratio) {
    const auto scaled = saturating_cast<std::size_t>(std::floor(static_cast<float>(index_count) * ratio));
    const std::size_t triangles = scaled / 3;
    // Example: 300 indices at 0.25 give 75, so 25 triangles and 75 indices; 4 indices at 0.5 give
    // no triangle and become 3.
    return triangles < 2 ? 3 : triangles * 3;
}

std::vector<std::uint32_t> build_lod_indices(const std::optional<PositionAdapter>& positions,
                                             std::span<const std::uint32_t> indices, float ratio, float error) {
    const std::vector<std::uint32_t> full(indices.begin(), indices.end());
    const std::size_t whole = indices.size() - indices.size() % 3;
    // Without positions or a whole triangle the input is returned unchanged, trailing partial
    // triangle included.
    if (!positions || positions->positions.empty() || whole == 0) return full;
    const std::size_t target = std::min(lod_target(indices.size(), ratio), whole);
    std::vector<std::uint32_t> out(whole);
    const std::size_t count = meshopt_simplify(out.data(), indices.data(), whole, &positions->positions.front().x,
                                               positions->positions.size(), sizeof(Vec3), target, error, 0, nullptr);
    // A zero result from the simplifier keeps the full list.
    if (count == 0) return full;
    out.resize(count);
    return out;
}

}  // namespace ilvo

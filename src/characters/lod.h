#pragma once
// Coarser index lists of a character part, made by meshoptimizer's simplifier.

#include "scene/geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ilvo {

// The part's positions as the simplifier reads them (12 bytes apart).
struct PositionAdapter {
    std::span<const Vec3> positions;
};

// Level 1 and 2 of a part: its ratio of the indices and the error allowed.
constexpr float LOD1_RATIO = 0.30f;
constexpr float LOD1_ERROR = 0.01f;
constexpr float LOD2_RATIO = 0.08f;
constexpr float LOD2_ERROR = 0.05f;

// The target index count for a list of `index_count` indices: whole
// triangles, never fewer than one.
std::size_t lod_target(std::size_t index_count, float ratio);

// The list simplified towards lod_target. The simplifier is given the whole
// triangles of the list only. Without positions, with no whole triangle, or
// when the simplifier leaves nothing, a copy of the full list. Every index
// must lie below the number of positions.
std::vector<std::uint32_t> build_lod_indices(const std::optional<PositionAdapter>& positions,
                                             std::span<const std::uint32_t> indices, float ratio, float error);

}  // namespace ilvo

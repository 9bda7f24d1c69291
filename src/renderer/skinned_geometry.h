#pragma once
// The animated characters' geometry, added by the character loading and
// moved to the GPU by the scene upload; empty when no character is loaded.

#include "scene/render_data.h"

#include <cstdint>
#include <vector>

namespace ilvo {

struct SkinnedGeometry {
    std::vector<SceneVertex> vertices;
    std::vector<std::uint8_t> skin_attributes;  // 12 bytes per vertex
    std::vector<std::uint32_t> indices;         // each from its part's base vertex
};

}  // namespace ilvo

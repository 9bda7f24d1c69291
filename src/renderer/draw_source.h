#pragma once
// The draws of one frame as one list: the scene's own draws followed by the
// frame's extra draws (dropped items, pieces, the build ghost, characters),
// addressed by one draw index, with the materials they name.

#include <cstdint>
#include <span>

#include "scene/render_data.h"

namespace ilvo {

enum class DrawPass : std::uint8_t { main, shadow, depth };

struct DrawSource {
    std::span<const SceneDraw> scene_draws;
    std::span<const SceneDraw> extra_draws;
    std::span<const SceneMaterial> materials;

    std::uint32_t count() const { return static_cast<std::uint32_t>(scene_draws.size() + extra_draws.size()); }

    const SceneDraw& draw(std::uint32_t index) const {
        return index < scene_draws.size() ? scene_draws[index] : extra_draws[index - scene_draws.size()];
    }

    // Null when the draw names a material the scene does not have: such a
    // draw cannot be recorded.
    const SceneMaterial* material_of(const SceneDraw& draw) const {
        return draw.material < materials.size() ? &materials[draw.material] : nullptr;
    }
};

// Which main pipeline a material takes: 2 x double-sided + (not opaque).
constexpr std::uint32_t pipeline_key(const SceneMaterial& material) {
    return 2u * (material.double_sided != 0 ? 1u : 0u) + (material.alpha_mode != AlphaMode::opaque ? 1u : 0u);
}

}  // namespace ilvo

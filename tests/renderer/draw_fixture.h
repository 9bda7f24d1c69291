#pragma once
// Draws and materials for the renderer's list tests: a handful of materials
// of each pipeline key, and draws built from a few fields.

#include <cstdint>
#include <vector>

#include "renderer/draw_source.h"

namespace ilvo::test {

inline SceneMaterial material(AlphaMode mode, bool double_sided) {
    SceneMaterial m;
    m.alpha_mode = mode;
    m.double_sided = double_sided ? 1 : 0;
    return m;
}

// A unit box at (x, y, z) drawn with `material`.
inline SceneDraw draw_at(std::uint32_t material_index, Vec3 centre, bool skinned = false) {
    SceneDraw d;
    d.material = material_index;
    d.world_bounds = {centre - Vec3{0.5f, 0.5f, 0.5f}, centre + Vec3{0.5f, 0.5f, 0.5f}};
    d.skinned = skinned ? 1 : 0;
    return d;
}

struct DrawFixture {
    std::vector<SceneDraw> scene;
    std::vector<SceneDraw> extra;
    std::vector<SceneMaterial> materials;
    DrawSource source() const { return {scene, extra, materials}; }
};

}  // namespace ilvo::test

#include "renderer/culling.h"

#include <algorithm>

namespace ilvo {
namespace {

float squared_distance_to_box(Vec3 p, const Aabb& box) {
    const Vec3 nearest{std::clamp(p.x, box.min.x, box.max.x), std::clamp(p.y, box.min.y, box.max.y),
                       std::clamp(p.z, box.min.z, box.max.z)};
    const Vec3 d = nearest - p;
    return dot(d, d);
}

}  // namespace

void cull_draws(const DrawSource& source, const CullView& view, DrawLists& lists) {
    lists.main.clear();
    lists.depth.clear();
    for (std::vector<std::uint32_t>& cascade : lists.cascades) cascade.clear();

    const std::uint32_t count = source.count();
    for (std::uint32_t index = 0; index < count; ++index) {
        const SceneDraw& draw = source.draw(index);
        const SceneMaterial* material = source.material_of(draw);
        if (material == nullptr) continue;
        if (squared_distance_to_box(view.camera_position, draw.world_bounds) > DRAW_DISTANCE * DRAW_DISTANCE) continue;
        const bool blended = material->alpha_mode == AlphaMode::blend;
        if (aabb_in_frustum(view.view, draw.world_bounds)) {
            lists.main.push_back(index);
            if (!blended) lists.depth.push_back(index);
        }
        if (draw.no_shadow != 0 || blended) continue;
        for (std::uint32_t c = 0; c < CASCADE_COUNT; ++c) {
            if (aabb_in_frustum(view.cascades[c], draw.world_bounds)) lists.cascades[c].push_back(index);
        }
    }
}

}  // namespace ilvo

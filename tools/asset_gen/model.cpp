/*
 * Builds models with one empty primitive per material, measures their bounds and moves them into
 * place. settle_on_origin takes its shift from model_bounds, which unites every primitive's box,
 * so it belongs after all geometry is added.
 */
#include "asset_gen/model.h"

#include <cmath>

namespace ilvo::assets {

Model make_model(std::vector<ModelMaterial> materials) {
    Model model{{}, std::move(materials), {}};
    for (std::size_t i = 0; i < model.materials.size(); ++i) {
        model.primitives.push_back(Primitive{static_cast<std::uint32_t>(i), {}, {}, {}, {}});
    }
    return model;
}

Aabb primitive_bounds(const Primitive& prim) {
    Aabb b = EMPTY_AABB;
    for (const Vec3 p : prim.positions) grow(b, p);
    return b;
}

Aabb model_bounds(const Model& model) {
    Aabb b = EMPTY_AABB;
    for (const auto& prim : model.primitives) unite(b, primitive_bounds(prim));
    return b;
}

void settle_on_origin(Model& model) {
    const Aabb b = model_bounds(model);
    // Example: bounds x -1..3 and y 0.5..2 give a shift of x = -1 and y = -0.5, which puts x at
    // -2..2 and the lowest point at 0.
    const Vec3 shift{-(b.min.x + b.max.x) * 0.5f, -b.min.y, -(b.min.z + b.max.z) * 0.5f};
    auto snap = [](float v) { return std::round(v / POSITION_GRID) * POSITION_GRID; };
    for (auto& prim : model.primitives) {
        for (Vec3& p : prim.positions) {
            p += shift;
            p = {snap(p.x), snap(p.y), snap(p.z)};
        }
    }
}

}  // namespace ilvo::assets

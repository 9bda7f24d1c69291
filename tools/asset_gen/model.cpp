#include "asset_gen/model.h"

#include <algorithm>

namespace ilvo::assets {

Model make_model(std::vector<ModelMaterial> materials) {
    Model model{{}, std::move(materials), {}};
    for (std::size_t i = 0; i < model.materials.size(); ++i) {
        model.primitives.push_back(Primitive{static_cast<std::uint32_t>(i), {}, {}, {}, {}});
    }
    return model;
}

Bounds model_bounds(const Model& model) {
    Bounds b;
    for (const auto& prim : model.primitives) {
        for (const Vec3 p : prim.positions) {
            b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
            b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
        }
    }
    return b;
}

void settle_on_origin(Model& model) {
    const Bounds b = model_bounds(model);
    const Vec3 shift{-(b.min.x + b.max.x) * 0.5f, -b.min.y, -(b.min.z + b.max.z) * 0.5f};
    for (auto& prim : model.primitives) {
        for (Vec3& p : prim.positions) p += shift;
    }
}

}  // namespace ilvo::assets

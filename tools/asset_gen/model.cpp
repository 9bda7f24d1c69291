#include "asset_gen/model.h"

#include <algorithm>
#include <cmath>

namespace ilvo::assets {

Model make_model(std::vector<ModelMaterial> materials) {
    Model model{{}, std::move(materials), {}};
    for (std::size_t i = 0; i < model.materials.size(); ++i) {
        model.primitives.push_back(Primitive{static_cast<std::uint32_t>(i), {}, {}, {}, {}});
    }
    return model;
}

void include(Bounds& bounds, Vec3 p) {
    bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y), std::min(bounds.min.z, p.z)};
    bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y), std::max(bounds.max.z, p.z)};
}

Bounds primitive_bounds(const Primitive& prim) {
    Bounds b;
    for (const Vec3 p : prim.positions) include(b, p);
    return b;
}

Bounds model_bounds(const Model& model) {
    Bounds b;
    for (const auto& prim : model.primitives) {
        for (const Vec3 p : prim.positions) include(b, p);
    }
    return b;
}

void settle_on_origin(Model& model) {
    const Bounds b = model_bounds(model);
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

#pragma once
// A prop model as the generator builds it: named materials, each with a
// procedural surface for its images, and triangle primitives in metres,
// +Y up.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "asset_gen/mesh.h"
#include "asset_gen/surface.h"

namespace ilvo::assets {

// Edge of every prop model texture, in texels.
constexpr int PROP_TEXTURE_SIZE = 256;

struct ModelMaterial {
    std::string name;  // stem of its image files: "{name}_diff.jpg" and so on
    std::function<Surface(int size)> surface;
    std::array<float, 4> base_color{1.0f, 1.0f, 1.0f, 1.0f};
};

// One primitive per material, in the order of the materials.
struct Model {
    std::string name;
    std::vector<ModelMaterial> materials;
    std::vector<Primitive> primitives;

    Primitive& part(std::size_t material) { return primitives[material]; }
};

// A model without a name yet: the recipe table names it.
Model make_model(std::vector<ModelMaterial> materials);

Aabb primitive_bounds(const Primitive& prim);
Aabb model_bounds(const Model& model);

// Moves the model so that its bounds are centred on the origin in X and Z
// and its lowest point is at y = 0, then rounds every position to a grid of
// 1/4096 m. The server takes collider boxes from these positions: the grid
// keeps them the same bits wherever the generator was built, even where sine
// and cosine differ in their last bit between C libraries.
void settle_on_origin(Model& model);

constexpr float POSITION_GRID = 1.0f / 4096.0f;

}  // namespace ilvo::assets

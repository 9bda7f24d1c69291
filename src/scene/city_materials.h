#pragma once
// The thirteen materials of the generated city, loaded in a fixed order.

#include "scene/scene.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace ilvo {

// The outer face of a building's walls: its material and metres per texture repeat.
struct WallMaterial {
    std::uint32_t material = 0;
    float repeat = 1.0f;
};

struct CityMaterials {
    std::uint32_t asphalt = 0;
    std::uint32_t concrete_floor = 0;
    std::array<WallMaterial, 4> walls{};
    std::uint32_t broken_brick = 0;
    std::uint32_t concrete_debris = 0;
    std::uint32_t rubble = 0;
    std::uint32_t dry_ground = 0;
    std::uint32_t dry_ground_rocks = 0;
    std::uint32_t brown_mud = 0;
    std::uint32_t rock_boulder = 0;
};

CityMaterials load_city_materials(Scene& scene, std::string_view assets_dir);

}  // namespace ilvo

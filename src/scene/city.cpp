#include "scene/city.h"

#include "scene/buildings.h"
#include "scene/city_materials.h"
#include "scene/floors.h"
#include "scene/mesh_builder.h"
#include "scene/outskirts.h"
#include "scene/rubble.h"
#include "scene/walls.h"
#include "scene/zone.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace ilvo {
namespace {

constexpr Vec3 UP{0.0f, 1.0f, 0.0f};
constexpr int GROUND_TILES = 31;  // per axis, 50 m each, over -775..775
constexpr int PLOTS_PER_BATCH = 12;
constexpr float SLAB_HEIGHT = 0.012f;

// The lists are reserved once for the whole scene, with a little room: with
// its props and furniture the city holds some 4.88 M vertices and 8.27 M
// indices. Lists that never move are written once, not copied into fresh
// memory at every doubling, and reserved pages never written cost nothing.
// A larger scene still fits: the lists grow as before.
constexpr std::size_t SCENE_VERTEX_RESERVE = 5'200'000;
constexpr std::size_t SCENE_INDEX_RESERVE = 8'800'000;

// A horizontal quad at height y with texture coordinates (x / s, z / s).
void add_flat_quad(MeshBuilder& builder, float x0, float z0, float x1, float z1, float y, float s) {
    const auto uv = [s](float x, float z) { return Vec2{x / s, z / s}; };
    mesh_add_quad(builder, {x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}, uv(x0, z0), uv(x1, z0), uv(x1, z1),
                  uv(x0, z1), UP);
}

void build_ground(Scene& scene, const CityMaterials& materials) {
    MeshBuilder asphalt;
    MeshBuilder dry;
    MeshBuilder rocks;
    for (int i = 0; i < GROUND_TILES; ++i) {
        for (int j = 0; j < GROUND_TILES; ++j) {
            const float x0 = static_cast<float>(j) * 50.0f - 775.0f;
            const float z0 = static_cast<float>(i) * 50.0f - 775.0f;
            // Each tile takes the ground of the zone at its centre.
            const ZoneKind zone = zone_at(x0 + 25.0f, z0 + 25.0f).kind;
            if (zone == ZoneKind::danger) {
                add_flat_quad(rocks, x0, z0, x0 + 50.0f, z0 + 50.0f, 0.0f, 4.0f);
            } else if (zone == ZoneKind::common_land) {
                add_flat_quad(dry, x0, z0, x0 + 50.0f, z0 + 50.0f, 0.0f, 4.0f);
            } else {
                add_flat_quad(asphalt, x0, z0, x0 + 50.0f, z0 + 50.0f, 0.0f, 5.0f);
            }
        }
        push_mesh_draw(scene, asphalt, materials.asphalt);
        push_mesh_draw(scene, dry, materials.dry_ground);
        push_mesh_draw(scene, rocks, materials.dry_ground_rocks);
    }
}

// A 0.3 m wide, 0.12 m high kerb along the inside of the plot's edge.
void add_kerbs(MeshBuilder& kerbs, float x0, float z0) {
    const Mat3 identity;
    const auto add = [&](Vec3 centre, Vec3 half) { mesh_add_box(kerbs, centre, half, identity, 1.5f, 0.0f, 0.0f); };
    add({x0 + 20.0f, 0.05f, z0 + 0.15f}, {20.0f, 0.06f, 0.15f});
    add({x0 + 20.0f, 0.05f, (z0 + 40.0f) - 0.15f}, {20.0f, 0.06f, 0.15f});
    add({x0 + 0.15f, 0.05f, z0 + 20.0f}, {0.15f, 0.06f, 19.7f});
    add({(x0 + 40.0f) - 0.15f, 0.05f, z0 + 20.0f}, {0.15f, 0.06f, 19.7f});
}

void build_plots(Scene& scene, const CityMaterials& materials) {
    MeshBuilder slabs;
    MeshBuilder kerbs;
    int in_batch = 0;
    for (int r = 0; r < 15; ++r) {
        for (int c = 0; c < 15; ++c) {
            if (r >= 6 && r <= 8 && c >= 6 && c <= 8) continue;  // the central square
            const float x0 = 50.0f * static_cast<float>(c) - 370.0f;
            const float z0 = 50.0f * static_cast<float>(r) - 370.0f;
            add_flat_quad(slabs, x0, z0, x0 + 40.0f, z0 + 40.0f, SLAB_HEIGHT, 3.0f);
            add_kerbs(kerbs, x0, z0);
            if (++in_batch < PLOTS_PER_BATCH) continue;
            in_batch = 0;
            push_mesh_draw(scene, slabs, materials.concrete_floor);
            push_mesh_draw(scene, kerbs, materials.concrete_debris);
        }
    }
}

void build_central_square(Scene& scene, const CityMaterials& materials) {
    MeshBuilder slab;
    add_flat_quad(slab, -70.0f, -70.0f, 70.0f, 70.0f, SLAB_HEIGHT, 3.0f);
    push_mesh_draw(scene, slab, materials.concrete_floor);
}

void build_buildings(Scene& scene, const std::vector<Building>& buildings, const CityMaterials& materials,
                     std::vector<Mound>& mounds) {
    BuildingBuilders builders;
    for (const Building& building : buildings) {
        Lcg stream = building_stream(building);
        const float max_top = build_walls(scene, building, materials, stream, builders, mounds);
        build_floors(building, max_top, stream, builders, mounds);
        push_mesh_draw(scene, builders.outer,
                       materials.walls[static_cast<std::size_t>(wall_material_number(building))].material);
        push_mesh_draw(scene, builders.inner, materials.broken_brick);
        push_mesh_draw(scene, builders.floor, materials.concrete_floor);
        push_mesh_draw(scene, builders.under, materials.concrete_debris);
        push_mesh_draw(scene, builders.ground, materials.rubble);
    }
}

}  // namespace

void build_world(Scene& scene, std::string_view assets_dir) {
    scene.vertices.reserve(SCENE_VERTEX_RESERVE);
    scene.indices.reserve(SCENE_INDEX_RESERVE);
    const CityMaterials materials = load_city_materials(scene, assets_dir);
    build_ground(scene, materials);
    build_plots(scene, materials);
    build_central_square(scene, materials);

    const BuildingPlacement placement = place_buildings();
    scene.footprints.clear();
    for (const Building& building : placement.buildings) scene.footprints.push_back(footprint_of(building));

    std::vector<Mound> mounds;
    build_buildings(scene, placement.buildings, materials, mounds);
    std::vector<NodeSpot> deposits = build_outskirts(scene, mounds, materials);
    build_mound_meshes(scene, mounds, materials);

    add_rubble_spots(scene.node_spots, mounds);
    scene.node_spots.insert(scene.node_spots.end(), deposits.begin(), deposits.end());
    scene.mounds = std::move(mounds);
}

}  // namespace ilvo

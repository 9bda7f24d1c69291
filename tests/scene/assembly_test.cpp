/*
 * Tests whole-scene assembly: building the city with the generated assets and with an assets
 * directory that does not exist, placing dead trees, street lamps and street props, and stripping
 * a scene down to what the game rules use. Both full builds are function-local statics shared by
 * every test, so each one runs at most once per test binary. Console output is captured during a
 * build so its summary line and per-model load errors can be compared. Golden digests pin the
 * generated data, so any change to the order of generation or to the random draws shows up.
 */
#include "scene/assembly.h"

#include "box_checks.h"
#include "city_fixture.h"
#include "common/console.h"
#include "scene/materials.h"
#include "scene/prop_models.h"
#include "scene/random.h"
#include "scene/street_props.h"
#include "scene/zone.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace ilvo {
namespace {

using test::box;
using test::digest;
using test::expect_box;
using ::testing::StartsWith;

// One build's scene together with the lines it printed, split by stream.
struct Assembled {
    Scene scene;
    std::vector<std::string> out;
    std::vector<std::string> err;
};

// The capture lives across build_scene, and its texts are read before it goes out of scope.
Assembled assemble(std::string_view assets_dir) {
    const ConsoleCapture capture;
    Scene scene = build_scene(assets_dir);
    return Assembled{std::move(scene), capture.texts(Stream::out), capture.texts(Stream::err)};
}

// With the assets the build generated; kept whole for the render data.
const Assembled& with_assets() {
    // Static, so the build runs once, on first use, and later calls return the same object.
    static const Assembled assembled = assemble(ILVO_BUILT_ASSETS);
    return assembled;
}

// A directory that does not exist, so every model load fails.
constexpr const char* NO_ASSETS = "/nonexistent/assets";

// Without any asset file; stripped right away, as only the game data is compared.
const Assembled& without_assets() {
    // An immediately invoked lambda lets the static be built and stripped within a single
    // initialisation.
    static const Assembled assembled = [] {
        Assembled a = assemble(NO_ASSETS);
        strip_render_data(a.scene);
        return a;
    }();
    return assembled;
}

// Sizes of the city's own prefix: its colliders, spots and draws come first, and lamps, props and
// trees are appended after them.
constexpr std::size_t CITY_COLLIDERS = 1312;
constexpr std::size_t CITY_SPOTS = 1170;
// The city's materials come first; piece materials start at this index, and the ghost material
// sits 4 past it.
constexpr std::size_t CITY_MATERIALS = 13;
constexpr std::size_t CITY_DRAWS = 3915;

// Hashes only the first count colliders, so the city's prefix can be compared between builds that
// append different numbers after it.
std::uint64_t digest_colliders(const std::vector<Aabb>& colliders, std::size_t count) {
    return fnv1a(std::span<const Aabb>(colliders.data(), count));
}

TEST(BuildScene, WithTheGeneratedAssetsEveryModelLoads) {
    const Assembled& a = with_assets();
    EXPECT_TRUE(a.err.empty()) << ::testing::PrintToString(a.err);
    EXPECT_THAT(a.out, ::testing::ElementsAre(
                           "Scene: 4882997 vertices, 2756578 triangles, 4408 draws, 44 materials, 124 textures"));
    EXPECT_EQ(a.scene.models.size(), PROP_MODEL_NAMES.size());
    for (const std::string_view name : PROP_MODEL_NAMES) {
        const auto found = a.scene.models.find(name);
        ASSERT_NE(found, a.scene.models.end()) << name;
        EXPECT_FALSE(found->second.parts.empty()) << name;
        EXPECT_EQ(found->second.bounds.min.y, 0.0f) << name << " stands on its origin";
    }
    // Of the 1521 colliders, 1312 belong to the city, leaving 209 for lamps, props and trees.
    EXPECT_EQ(a.scene.colliders.size(), 1521u) << "the city's, then the lamps', props' and trees'";
    // 70 dead-tree spots follow the city's spots.
    EXPECT_EQ(a.scene.node_spots.size(), CITY_SPOTS + 70);
}

TEST(BuildScene, WithoutAssetsEachModelIsReportedAndTheWorldStaysTheSame) {
    const Assembled& a = without_assets();
    // One error per prop model, in PROP_MODEL_NAMES order, each naming the .gltf path it tried.
    ASSERT_EQ(a.err.size(), PROP_MODEL_NAMES.size());
    for (std::size_t m = 0; m < PROP_MODEL_NAMES.size(); ++m) {
        const std::string_view name = PROP_MODEL_NAMES[m];
        EXPECT_THAT(a.err[m], StartsWith(fmt::format("Failed to load {}/models/{}/{}.gltf: ", NO_ASSETS, name, name)));
    }
    EXPECT_THAT(a.out, ::testing::ElementsAre(
                           "Scene: 4871674 vertices, 2740492 triangles, 3915 draws, 18 materials, 45 textures"));
    EXPECT_TRUE(a.scene.models.empty());

    // Missing props take their draws all the same: the trees, the spots and
    // the mounds do not move, and only the props' colliders are missing.
    const Scene& full = with_assets().scene;
    EXPECT_EQ(digest(a.scene.node_spots), digest(full.node_spots));
    EXPECT_EQ(digest(a.scene.mounds), digest(full.mounds));
    // With no models, no prop collider is added, leaving exactly the city's.
    ASSERT_EQ(a.scene.colliders.size(), CITY_COLLIDERS);
    EXPECT_EQ(digest_colliders(a.scene.colliders, CITY_COLLIDERS), digest_colliders(full.colliders, CITY_COLLIDERS));
}

TEST(BuildScene, GoldenDigests) {
    // Computed once from the finished assembly over the generated assets. The
    // city's part keeps the digests of city generation; the trees, the props'
    // colliders and draws and the models' vertices follow it.
    const Scene& scene = with_assets().scene;
    EXPECT_EQ(digest(std::vector<NodeSpot>(scene.node_spots.begin(), scene.node_spots.begin() + CITY_SPOTS)),
              0xDBB5A2E32D1E1B3Eull);
    EXPECT_EQ(digest(scene.mounds), 0x62E917445AAF28C1ull);
    EXPECT_EQ(digest_colliders(scene.colliders, CITY_COLLIDERS), 0x21F401418A80D684ull);
    EXPECT_EQ(digest(scene.node_spots), 0x6498B16FBC95C700ull);
    EXPECT_EQ(digest_colliders(scene.colliders, scene.colliders.size()), 0x9A2CAA7FE8C3C5E2ull);
    // Draws from CITY_DRAWS onward are the ones added after the city.
    EXPECT_EQ(digest(std::vector<SceneDraw>(scene.draws.begin() + CITY_DRAWS, scene.draws.end())),
              0x807F2B314AA3212Dull);
    // Every vertex from covered_car's first part to the end of the vertex array is hashed.
    const std::size_t first_model_vertex = scene.models.at("covered_car").parts.front().base_vertex;
    EXPECT_EQ(fnv1a(std::span<const SceneVertex>(scene.vertices).subspan(first_model_vertex)), 0x758A47036D98E28Dull);
}

TEST(BuildScene, StartPose) {
    const StartPose& pose = with_assets().scene.start_pose;
    EXPECT_EQ(pose.x, 0.0f);
    EXPECT_EQ(pose.y, 1.7f);
    EXPECT_EQ(pose.z, 30.0f);
    EXPECT_EQ(pose.yaw, 0.0f);
}

// 7 kinds times 4 piece materials make 28 meshes, whose indices are laid out material by material
// and kind by kind, starting at the stone floor's first index.
TEST(BuildScene, PieceMeshesOfEveryKindInEveryMaterial) {
    const Scene& scene = with_assets().scene;
    struct Case {
        PieceKind kind;
        std::uint32_t boxes;
        Aabb bounds;  // of every material but stone, whose floor reaches 0.3 m down
    };
    const Case cases[] = {
        {PieceKind::floor, 1, box(-1, 0, -1, 1, 0.2f, 1)},
        {PieceKind::wall, 1, box(-1.125f, 0, -0.125f, 1.125f, 3, 0.125f)},
        {PieceKind::wall_door, 3, box(-1.125f, 0, -0.125f, 1.125f, 3, 0.125f)},
        {PieceKind::wall_window, 4, box(-1.125f, 0, -0.125f, 1.125f, 3, 0.125f)},
        {PieceKind::stairs, 8, box(-0.9f, 0, -1, 0.9f, 3.2f, 1)},
        {PieceKind::chest, 2, box(-0.53f, 0.2f, -0.33f, 0.53f, 0.92f, 0.33f)},
        {PieceKind::kiln, 8, box(-0.8f, 0.2f, -0.8f, 0.8f, 2.8f, 0.8f)},
    };
    const char* folders[] = {"rock_boulder_dry", "broken_brick_wall", "weathered_planks", "red_brick_plaster_patch_02"};
    ASSERT_EQ(scene.piece_meshes.size(), 28u);
    std::uint32_t next_index = scene.piece_meshes.at({PieceKind::floor, PieceMaterial::stone}).front().first_index;
    for (int m = 0; m < PIECE_MATERIAL_COUNT; ++m) {
        // Piece materials follow the city's in PieceMaterial order, so piece material m is
        // material CITY_MATERIALS + m.
        const std::uint32_t material = static_cast<std::uint32_t>(CITY_MATERIALS) + static_cast<std::uint32_t>(m);
        EXPECT_EQ(scene.textures[scene.materials[material].albedo_texture].path,
                  fmt::format("{}/textures/{}/diff.jpg", ILVO_BUILT_ASSETS, folders[m]));
        for (const Case& c : cases) {
            const std::string name = fmt::format("kind {} material {}", static_cast<int>(c.kind), m);
            const std::vector<PieceMesh>& meshes = scene.piece_meshes.at({c.kind, static_cast<PieceMaterial>(m)});
            ASSERT_EQ(meshes.size(), 1u) << name;
            const PieceMesh& mesh = meshes[0];
            EXPECT_EQ(mesh.material, material) << name;
            EXPECT_EQ(mesh.first_index, next_index) << name << ": material by material, kind by kind";
            // Each box adds 36 indices, six faces of two triangles each; a wall with a window, at
            // 4 boxes, has 144.
            EXPECT_EQ(mesh.index_count, c.boxes * 36) << name;
            next_index += mesh.index_count;
            Aabb expected = c.bounds;
            if (c.kind == PieceKind::floor && m == 0) expected.min.y = -0.3f;
            expect_box(mesh.bounds, expected, name);
        }
    }
    // The rock folder is loaded again for the stone pieces, sharing the city's textures.
    const SceneMaterial& stone = scene.materials[CITY_MATERIALS];
    EXPECT_EQ(stone.albedo_texture,
              scene.texture_cache.at(fmt::format("{}/textures/rock_boulder_dry/diff.jpg#srgb", ILVO_BUILT_ASSETS)));
    EXPECT_LT(stone.albedo_texture, 39u);

    // Only the door's and window's side boxes reach past the slot; the lintel does not.
    const PieceMesh& door = scene.piece_meshes.at({PieceKind::wall_door, PieceMaterial::wood}).front();
    // Vertices 48 to 71 are the door mesh's third box at 24 vertices per box, and their bounds
    // must stay inside the slot's depth.
    Aabb lintel = EMPTY_AABB;
    for (std::uint32_t v = 48; v < 72; ++v) grow(lintel, scene.vertices[door.base_vertex + v].position);
    expect_box(lintel, box(-0.5f, 2.2f, -0.125f, 0.5f, 3, 0.125f), "lintel");

    // Texture repeats of 1.6 m around each box's centre: the wooden chest's
    // body spans 0.6 m on its first face, centred on u = 0, v = 0.5 / 1.6.
    const PieceMesh& chest = scene.piece_meshes.at({PieceKind::chest, PieceMaterial::wood}).front();
    const SceneVertex& corner = scene.vertices[chest.base_vertex];
    // The corner is 0.3 m left of the box centre at u = 0, divided by the 1.6 m repeat.
    EXPECT_FLOAT_EQ(corner.uv.x, -0.3f / 1.6f);
    EXPECT_FLOAT_EQ(corner.uv.y, 0.5f / 1.6f - 0.3f / 1.6f);
}

// The ghost material is white, takes its textures from solid-colour cache entries and blends with
// a 0.5 alpha threshold.
TEST(BuildScene, GhostMaterial) {
    const Scene& scene = with_assets().scene;
    EXPECT_EQ(scene.ghost_material, CITY_MATERIALS + 4);
    const SceneMaterial& ghost = scene.materials.at(scene.ghost_material);
    EXPECT_EQ(ghost.base_color, (Rgba{1, 1, 1, 1}));
    EXPECT_EQ(ghost.albedo_texture, scene.texture_cache.at("solid:255,255,255,255#1"));
    EXPECT_EQ(ghost.normal_texture, scene.texture_cache.at("solid:128,128,255,255#0"));
    EXPECT_EQ(ghost.arm_texture, scene.texture_cache.at("solid:255,160,0,255#0"));
    EXPECT_EQ(ghost.metallic, 0.0f);
    EXPECT_EQ(ghost.roughness, 1.0f);
    EXPECT_EQ(ghost.alpha_threshold, 0.5f);
    EXPECT_EQ(ghost.normal_scale, 1.0f);
    EXPECT_EQ(ghost.occlusion_strength, 1.0f);
    EXPECT_EQ(ghost.alpha_mode, AlphaMode::blend);
    EXPECT_EQ(ghost.double_sided, 0);
    EXPECT_EQ(ghost.occlusion_in_arm, 1);
}

// Distance on the ground plane; height plays no part.
float distance(float x, float z, float to_x, float to_z) { return std::hypot(x - to_x, z - to_z); }

// Each tree must stand outside 380.2 on x or z, more than 5.2 m from every footprint, beyond every
// earlier spot's radius plus 5.2, and at least a mound's radius plus 4 from each mound.
TEST(BuildScene, DeadTreesKeepClearOfTheCityAndOfEachOther) {
    const Scene& scene = without_assets().scene;
    ASSERT_EQ(scene.node_spots.size(), CITY_SPOTS + 70);
    for (std::size_t t = CITY_SPOTS; t < scene.node_spots.size(); ++t) {
        const NodeSpot& tree = scene.node_spots[t];
        ASSERT_EQ(tree.kind, NodeKind::tree) << t;
        EXPECT_EQ(tree.radius, 2.2f);
        EXPECT_EQ(tree.size, 0.7f);
        // The danger flag mirrors the zone at the tree's position.
        EXPECT_EQ(tree.danger, zone_at(tree.x, tree.z).kind == ZoneKind::danger ? 1 : 0) << t;
        EXPECT_TRUE(std::fabs(tree.x) >= 380.2f || std::fabs(tree.z) >= 380.2f) << t;
        for (const Footprint& f : scene.footprints) {
            EXPECT_FALSE(tree.x > f.min_x - 5.2f && tree.x < f.max_x + 5.2f && tree.z > f.min_z - 5.2f &&
                         tree.z < f.max_z + 5.2f)
                << t;
        }
        for (std::size_t s = 0; s < t; ++s) {
            const NodeSpot& other = scene.node_spots[s];
            // Earlier spots include the city's and every tree placed before this one, so trees
            // also keep clear of each other.
            ASSERT_GT(distance(tree.x, tree.z, other.x, other.z), other.radius + 5.2f) << t << " near spot " << s;
        }
        for (const Mound& m : scene.mounds) ASSERT_GE(distance(tree.x, tree.z, m.x, m.z), m.radius + 4.0f) << t;
    }
    // Drawn last, two parts each, where their spots are.
    const Scene& full = with_assets().scene;
    const std::size_t parts = full.models.at("dead_tree_trunk_02").parts.size();
    for (std::size_t t = 0; t < 70; ++t) {
        // Tree draws are the last 70 * parts draws. Index t * parts picks tree t's first part,
        // whose translation in elements 12 and 14 must equal its spot.
        const SceneDraw& draw = full.draws[full.draws.size() - 70 * parts + t * parts];
        EXPECT_EQ(draw.transform[12], scene.node_spots[CITY_SPOTS + t].x);
        EXPECT_EQ(draw.transform[14], scene.node_spots[CITY_SPOTS + t].z);
    }
}

TEST(DeadTrees, AttemptsEndAfterFiveThousand) {
    // One footprint over the whole world: every attempt fails and takes two draws.
    Scene scene;
    scene.footprints.push_back(Footprint{-1000, -1000, 1000, 1000});
    Lcg stream = Lcg::from_seed(STREET_SEED);
    Lcg expected = stream;
    // 5000 attempts at two draws each is 10000 draws, so the stream must end exactly that far on.
    for (int i = 0; i < 10000; ++i) expected.next_f32();
    EXPECT_TRUE(place_dead_trees(scene, stream).empty());
    EXPECT_EQ(stream.state, expected.state);
    EXPECT_TRUE(scene.draws.empty());
}

// Every prop model as a 1 m cube standing on its origin; a draw's material
// tells which model it is.
Scene furnished_scene() {
    Scene scene;
    for (std::uint32_t m = 0; m < PROP_MODEL_NAMES.size(); ++m) {
        const Aabb cube = box(-0.5f, 0, -0.5f, 0.5f, 1, 0.5f);
        scene.models.emplace(std::string(PROP_MODEL_NAMES[m]), SceneModel{{ModelPart{0, 36, 0, m, cube}}, cube});
    }
    return scene;
}

// The name's index in PROP_MODEL_NAMES, which equals the material furnished_scene gave that model;
// a name missing from the list yields the list's size.
std::uint32_t model_number(std::string_view name) {
    return static_cast<std::uint32_t>(std::find(PROP_MODEL_NAMES.begin(), PROP_MODEL_NAMES.end(), name) -
                                      PROP_MODEL_NAMES.begin());
}

// 64 lamps on an 8 x 8 grid: lamp i * 8 + j stands at x = i * 100 - 375 + 3.6, so i = 0 gives
// -371.4, and z follows j the same way.
TEST(StreetFurniture, LampsStandByTheCrossings) {
    Scene scene = furnished_scene();
    Lcg stream = Lcg::from_seed(STREET_SEED);
    place_street_lamps(scene, stream);
    ASSERT_EQ(scene.draws.size(), 64u);
    EXPECT_EQ(scene.colliders.size(), 64u);
    int leaning = 0;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            const SceneDraw& lamp = scene.draws[static_cast<std::size_t>(i * 8 + j)];
            EXPECT_EQ(lamp.material, model_number("street_lamp_01"));
            EXPECT_EQ(lamp.transform[12], static_cast<float>(i * 100 - 375) + 3.6f);
            EXPECT_EQ(lamp.transform[14], static_cast<float>(j * 100 - 375) + 3.6f);
            // Element 5 stays at least cos 9°, about 0.9877, and drops below 1 only for a leaning
            // lamp.
            EXPECT_GE(lamp.transform[5], std::cos(9.0f * 0.017453292f) - 1e-6f) << "leaning at most 9 degrees";
            if (lamp.transform[5] < 1.0f) ++leaning;
        }
    }
    // Some lamps lean, but fewer than half of them.
    EXPECT_GT(leaning, 0);
    EXPECT_LT(leaning, 32);
}

TEST(StreetFurniture, PropsStandOnTheStreets) {
    Scene scene = furnished_scene();
    Lcg stream = Lcg::from_seed(STREET_SEED);
    place_street_lamps(scene, stream);
    const std::size_t lamps = scene.draws.size();
    const std::size_t lamp_colliders = scene.colliders.size();
    // Props draw from the stream the lamps left off, and their 160 draws are appended after the
    // lamps' 64.
    place_street_props(scene, stream);
    ASSERT_EQ(scene.draws.size(), lamps + 160);
    // Only these models get a collider, so the final check expects exactly one per blocking prop.
    const std::vector<std::uint32_t> blocking = {model_number("covered_car"),
                                                 model_number("concrete_road_barrier"),
                                                 model_number("concrete_road_barrier_02"),
                                                 model_number("metal_trash_can"),
                                                 model_number("barrel_stove"),
                                                 model_number("utility_box_02"),
                                                 model_number("fire_hydrant")};
    std::size_t blockers = 0;
    std::size_t cars = 0;
    for (std::size_t p = lamps; p < scene.draws.size(); ++p) {
        const SceneDraw& prop = scene.draws[p];
        const Mat4& m = prop.transform;
        EXPECT_EQ(zone_at(m[12], m[14]).kind, ZoneKind::street) << p;
        if (std::find(blocking.begin(), blocking.end(), prop.material) != blocking.end()) ++blockers;
        if (prop.material == model_number("covered_car")) {
            ++cars;
            // A car whose x falls 6 to 44 m into the 50 m period, counted from -375, is on a
            // street along x and must have element 0 equal to 0; any other car keeps element 0 at
            // 1.
            const float across = std::fmod(m[12] + 375.0f, 50.0f);
            const bool along_x = across >= 6.0f && across <= 44.0f;
            EXPECT_NEAR(m[0], along_x ? 0.0f : 1.0f, 1e-6f) << "a car lies along its street";
        }
        const bool tyre = prop.material == model_number("old_tyre");
        EXPECT_NEAR(m[5], tyre ? 0.0f : 1.0f, 1e-6f) << "only the tyre lies flat";
        // Lifted onto the ground: the lying cube by half its depth, the manhole cover sunk 3.5 cm.
        const float lift = tyre ? 0.5f : prop.material == model_number("water_manhole_cover") ? -0.035f : 0.0f;
        EXPECT_NEAR(m[13], lift, 1e-6f) << p;
    }
    EXPECT_GT(cars, 0u);
    EXPECT_EQ(scene.colliders.size(), lamp_colliders + blockers);
}

// The server strips its own scene; a hosted server takes a copy of the
// client's: both keep the same parts.
TEST(StripRenderData, KeepsWhatTheGameRulesUse) {
    Scene scene = furnished_scene();
    scene.vertices.resize(3);
    scene.indices = {0, 1, 2};
    scene.draws.resize(2);
    scene.materials.resize(4);
    const std::uint32_t texture = solid_color_texture(scene, OPAQUE_WHITE, true);
    scene.piece_meshes[{PieceKind::kiln, PieceMaterial::brick}] = {PieceMesh{}};
    scene.ghost_material = 3;
    scene.start_pose = StartPose{0, 1.7f, 30, 0};
    scene.colliders = {box(0, 0, 0, 1, 1, 1), box(2, 0, 2, 3, 1, 3)};
    scene.mounds = {Mound{1, 2, 3, 4, 5, MoundKind::clay}};
    scene.footprints = {Footprint{-1, -1, 1, 1}};
    scene.node_spots = {NodeSpot{1, 2, 3, 4, NodeKind::tree, 1}, NodeSpot{5, 6, 7, 8, NodeKind::debris_heap, 0}};
    // before is kept so both ways of stripping start from the same full scene.
    const Scene before = scene;
    const struct {
        const char* name;
        Scene (*keep)(Scene);
    } cases[] = {
        {"stripped in place",
         [](Scene s) {
             strip_render_data(s);
             return s;
         }},
        {"copied for a hosted server", [](Scene s) { return scene_for_rules(s); }},
    };
    for (const auto& c : cases) {
        const Scene kept = c.keep(before);
        // Vertices, indices, draws and textures are emptied, and models too, while materials, the
        // texture cache, piece meshes and the game data stay.
        EXPECT_TRUE(kept.vertices.empty() && kept.indices.empty() && kept.draws.empty() && kept.textures.empty())
            << c.name;
        EXPECT_TRUE(kept.models.empty()) << c.name;
        EXPECT_EQ(kept.materials.size(), 4u) << c.name;
        // The cache entry keeps its index even though the textures themselves are gone.
        EXPECT_EQ(kept.texture_cache.at("solid:255,255,255,255#1"), texture) << c.name;
        EXPECT_EQ(kept.piece_meshes.size(), 1u) << c.name;
        EXPECT_EQ(kept.ghost_material, 3u) << c.name;
        EXPECT_EQ(kept.start_pose.y, 1.7f) << c.name;
        EXPECT_EQ(digest_colliders(kept.colliders, 2), digest_colliders(before.colliders, 2)) << c.name;
        EXPECT_EQ(digest(kept.mounds), digest(before.mounds)) << c.name;
        EXPECT_EQ(test::digest_bytes(kept.footprints), test::digest_bytes(before.footprints)) << c.name;
        EXPECT_EQ(digest(kept.node_spots), digest(before.node_spots)) << c.name;
    }
}

}  // namespace
}  // namespace ilvo

/*
 * Checks load_prop_model and load_prop_models against glTF documents that each test writes with
 * GltfFixture. load() writes the document and its buffer to a temporary prop folder, runs the
 * loader while capturing the console, and keeps the scene, folder and error lines in Loaded. The
 * tests cover model-space positions and normals under node transforms, winding under mirroring and
 * which primitives become parts. They also cover silent skipping of malformed primitives, node
 * order, scene choice, texture coordinates, materials and their textures, and the report when a
 * document cannot be read.
 */
#include "scene/prop_models.h"

#include "../support/temp_dir.h"
#include "common/console.h"
#include "gltf_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ilvo {
namespace {

using test::GltfFixture;
using test::triangle_fixture;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Holds one load's result. model() finds the "prop" entry or returns null. part_indices and vertex
// read a part's index range and its vertices from the part's base vertex through at(), so a wrong
// offset throws instead of reading past the scene's arrays.
struct Loaded {
    Scene scene;
    std::string folder;
    std::vector<std::string> errors;

    const SceneModel* model() const {
        const auto found = scene.models.find("prop");
        return found == scene.models.end() ? nullptr : &found->second;
    }
    std::vector<std::uint32_t> part_indices(std::size_t part) const {
        const ModelPart& p = model()->parts.at(part);
        return {scene.indices.begin() + p.first_index, scene.indices.begin() + p.first_index + p.index_count};
    }
    const SceneVertex& vertex(std::size_t part, std::size_t i) const {
        return scene.vertices.at(model()->parts.at(part).base_vertex + i);
    }
};

// Writes the document as prop/prop.gltf with its buffer and loads it into
// `scene` (empty unless given).
Loaded load(const GltfFixture& doc, Scene scene = {}) {
    // The loader runs while dir exists; Loaded keeps only the folder path as text, which later
    // tests use to build texture cache keys.
    const test::TempDir dir;
    const std::filesystem::path folder = dir.path() / "prop";
    doc.write(folder, "prop");
    // The given scene is moved in, so a test can load into one that already holds materials.
    Loaded out{std::move(scene), folder.string(), {}};
    const ConsoleCapture capture;
    load_prop_model(out.scene, out.folder, "prop");
    // Only lines on the error stream are kept.
    out.errors = capture.texts(Stream::err);
    return out;
}

void expect_vec3(Vec3 actual, Vec3 expected, const std::string& name) {
    EXPECT_NEAR(actual.x, expected.x, 1e-6f) << name;
    EXPECT_NEAR(actual.y, expected.y, 1e-6f) << name;
    EXPECT_NEAR(actual.z, expected.z, 1e-6f) << name;
}

TEST(PropModel, LoadsATriangleInModelSpace) {
    const Loaded loaded = load(triangle_fixture());
    EXPECT_TRUE(loaded.errors.empty());
    ASSERT_NE(loaded.model(), nullptr);
    ASSERT_EQ(loaded.model()->parts.size(), 1u);
    const ModelPart& part = loaded.model()->parts[0];
    EXPECT_EQ(part.first_index, 0u);
    EXPECT_EQ(part.index_count, 3u);
    EXPECT_EQ(part.base_vertex, 0u);
    EXPECT_EQ(part.material, 0u) << "the default material, the document having none";
    EXPECT_THAT(loaded.part_indices(0), ElementsAre(0u, 1u, 2u));
    expect_vec3(part.bounds.min, {0, 0, 0}, "part min");
    expect_vec3(part.bounds.max, {1, 0, 1}, "part max");
    expect_vec3(loaded.model()->bounds.max, {1, 0, 1}, "model max");
    EXPECT_EQ(loaded.scene.vertices.size(), 3u);
}

struct NormalCase {
    const char* name;
    const char* node;
    bool with_normals;
    Vec3 normal;    // of every vertex in the file
    Vec3 expected;  // in the scene
};

TEST(PropModel, NormalsFollowTheInverseTransposeOfTheNode) {
    // h gives the 45° normal (h, h, 0). Stretching X by 2 scales the normal's X by 1/2 under the
    // inverse transpose: (h/2, h, 0), normalised, is (1, 2, 0)/√5 = (0.447, 0.894).
    const float h = std::sqrt(0.5f);
    const NormalCase cases[] = {
        {"no normals under a turned node stay up",
         R"({"mesh":0,"rotation":[0.70710677,0,0,0.70710677]})",
         false,
         {},
         {0, 1, 0}},
        {"identity", R"({"mesh":0})", true, {0, 1, 0}, {0, 1, 0}},
        {"quarter turn about X", R"({"mesh":0,"rotation":[0.70710677,0,0,0.70710677]})", true, {0, 1, 0}, {0, 0, 1}},
        {"stretched along X", R"({"mesh":0,"scale":[2,1,1]})", true, {h, h, 0}, {0.4472136f, 0.8944272f, 0}},
        {"uniform scale is normalised away", R"({"mesh":0,"scale":[3,3,3]})", true, {1, 0, 0}, {1, 0, 0}},
        {"mirrored in X", R"({"mesh":0,"scale":[-1,1,1]})", true, {1, 0, 0}, {-1, 0, 0}},
    };
    for (const NormalCase& c : cases) {
        GltfFixture doc;
        doc.add_vec3({0, 0, 0, 0, 0, 1, 1, 0, 0});
        const Vec3 n = c.normal;
        // The normal accessor is written in every case but referenced only when with_normals is
        // set. A primitive without normals gets (0, 1, 0), not turned by the node.
        doc.add_vec3({n.x, n.y, n.z, n.x, n.y, n.z, n.x, n.y, n.z});
        doc.meshes.push_back(c.with_normals ? R"({"primitives":[{"attributes":{"POSITION":0,"NORMAL":1}}]})"
                                            : R"({"primitives":[{"attributes":{"POSITION":0}}]})");
        doc.nodes.push_back(c.node);
        const Loaded loaded = load(doc);
        ASSERT_NE(loaded.model(), nullptr) << c.name;
        ASSERT_EQ(loaded.model()->parts.size(), 1u) << c.name;
        for (std::size_t i = 0; i < 3; ++i) expect_vec3(loaded.vertex(0, i).normal, c.expected, c.name);
    }
}

struct WindingCase {
    const char* name;
    const char* node;
    std::vector<std::uint32_t> indices;
    Vec3 third_vertex;
};

TEST(PropModel, AMirroredNodeKeepsItsFacesOutwards) {
    const WindingCase cases[] = {
        {"plain", R"({"mesh":0})", {0, 1, 2}, {1, 0, 0}},
        {"negative scale on X", R"({"mesh":0,"scale":[-1,1,1]})", {0, 2, 1}, {-1, 0, 0}},
        {"negative scale on two axes is a turn", R"({"mesh":0,"scale":[-1,-1,1]})", {0, 1, 2}, {-1, 0, 0}},
        {"mirroring matrix", R"({"mesh":0,"matrix":[1,0,0,0, 0,1,0,0, 0,0,-1,0, 5,0,0,1]})", {0, 2, 1}, {6, 0, 0}},
    };
    for (const WindingCase& c : cases) {
        // The node transform is baked into the positions and vertex order is left alone. One
        // negated axis reverses each triangle's indices, 0, 1, 2 becoming 0, 2, 1, while two
        // negated axes make a turn and keep the order. The mirroring matrix also moves by 5, so
        // the third vertex (1, 0, 0) lands at (6, 0, 0).
        GltfFixture doc = triangle_fixture();
        doc.nodes = {c.node};
        const Loaded loaded = load(doc);
        ASSERT_NE(loaded.model(), nullptr) << c.name;
        EXPECT_EQ(loaded.part_indices(0), c.indices) << c.name;
        expect_vec3(loaded.vertex(0, 2).position, c.third_vertex, c.name);
    }
}

struct PrimitiveCase {
    const char* name;
    const char* primitive;
    std::vector<std::uint16_t> indices;  // accessor 2
    std::vector<std::uint32_t> expected;
    bool drawn;
};

TEST(PropModel, OnlyWholeTrianglesOfTriangleListsAreDrawn) {
    // Only mode 4, given or left out, is drawn. Points, lines and strips give no part and no
    // vertices, yet the model is still stored. Index counts are cut to whole triangles, 7 to 6.
    // Without indices, the four positions give one triangle, 0, 1, 2, with the fourth vertex left
    // over. Without POSITION nothing is drawn.
    const PrimitiveCase cases[] = {
        {"points", R"({"attributes":{"POSITION":0},"indices":2,"mode":0})", {0, 1, 2}, {}, false},
        {"lines", R"({"attributes":{"POSITION":0},"indices":2,"mode":1})", {0, 1, 2}, {}, false},
        {"triangle strip", R"({"attributes":{"POSITION":0},"indices":2,"mode":5})", {0, 1, 2}, {}, false},
        {"explicit triangle list", R"({"attributes":{"POSITION":0},"indices":2,"mode":4})", {0, 1, 2}, {0, 1, 2}, true},
        {"incomplete last triangle is dropped",
         R"({"attributes":{"POSITION":0},"indices":2})",
         {0, 1, 2, 3, 2, 1, 0},
         {0, 1, 2, 3, 2, 1},
         true},
        {"no indices counts the vertices", R"({"attributes":{"POSITION":0}})", {0}, {0, 1, 2}, true},
        {"no positions", R"({"attributes":{"NORMAL":1},"indices":2})", {0, 1, 2}, {}, false},
    };
    for (const PrimitiveCase& c : cases) {
        GltfFixture doc;
        // These are four positions, normals in accessor 1, and the case's indices in accessor 2.
        doc.add_vec3({0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1});
        doc.add_vec3({0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0});
        doc.add_indices(c.indices);
        doc.meshes.push_back(fmt::format(R"({{"primitives":[{}]}})", c.primitive));
        doc.nodes.push_back(R"({"mesh":0})");
        const Loaded loaded = load(doc);
        ASSERT_NE(loaded.model(), nullptr) << c.name << ": a model without parts is still stored";
        ASSERT_EQ(loaded.model()->parts.size(), c.drawn ? 1u : 0u) << c.name;
        if (c.drawn) {
            EXPECT_EQ(loaded.part_indices(0), c.expected) << c.name;
        } else {
            EXPECT_TRUE(loaded.scene.vertices.empty()) << c.name;
        }
    }
}

// spoil edits the fixture's JSON before it is written.
struct MalformedCase {
    const char* name;
    void (*spoil)(GltfFixture&);
};

// Each case breaks the first of two primitives; the second is intact.
TEST(PropModel, MalformedPrimitivesAreSkippedWithoutReadingOutOfBounds) {
    // Each spoil breaks one bound: index 3 with three vertices, or material 1 of a one-entry list.
    // Others put 4 VEC3 floats, 48 bytes, in a 36-byte view, or give an offset of 40 in that view.
    // A view may start at byte 100 or name buffer 3, or an accessor may have no view. The rest use
    // POSITION 9, zero positions, VEC2 positions, 2 normals for 3 positions, or float indices.
    // Where a spoil rewrites the mesh, the second primitive still uses accessor 4.
    const MalformedCase cases[] = {
        {"index past the vertex count", [](GltfFixture& d) { d.accessors[2] = d.accessors[3]; }},
        {"material past the document's list",
         [](GltfFixture& d) {
             d.materials = {"{}"};
             d.meshes[0] =
                 R"({"primitives":[{"attributes":{"POSITION":0},"material":1},{"attributes":{"POSITION":0}}]})";
         }},
        {"accessor count past its buffer view",
         [](GltfFixture& d) { d.accessors[0] = R"({"bufferView":0,"componentType":5126,"count":4,"type":"VEC3"})"; }},
        {"accessor offset past its buffer view",
         [](GltfFixture& d) {
             d.accessors[0] = R"({"bufferView":0,"byteOffset":40,"componentType":5126,"count":3,"type":"VEC3"})";
         }},
        {"buffer view past its buffer",
         [](GltfFixture& d) { d.buffer_views[0] = R"({"buffer":0,"byteOffset":100,"byteLength":36})"; }},
        {"buffer view of a missing buffer",
         [](GltfFixture& d) { d.buffer_views[0] = R"({"buffer":3,"byteOffset":0,"byteLength":36})"; }},
        {"accessor without a buffer view",
         [](GltfFixture& d) { d.accessors[0] = R"({"componentType":5126,"count":3,"type":"VEC3"})"; }},
        {"position accessor missing",
         [](GltfFixture& d) {
             d.meshes[0] = R"({"primitives":[{"attributes":{"POSITION":9}},{"attributes":{"POSITION":0}}]})";
         }},
        {"positions without an element",
         [](GltfFixture& d) {
             d.accessors[0] = R"({"bufferView":0,"componentType":5126,"count":0,"type":"VEC3"})";
             d.meshes[0] = R"({"primitives":[{"attributes":{"POSITION":0}},{"attributes":{"POSITION":4}}]})";
         }},
        {"positions of two components",
         [](GltfFixture& d) { d.accessors[0] = R"({"bufferView":0,"componentType":5126,"count":4,"type":"VEC2"})"; }},
        {"fewer normals than positions",
         [](GltfFixture& d) {
             d.accessors[1] = R"({"bufferView":1,"componentType":5126,"count":2,"type":"VEC3"})";
             d.meshes[0] = R"({"primitives":[{"attributes":{"POSITION":0,"NORMAL":1},"indices":2},)"
                           R"({"attributes":{"POSITION":4}}]})";
         }},
        {"float indices",
         [](GltfFixture& d) { d.accessors[2] = R"({"bufferView":2,"componentType":5126,"count":1,"type":"SCALAR"})"; }},
    };
    for (const MalformedCase& c : cases) {
        GltfFixture doc;
        doc.add_vec3({0, 0, 0, 0, 0, 1, 1, 0, 0});  // 0: positions
        doc.add_vec3({0, 1, 0, 0, 1, 0, 0, 1, 0});  // 1: normals
        doc.add_indices({0, 1, 2});                 // 2: indices
        doc.add_indices({0, 1, 3});                 // 3: one index too far
        doc.add_vec3({0, 0, 0, 0, 0, 2, 2, 0, 0});  // 4: the intact primitive
        doc.meshes.push_back(
            R"({"primitives":[{"attributes":{"POSITION":0},"indices":2},{"attributes":{"POSITION":4}}]})");
        doc.nodes.push_back(R"({"mesh":0})");
        c.spoil(doc);
        const Loaded loaded = load(doc);
        // The broken primitive is dropped silently: there is no error line, and the document still
        // loads.
        EXPECT_TRUE(loaded.errors.empty()) << c.name << ": " << ::testing::PrintToString(loaded.errors);
        ASSERT_NE(loaded.model(), nullptr) << c.name;
        ASSERT_EQ(loaded.model()->parts.size(), 1u) << c.name;
        const ModelPart& kept = loaded.model()->parts[0];
        EXPECT_EQ(kept.first_index, 0u) << c.name << ": the skipped primitive added no index";
        EXPECT_EQ(kept.base_vertex, 0u) << c.name << ": nor any vertex";
        EXPECT_EQ(kept.index_count, 3u) << c.name;
    }
}

TEST(PropModel, NodesAreWalkedDepthFirstInDocumentOrder) {
    GltfFixture doc;
    doc.add_vec3({0, 0, 0, 0, 0, 1, 1, 0, 0});
    doc.meshes.push_back(R"({"primitives":[{"attributes":{"POSITION":0}}]})");
    // Root 0 holds 1 (which holds 3) and 2; root 4 comes second.
    doc.nodes = {
        R"({"translation":[10,0,0],"children":[1,2]})",
        R"({"mesh":0,"translation":[0,5,0],"children":[3]})",
        R"({"mesh":0,"scale":[2,2,2]})",
        R"({"mesh":0,"matrix":[1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,7,1]})",
        R"({"mesh":0,"translation":[-20,0,0]})",
    };
    // There are two roots, 0 then 4; root 0 has no mesh of its own, so it adds no part.
    doc.scenes = R"({"nodes":[0,4]})";
    const Loaded loaded = load(doc);
    // Parts come out as node 1, its child 3, node 2, then node 4, so each child follows its parent
    // before the parent's next sibling.
    ASSERT_EQ(loaded.model()->parts.size(), 4u);
    // Parent transforms apply to children. Node 3's first vertex (0, 0, 0) gets 7 in Z from
    // itself, 5 in Y from node 1 and 10 in X from node 0, giving (10, 5, 7). Node 2 scales (1, 0,
    // 0) by 2 before its parent's 10, giving 12.
    const Vec3 first_vertices[] = {{10, 5, 0}, {10, 5, 7}, {10, 0, 0}, {-20, 0, 0}};
    const Vec3 third_vertices[] = {{11, 5, 0}, {11, 5, 7}, {12, 0, 0}, {-19, 0, 0}};
    for (std::size_t p = 0; p < 4; ++p) {
        expect_vec3(loaded.vertex(p, 0).position, first_vertices[p], fmt::format("part {} first", p));
        expect_vec3(loaded.vertex(p, 2).position, third_vertices[p], fmt::format("part {} third", p));
        // Each part adds three vertices and three indices, the primitive without indices counting
        // its three positions, so part p starts at 3p in both.
        EXPECT_EQ(loaded.model()->parts[p].base_vertex, 3 * p);
        EXPECT_EQ(loaded.model()->parts[p].first_index, 3 * p);
    }
    expect_vec3(loaded.model()->parts[2].bounds.max, {12, 0, 2}, "scaled part");
    expect_vec3(loaded.model()->bounds.min, {-20, 0, 0}, "model min");
    // The model bounds enclose every part: x runs from node 4's -20 to node 2's 12, y up to 5, and
    // z up to node 3's 1 + 7 = 8.
    expect_vec3(loaded.model()->bounds.max, {12, 5, 8}, "model max");
}

TEST(PropModel, TheDefaultSceneElseTheFirst) {
    struct Case {
        const char* name;
        int default_scene;
        float x;
    };
    // With scene 1 given, only node 1 is drawn, moved to x 5; without it, the first scene and node
    // 0 are used.
    const Case cases[] = {{"default scene", 1, 5.0f}, {"no default scene", -1, 0.0f}};
    for (const Case& c : cases) {
        GltfFixture doc = triangle_fixture();
        doc.nodes = {R"({"mesh":0})", R"({"mesh":0,"translation":[5,0,0]})"};
        doc.scenes = R"({"nodes":[0]},{"nodes":[1]})";
        doc.default_scene = c.default_scene;
        const Loaded loaded = load(doc);
        ASSERT_NE(loaded.model(), nullptr) << c.name;
        ASSERT_EQ(loaded.model()->parts.size(), 1u) << c.name;
        EXPECT_EQ(loaded.vertex(0, 0).position.x, c.x) << c.name;
    }
    GltfFixture without = triangle_fixture();
    // An empty scenes string writes an empty list; the model is still stored, with no parts.
    without.scenes = "";
    const Loaded empty = load(without);
    ASSERT_NE(empty.model(), nullptr);
    EXPECT_TRUE(empty.model()->parts.empty()) << "no scene, no parts";
}

TEST(PropModel, ANodeCycleEnds) {
    GltfFixture doc = triangle_fixture();
    // Node 1 lists node 0 and itself as children. The walk still ends, and the two parts show each
    // node was drawn once.
    doc.nodes = {R"({"mesh":0,"children":[1]})", R"({"mesh":0,"children":[0,1]})"};
    const Loaded loaded = load(doc);
    ASSERT_NE(loaded.model(), nullptr);
    EXPECT_EQ(loaded.model()->parts.size(), 2u);
}

TEST(PropModel, TextureCoordinatesOfSmallIntegersAreNormalised) {
    struct Case {
        const char* name;
        int (*add)(GltfFixture&);
        Vec2 first;
        Vec2 second;
    };
    // Floats pass through unchanged, even 2.5. Normalised unsigned bytes are divided by 255 and
    // shorts by 65535, so 51/255 and 13107/65535 both give 0.2. The returned index is the new
    // accessor, 3 after the fixture's three.
    const Case cases[] = {
        {"floats",
         [](GltfFixture& d) {
             return d.add(std::vector<float>{0.25f, 2.5f, 1, 0, 0, 1}, "VEC2", test::GLTF_FLOAT);
         },
         {0.25f, 2.5f},
         {1, 0}},
        {"unsigned bytes",
         [](GltfFixture& d) {
             return d.add(std::vector<std::uint8_t>{255, 0, 51, 255, 0, 0}, "VEC2", test::GLTF_UNSIGNED_BYTE, true);
         },
         {1, 0},
         {0.2f, 1}},
        {"unsigned shorts",
         [](GltfFixture& d) {
             return d.add(std::vector<std::uint16_t>{65535, 0, 13107, 65535, 0, 0}, "VEC2", test::GLTF_UNSIGNED_SHORT,
                          true);
         },
         {1, 0},
         {0.2f, 1}},
    };
    for (const Case& c : cases) {
        GltfFixture doc = triangle_fixture();
        const int uv = c.add(doc);
        // The primitive has no indices, so vertices 0 and 1 are read in file order.
        doc.meshes = {fmt::format(R"({{"primitives":[{{"attributes":{{"POSITION":0,"TEXCOORD_0":{}}}}}]}})", uv)};
        const Loaded loaded = load(doc);
        ASSERT_EQ(loaded.model()->parts.size(), 1u) << c.name;
        EXPECT_FLOAT_EQ(loaded.vertex(0, 0).uv.x, c.first.x) << c.name;
        EXPECT_FLOAT_EQ(loaded.vertex(0, 0).uv.y, c.first.y) << c.name;
        EXPECT_FLOAT_EQ(loaded.vertex(0, 1).uv.x, c.second.x) << c.name;
        EXPECT_FLOAT_EQ(loaded.vertex(0, 1).uv.y, c.second.y) << c.name;
    }
    const Loaded plain = load(triangle_fixture());
    EXPECT_EQ(plain.vertex(0, 1).uv.x, 0.0f) << "no texture coordinates give (0, 0)";
    EXPECT_EQ(plain.vertex(0, 1).uv.y, 0.0f);
}

TEST(PropModel, MaterialsOfTheDocument) {
    GltfFixture doc = triangle_fixture();
    // Image 4 is an embedded data URI; the image files themselves are never created.
    doc.images = {R"({"uri":"diff.png"})", R"({"uri":"arm.png"})", R"({"uri":"nor.png"})", R"({"uri":"ao.png"})",
                  R"({"uri":"data:image/png;base64,AAAA"})"};
    doc.textures = {R"({"source":0})", R"({"source":1})", R"({"source":2})", R"({"source":3})", R"({"source":4})"};
    // Material 0 uses every field, with occlusion and ARM on the same texture. Material 1 is
    // empty. Material 2 blends, with its base colour on the embedded image and its occlusion on an
    // image of its own.
    doc.materials = {
        R"({"pbrMetallicRoughness":{"baseColorFactor":[0.5,0.25,1,0.75],"baseColorTexture":{"index":0},)"
        R"("metallicRoughnessTexture":{"index":1},"metallicFactor":0.2,"roughnessFactor":0.6},)"
        R"("normalTexture":{"index":2,"scale":0.5},"occlusionTexture":{"index":1},)"
        R"("alphaMode":"MASK","alphaCutoff":0.3,"doubleSided":true})",
        R"({})",
        R"({"pbrMetallicRoughness":{"baseColorTexture":{"index":4},"metallicRoughnessTexture":{"index":1}},)"
        R"("occlusionTexture":{"index":3},"alphaMode":"BLEND"})",
    };
    doc.meshes = {R"({"primitives":[{"attributes":{"POSITION":0},"indices":2},)"
                  R"({"attributes":{"POSITION":0},"indices":2,"material":2}]})"};
    Scene before;
    // One material is already in the scene, so the document's three land at 1 to 3 and every
    // material index is offset by one.
    before.materials.push_back(SceneMaterial{});
    const Loaded loaded = load(doc, std::move(before));
    EXPECT_TRUE(loaded.errors.empty()) << "image files are only named, never read for decoding";
    const Scene& scene = loaded.scene;
    ASSERT_EQ(scene.materials.size(), 4u);

    // The fallbacks come first, then each material's maps: albedo, ARM, normal.
    const std::string dir = loaded.folder + "/";
    // Textures appear in creation order: the white sRGB, white linear and flat-normal fallbacks,
    // then diff, arm and nor. ao.png is never added, and arm.png is shared by materials 0 and 2.
    const std::vector<std::string> keys = {"solid:255,255,255,255#1", "solid:255,255,255,255#0",
                                           "solid:128,128,255,255#0", dir + "diff.png#srgb",
                                           dir + "arm.png#unorm",     dir + "nor.png#unorm"};
    ASSERT_EQ(scene.textures.size(), keys.size());
    for (std::size_t t = 0; t < keys.size(); ++t) EXPECT_EQ(scene.texture_cache.at(keys[t]), t) << keys[t];

    const SceneMaterial& full = scene.materials[1];
    EXPECT_EQ(full.base_color, (Rgba{0.5f, 0.25f, 1.0f, 0.75f}));
    EXPECT_EQ(full.albedo_texture, 3u);
    EXPECT_EQ(full.arm_texture, 4u);
    EXPECT_EQ(full.normal_texture, 5u);
    EXPECT_FLOAT_EQ(full.metallic, 0.2f);
    EXPECT_FLOAT_EQ(full.roughness, 0.6f);
    EXPECT_FLOAT_EQ(full.alpha_threshold, 0.3f);
    EXPECT_FLOAT_EQ(full.normal_scale, 0.5f);
    EXPECT_EQ(full.occlusion_strength, 1.0f);
    EXPECT_EQ(full.alpha_mode, AlphaMode::mask);
    EXPECT_EQ(full.double_sided, 1);
    EXPECT_EQ(full.occlusion_in_arm, 1) << "occlusion and ARM share one image";

    const SceneMaterial& bare = scene.materials[2];
    EXPECT_EQ(bare.base_color, (Rgba{1, 1, 1, 1}));
    // An empty material points at the three fallback textures instead of adding any.
    EXPECT_EQ(bare.albedo_texture, 0u);
    EXPECT_EQ(bare.arm_texture, 1u);
    EXPECT_EQ(bare.normal_texture, 2u);
    EXPECT_EQ(bare.metallic, 1.0f);
    EXPECT_EQ(bare.roughness, 1.0f);
    EXPECT_EQ(bare.alpha_threshold, 0.5f);
    EXPECT_EQ(bare.normal_scale, 1.0f);
    EXPECT_EQ(bare.alpha_mode, AlphaMode::opaque);
    EXPECT_EQ(bare.double_sided, 0);
    EXPECT_EQ(bare.occlusion_in_arm, 0);

    const SceneMaterial& blended = scene.materials[3];
    EXPECT_EQ(blended.albedo_texture, 0u) << "an embedded image is not used";
    EXPECT_EQ(blended.arm_texture, 4u);
    EXPECT_EQ(blended.alpha_mode, AlphaMode::blend);
    EXPECT_EQ(blended.occlusion_in_arm, 0) << "occlusion in an image of its own";

    ASSERT_EQ(loaded.model()->parts.size(), 2u);
    EXPECT_EQ(loaded.model()->parts[0].material, 1u) << "no material: the document's first";
    EXPECT_EQ(loaded.model()->parts[1].material, 3u);
}

TEST(PropModel, ADocumentWithoutMaterialsGetsTheDefault) {
    GltfFixture doc = triangle_fixture();
    doc.meshes = {R"({"primitives":[{"attributes":{"POSITION":0}},{"attributes":{"POSITION":0},"indices":2}]})"};
    const Loaded loaded = load(doc);
    // With no materials in the document, one default material is added, here at index 0 because
    // the scene started empty.
    ASSERT_EQ(loaded.scene.materials.size(), 1u);
    const SceneMaterial& m = loaded.scene.materials[0];
    EXPECT_EQ(m.base_color, (Rgba{1, 1, 1, 1}));
    EXPECT_EQ(m.albedo_texture, loaded.scene.texture_cache.at("solid:255,255,255,255#1"));
    EXPECT_EQ(m.normal_texture, loaded.scene.texture_cache.at("solid:128,128,255,255#0"));
    EXPECT_EQ(m.arm_texture, loaded.scene.texture_cache.at("solid:255,255,255,255#0"));
    // Unlike an empty material of the document, the default has metallic 0 and roughness 0.8.
    EXPECT_EQ(m.metallic, 0.0f);
    EXPECT_EQ(m.roughness, 0.8f);
    EXPECT_EQ(m.alpha_threshold, 0.5f);
    EXPECT_EQ(m.alpha_mode, AlphaMode::opaque);
    EXPECT_EQ(m.double_sided, 0);
    EXPECT_EQ(m.occlusion_in_arm, 0);
    for (const ModelPart& part : loaded.model()->parts) EXPECT_EQ(part.material, 0u);
}

std::string read_text(const std::filesystem::path& file) {
    // Reads the whole file as raw bytes, with no line-ending translation.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct FailureCase {
    const char* name;
    void (*spoil)(const std::filesystem::path& folder);
    const char* line_start;  // followed by the document's path
    const char* reason;      // part of the reader's text
};

TEST(PropModel, AModelThatCannotBeReadIsReportedAndLeftOut) {
    // A missing or unparsable document gives a plain "Failed to load" line. A buffer file that is
    // missing or shorter than its declared length, or an inline data URI that does not decode or
    // is too short, gives "Failed to load buffers of".
    const FailureCase cases[] = {
        {"no document", [](const std::filesystem::path& f) { std::filesystem::remove(f / "prop.gltf"); },
         "Failed to load ", "prop.gltf"},
        {"not JSON", [](const std::filesystem::path& f) { std::ofstream(f / "prop.gltf") << "{ not json"; },
         "Failed to load ", ""},
        {"missing buffer file", [](const std::filesystem::path& f) { std::filesystem::remove(f / "prop.bin"); },
         "Failed to load buffers of ", "prop.bin"},
        {"buffer file shorter than declared",
         [](const std::filesystem::path& f) { std::ofstream(f / "prop.bin", std::ios::binary) << "1234"; },
         "Failed to load buffers of ", "prop.bin"},
        {"inline buffer that does not decode",
         [](const std::filesystem::path& f) {
             std::string text = read_text(f / "prop.gltf");
             // Replaces the 8 characters of "prop.bin" with an inline URI; the declared byteLength
             // stays as it was.
             text.replace(text.find("prop.bin"), 8, "data:application/octet-stream;base64,@@@@");
             std::ofstream(f / "prop.gltf") << text;
         },
         "Failed to load buffers of ", "data:application/octet-stream;base64,@@@@"},
        {"inline buffer shorter than declared",
         [](const std::filesystem::path& f) {
             std::string text = read_text(f / "prop.gltf");
             text.replace(text.find("prop.bin"), 8, "data:application/octet-stream;base64,AAAA");
             std::ofstream(f / "prop.gltf") << text;
         },
         "Failed to load buffers of ", "data:application/octet-stream;base64,AAAA"},
    };
    for (const FailureCase& c : cases) {
        // Each case writes a fresh document into a temporary folder of its own.
        const test::TempDir dir;
        const std::filesystem::path folder = dir.path() / "prop";
        triangle_fixture().write(folder, "prop");
        c.spoil(folder);
        Scene scene;
        const ConsoleCapture capture;
        load_prop_model(scene, folder.string(), "prop");
        const std::string document = (folder / "prop.gltf").string();
        // There must be exactly one error line, beginning with the case's prefix and the
        // document's full path.
        EXPECT_THAT(capture.texts(Stream::err), ElementsAre(StartsWith(c.line_start + document + ": "))) << c.name;
        // The reason is looked for only after the path. The path itself ends in prop.gltf, so
        // searching the whole line would pass the first case whatever the reason said.
        EXPECT_THAT(capture.texts(Stream::err).at(0).substr(document.size()), HasSubstr(c.reason)) << c.name;
        EXPECT_TRUE(capture.texts(Stream::out).empty()) << c.name;
        // A failed load leaves the scene as it was: no model, texture, material or vertex.
        EXPECT_TRUE(scene.models.empty()) << c.name;
        EXPECT_TRUE(scene.textures.empty() && scene.materials.empty() && scene.vertices.empty()) << c.name;
    }
}

TEST(PropModel, APrimitiveNamingAMaterialOfADocumentWithoutAnyUsesTheDefault) {
    GltfFixture doc = triangle_fixture();
    // Materials 0 and 5 name entries of a document that has none.
    doc.meshes[0] = R"({"primitives":[{"attributes":{"POSITION":0},"indices":2,"material":0},)"
                    R"({"attributes":{"POSITION":0},"indices":2,"material":5}]})";
    const Loaded loaded = load(doc);
    EXPECT_TRUE(loaded.errors.empty()) << ::testing::PrintToString(loaded.errors);
    ASSERT_EQ(loaded.scene.materials.size(), 1u);
    ASSERT_NE(loaded.model(), nullptr);
    ASSERT_EQ(loaded.model()->parts.size(), 2u);
    // Both parts fall back to the default material without an error line.
    for (const ModelPart& part : loaded.model()->parts) EXPECT_EQ(part.material, 0u);
}

TEST(PropModel, AMissingImageBeforeALaterFaultIsNoBufferFailure) {
    GltfFixture doc = triangle_fixture();
    // The first image names a file that is not there; the second has neither a URI nor a buffer
    // view. The load fails with one plain error line, not a buffer one, and no model is stored.
    doc.images = {R"({"uri":"missing.png"})", R"({"name":"neither file nor view"})"};
    const Loaded loaded = load(doc);
    ASSERT_EQ(loaded.errors.size(), 1u);
    EXPECT_THAT(loaded.errors[0], StartsWith("Failed to load " + loaded.folder + "/prop.gltf: "));
    EXPECT_EQ(loaded.model(), nullptr);
}

TEST(PropModels, EachModelIsFoundOnlyInTheFolderOfItsName) {
    const test::TempDir assets;
    // load_prop_models reads each name in PROP_MODEL_NAMES from models/name/name.gltf under the
    // given folder, and only trashbag's document sits where that rule looks.
    triangle_fixture().write(assets.path() / "models" / "trashbag", "trashbag");
    // A car's document in a folder of another name is not found.
    triangle_fixture().write(assets.path() / "models" / "car", "covered_car");
    Scene scene;
    const ConsoleCapture capture;
    load_prop_models(scene, assets.path().string());
    const std::vector<std::string> errors = capture.texts(Stream::err);
    // There is one error line per name that failed to load, in list order, so trashbag must be in
    // the list.
    ASSERT_EQ(errors.size(), PROP_MODEL_NAMES.size() - 1);
    std::size_t line = 0;
    for (const std::string_view name : PROP_MODEL_NAMES) {
        if (name == "trashbag") continue;
        EXPECT_THAT(errors[line++], StartsWith(fmt::format(
                                        "Failed to load {}/models/{}/{}.gltf: ", assets.path().string(), name, name)));
    }
    ASSERT_EQ(scene.models.size(), 1u);
    EXPECT_EQ(scene.models.begin()->first, "trashbag");
}

}  // namespace
}  // namespace ilvo

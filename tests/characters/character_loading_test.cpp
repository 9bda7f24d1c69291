/*
 * Tests the loading of characters from glTF files: naming rules that sort parts by material name,
 * the triangle budget and index simplification behind each level of detail, and the full load that
 * fills a Scene and a CharacterLibrary. The fixture builds one document, writes it as binary glb
 * under three file names in a temporary directory, and calls load_characters once. It then checks
 * the library's models, parts and packed geometry, and the lines captured from the console. The
 * last tests call load_character_texture directly and check how it keys and reuses texture
 * entries.
 */
#include "characters/character_loading.h"

#include "characters/lod.h"
#include "characters/part_class.h"
#include "common/console.h"
#include "scene/materials.h"

#include "../support/temp_dir.h"
#include "gltf_builder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace ilvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One naming case: a material string, the class and fine_detail flag expected from it, and a test
// name that gtest uses as the parameter suffix, so it must stay a valid identifier.
struct ClassCase {
    const char* name;
    const char* material;
    PartClass part_class;
    std::uint8_t fine_detail;
};

class ClassifyPart : public ::testing::TestWithParam<ClassCase> {};

// Matching ignores case ("SHIRT_01" is a top). Fine-detail words beat clothing words: "Eye_Top" is
// untinted with fine_detail 1, not a top.
TEST_P(ClassifyPart, ReadsTheLowerCasedMaterialName) {
    const PartKind kind = classify_part(GetParam().material);
    EXPECT_EQ(kind.part_class, GetParam().part_class);
    EXPECT_EQ(kind.fine_detail, GetParam().fine_detail);
}

// "Sam.body" is skin but a bare "Body" is not, so only the ".body" suffix marks skin. "Jeans_Top"
// is a bottom, so "top" counts only after a blank, while "jeans" matches anywhere. When both words
// are present, the top word wins.
INSTANTIATE_TEST_SUITE_P(Names, ClassifyPart,
                         ::testing::Values(ClassCase{"BodySuffixIsSkin", "Sam.body", PartClass::skin, 0},
                                           ClassCase{"BodyAloneIsUntinted", "Body", PartClass::untinted, 0},
                                           ClassCase{"TopWordsComeBeforeBottomWords", "Jeans Top", PartClass::top, 0},
                                           ClassCase{"TopNeedsItsBlank", "Jeans_Top", PartClass::bottom, 0},
                                           ClassCase{"UpperCaseShirt", "SHIRT_01", PartClass::top, 0},
                                           ClassCase{"Skirt", "Maya Skirt", PartClass::bottom, 0},
                                           ClassCase{"EyelashesAreFineDetail", "Eyelashes", PartClass::untinted, 1},
                                           ClassCase{"EyeTopIsFineDetailNotATop", "Eye_Top", PartClass::untinted, 1},
                                           ClassCase{"TeethAreFineDetail", "Teeth", PartClass::untinted, 1},
                                           ClassCase{"ShoesAreUntinted", "Shoes", PartClass::untinted, 0}),
                         [](const auto& info) { return info.param.name; });

// Here indices is the source index count, ratio the fraction kept, and target the index count
// lod_target must return.
struct TargetCase {
    const char* name;
    std::size_t indices;
    float ratio;
    std::size_t target;
};

class LodTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(LodTarget, IsWholeTrianglesAndNeverLessThanOne) {
    EXPECT_EQ(lod_target(GetParam().indices, GetParam().ratio), GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(Counts, LodTarget,
                         ::testing::Values(TargetCase{"FiveIndicesTargetOneTriangle", 5, 0.08f, 3},
                                           TargetCase{"ThirtyPercent", 300, 0.30f, 90},
                                           TargetCase{"FlooredToWholeTriangles", 100, 0.30f, 30},
                                           TargetCase{"TwoTrianglesStand", 75, 0.08f, 6},
                                           TargetCase{"OneTriangleBecomesTheMinimum", 40, 0.08f, 3}),
                         [](const auto& info) { return info.param.name; });

// A flat n x n grid of quads in the XZ plane.
struct Grid {
    std::vector<Vec3> positions;
    std::vector<std::uint32_t> indices;
};

// The vertices are laid out row by row along z, (n + 1)² in all. Each quad has corner a and c = a
// + n + 1, the vertex one row further in z, and is split into triangles (a, c, a+1) and (a+1, c,
// c+1). So grid(20) has 441 vertices and 2400 indices.
Grid grid(int n) {
    Grid g;
    for (int z = 0; z <= n; ++z) {
        for (int x = 0; x <= n; ++x) g.positions.push_back({static_cast<float>(x), 0.0f, static_cast<float>(z)});
    }
    for (int z = 0; z < n; ++z) {
        for (int x = 0; x < n; ++x) {
            const auto a = static_cast<std::uint32_t>(z * (n + 1) + x);
            const auto c = a + static_cast<std::uint32_t>(n + 1);
            g.indices.insert(g.indices.end(), {a, c, a + 1, a + 1, c, c + 1});
        }
    }
    return g;
}

// From 2400 indices at ratio 0.30 the target is 720. The result must be whole triangles, no more
// than that, and not empty.
TEST(BuildLodIndices, SimplifiesADenseMeshTowardsItsTarget) {
    const Grid g = grid(20);
    const std::vector<std::uint32_t> lod = build_lod_indices(PositionAdapter{g.positions}, g.indices, 0.30f, 0.01f);
    EXPECT_EQ(lod.size() % 3, 0u);
    EXPECT_LE(lod.size(), lod_target(g.indices.size(), 0.30f));
    EXPECT_GT(lod.size(), 0u);
}

// With no position source the list cannot be simplified, so it comes back unchanged at any ratio.
TEST(BuildLodIndices, WithoutPositionsCopiesTheList) {
    const Grid g = grid(2);
    EXPECT_EQ(build_lod_indices(std::nullopt, g.indices, 0.08f, 0.05f), g.indices);
}

// The two leftover indices are dropped and the single whole triangle is already at the three-index
// minimum, so it is returned as it is. A list shorter than one triangle, by contrast, is returned
// with its leftovers kept.
TEST(BuildLodIndices, PartialTriangleIsNotGivenToTheSimplifier) {
    // Five indices: one whole triangle and two left over.
    const std::vector<Vec3> positions{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    const std::vector<std::uint32_t> indices{0, 2, 1, 1, 2};
    EXPECT_THAT(build_lod_indices(PositionAdapter{positions}, indices, 0.08f, 0.05f), ElementsAre(0, 2, 1));
    // Fewer than three indices: nothing to simplify.
    EXPECT_THAT(build_lod_indices(PositionAdapter{positions}, std::vector<std::uint32_t>{0, 1}, 0.3f, 0.01f),
                ElementsAre(0, 1));
}

// The fixture character: "Root" and "pelvis" joints, an animation on the
// pelvis, and one mesh node per entry of `meshes`, each a list of primitives.
struct PrimitiveSpec {
    // A value of -1 leaves the primitive without a material. The MissingNormals test shows that
    // such a part loads as untinted.
    int material = -1;
    std::vector<float> positions;  // three floats per vertex
    // Four joint indices per vertex, stored as unsigned bytes in JOINTS_0. They must index the
    // skin's joints, 0 and 1 here.
    std::vector<std::uint8_t> joints;
    // Four weights per vertex, in WEIGHTS_0.
    std::vector<float> weights;
    std::vector<std::uint32_t> indices;  // none: no index accessor
    // When true, adds a NORMAL of (0, 0, 2) per vertex. The loader is expected to normalise it to
    // (0, 0, 1).
    bool normals = false;
};

// One mesh node: the node name and the mesh name are kept apart because the accessory test tells
// them apart.
struct MeshSpec {
    std::string node_name;
    std::string mesh_name;
    std::vector<PrimitiveSpec> primitives;
};

// A unit right triangle in the XY plane, bounds (0,0,0) to (1,1,0), with indices 0, 1, 2. Vertices
// 0 and 1 use joint 1 and vertex 2 uses joint 0. The weights are 1 / 1,1 / all zero, so tests that
// care about weights replace them.
PrimitiveSpec triangle(int material) {
    return {material,
            {0, 0, 0, 1, 0, 0, 0, 1, 0},
            {1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0},
            {1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0},
            {0, 1, 2},
            false};
}

// Node 0 is "Root" with child 1, "pelvis", at (0, 1, 0). Skin 0 covers both, with inverse binds
// taken from those translations, and a pelvis translation channel runs from 0 to 1 s. Materials
// are appended in order, so PrimitiveSpec::material indexes them. Each mesh gets its own node
// bound to skin 0, added as another scene root.
test::GltfBuilder fixture_character(const std::vector<std::string>& materials, const std::vector<MeshSpec>& meshes) {
    test::GltfBuilder doc;
    const int root = doc.node("Root", {}, {}, {}, {1});
    doc.node("pelvis", {0, 1, 0});
    std::vector<int> roots{root};
    doc.skin({root, 1}, doc.translation_binds({{0, 0, 0}, {0, 1, 0}}));
    doc.channel(1, "translation", {0, 1}, {0, 1, 0, 0, 1.1f, 0});
    for (const std::string& name : materials) {
        tinygltf::Material material;
        material.name = name;
        doc.model.materials.push_back(material);
    }
    for (const MeshSpec& wanted : meshes) {
        tinygltf::Mesh mesh;
        mesh.name = wanted.mesh_name;
        for (const PrimitiveSpec& p : wanted.primitives) {
            tinygltf::Primitive primitive;
            primitive.mode = TINYGLTF_MODE_TRIANGLES;
            primitive.material = p.material;
            primitive.attributes["POSITION"] = doc.floats(p.positions, TINYGLTF_TYPE_VEC3, 3);
            // The vertex count comes from positions alone. The joint and weight lists must hold
            // four entries per vertex to match it.
            const std::size_t count = p.positions.size() / 3;
            primitive.attributes["JOINTS_0"] =
                doc.accessor(p.joints, count, TINYGLTF_TYPE_VEC4, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE);
            primitive.attributes["WEIGHTS_0"] = doc.floats(p.weights, TINYGLTF_TYPE_VEC4, 4);
            if (p.normals) {
                std::vector<float> normals;
                for (std::size_t i = 0; i < count; ++i) normals.insert(normals.end(), {0, 0, 2});
                primitive.attributes["NORMAL"] = doc.floats(normals, TINYGLTF_TYPE_VEC3, 3);
            }
            // An empty list writes no index accessor, so the loader must fall back to its own
            // default order.
            if (!p.indices.empty()) {
                primitive.indices = doc.accessor(p.indices, p.indices.size(), TINYGLTF_TYPE_SCALAR,
                                                 TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT);
            }
            mesh.primitives.push_back(primitive);
        }
        doc.model.meshes.push_back(mesh);
        tinygltf::Node node;
        node.name = wanted.node_name;
        // The new mesh is the last one appended, so its index is size − 1. The same holds for the
        // node pushed below.
        node.mesh = static_cast<int>(doc.model.meshes.size()) - 1;
        node.skin = 0;
        doc.model.nodes.push_back(node);
        roots.push_back(static_cast<int>(doc.model.nodes.size()) - 1);
    }
    doc.scene(roots);
    return doc;
}

void write_glb(const tinygltf::Model& model, const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    tinygltf::TinyGLTF writer;
    // The flags embed images and buffers, skip pretty printing and write binary glb.
    ASSERT_TRUE(writer.WriteGltfSceneToFile(&model, path.string(), true, true, false, true));
}

// The same document as all three character files.
class CharacterFixture : public ::testing::Test {
protected:
    // All three files hold the same document. The console lines show that "sam_run" and "sam_walk"
    // make one character, Sam, and "maya_idle" makes Maya, so each test expects two models.
    // load_characters is called once, after all files are written.
    void load(const test::GltfBuilder& doc) {
        for (const char* name : {"sam_run.glb", "sam_walk.glb", "maya_idle.glb"}) {
            write_glb(doc.model, dir.path() / "characters" / name);
        }
        load_characters(scene, library, dir.path().string());
    }

    // skin_attributes is raw bytes. Copying out the i-th SkinVertex with memcpy avoids reading
    // through a cast pointer that may be misaligned.
    SkinVertex skin_vertex(std::size_t i) const {
        SkinVertex v;
        std::memcpy(&v, library.geometry.skin_attributes.data() + i * sizeof(SkinVertex), sizeof v);
        return v;
    }

    test::TempDir dir;
    // Captures console output by stream, so tests can compare exact lines.
    ConsoleCapture console;
    Scene scene;
    CharacterLibrary library;
};

// Weights are scaled to sum to about 65535 and rounded. For example, 3,1 gives 0.75 × 65535 =
// 49151.25 → 49151 and 0.25 × 65535 = 16383.75 → 16384, and 1,1 gives 32767.5 → 32768 each.
// Weights that are all zero stay zero, with no division by their sum.
TEST_F(CharacterFixture, WeightsAreNormalisedTo16Bits) {
    PrimitiveSpec p = triangle(0);
    p.weights = {0, 0, 0, 0, 1, 1, 0, 0, 3, 1, 0, 0};
    load(fixture_character({"Skin.body"}, {{"Body", "Body", {p}}}));
    ASSERT_EQ(library.models.size(), 2u);
    EXPECT_THAT(skin_vertex(0).weights, ElementsAre(0, 0, 0, 0));
    EXPECT_THAT(skin_vertex(1).weights, ElementsAre(32768, 32768, 0, 0));
    EXPECT_THAT(skin_vertex(2).weights, ElementsAre(49151, 16384, 0, 0));
}

TEST_F(CharacterFixture, LinesOfTheLoadedCharacters) {
    load(fixture_character({"Skin.body"}, {{"Body", "Body", {triangle(0)}}}));
    EXPECT_THAT(console.texts(Stream::out),
                ElementsAre("Character Sam: 1 parts, 2 joints, height 1.00 m, clips idle 1.00s walk 1.00s run 1.00s",
                            "Character Maya: 1 parts, 2 joints, height 1.00 m, clips idle 1.00s walk 1.00s run 1.00s",
                            // Each of 2 models: one triangle at each of three levels.
                            "Characters: 2 loaded (6 triangles over all LODs)"));
    EXPECT_THAT(console.texts(Stream::err), IsEmpty());
}

// Joint 2 lies beyond a two-joint skeleton and vertex index 3 lies past three vertices. Each error
// drops only its own primitive, leaving the one good part per model, three vertices each.
TEST_F(CharacterFixture, BadIndicesRejectThePrimitiveBeforeItReachesTheGpu) {
    PrimitiveSpec joint_past_skeleton = triangle(0);
    joint_past_skeleton.joints[4] = 2;  // the skeleton has joints 0 and 1
    PrimitiveSpec vertex_past_end = triangle(0);
    vertex_past_end.indices = {0, 1, 3};
    load(fixture_character({"Skin.body"}, {{"Body", "Body", {joint_past_skeleton, vertex_past_end, triangle(0)}}}));
    ASSERT_EQ(library.models.size(), 2u);
    EXPECT_EQ(library.models[0].parts.size(), 1u);
    EXPECT_EQ(library.geometry.vertices.size(), 6u);  // one good triangle per model
}

// When no primitive survives, the model is dropped with one error line per character. The summary
// line is still printed, with zero counts.
TEST_F(CharacterFixture, CharacterWithoutAnyGoodPartIsLeftOut) {
    PrimitiveSpec bad = triangle(0);
    bad.joints[0] = 9;
    load(fixture_character({"Skin.body"}, {{"Body", "Body", {bad}}}));
    EXPECT_THAT(library.models, IsEmpty());
    EXPECT_THAT(console.texts(Stream::err),
                ElementsAre("Failed to build character Sam", "Failed to build character Maya"));
    EXPECT_THAT(console.texts(Stream::out), ElementsAre("Characters: 0 loaded (0 triangles over all LODs)"));
}

// Scale channels count towards a clip's length, so a scale key at 1e9 s makes a clip that import
// refuses. Each character then fails to build.
TEST_F(CharacterFixture, AClipOfABillionSecondsLeavesTheCharacterOut) {
    test::GltfBuilder doc = fixture_character({"Skin.body"}, {{"Body", "Body", {triangle(0)}}});
    doc.channel(1, "scale", {0.0f, 1e9f}, {1, 1, 1, 1, 1, 1});
    load(doc);
    EXPECT_THAT(library.models, IsEmpty());
    EXPECT_THAT(console.texts(Stream::err),
                ElementsAre("Failed to build character Sam", "Failed to build character Maya"));
}

// One part is marked only by its node name ("Phone_R") and the other only by its mesh name ("Held
// Accessory"). Both are skipped, so only the Body part loads.
TEST_F(CharacterFixture, PhonesAndHeldAccessoriesAreNotLoaded) {
    load(fixture_character({"Skin.body"}, {{"Phone_R", "Case", {triangle(0)}},
                                           {"Hand", "Held Accessory 01", {triangle(0)}},
                                           {"Body", "Body", {triangle(0)}}}));
    ASSERT_EQ(library.models.size(), 2u);
    EXPECT_EQ(library.models[0].parts.size(), 1u);
}

// Primitives 0 and 2 share glTF material 0 and so share a scene material, while "Sam Jeans"
// becomes a bottom. Materials are made per character, two each, four in all. With no texture, the
// top albedo is the solid white texture, and no skin-class part leaves skin_albedo empty.
TEST_F(CharacterFixture, PrimitivesSharingAMaterialShareOneSceneMaterial) {
    load(fixture_character({"Sam Shirt", "Sam Jeans"}, {{"Body", "Body", {triangle(0), triangle(1), triangle(0)}}}));
    ASSERT_EQ(library.models.size(), 2u);
    const CharacterModel& sam = library.models[0];
    ASSERT_EQ(sam.parts.size(), 3u);
    EXPECT_EQ(sam.parts[0].lods[0].material, sam.parts[2].lods[0].material);
    EXPECT_NE(sam.parts[0].lods[0].material, sam.parts[1].lods[0].material);
    EXPECT_EQ(sam.parts[1].part_class, PartClass::bottom);
    // Each character makes its own: two per model.
    EXPECT_EQ(scene.materials.size(), 4u);
    EXPECT_EQ(sam.top_albedo, solid_color_texture(scene, OPAQUE_WHITE, true));
    EXPECT_FALSE(sam.skin_albedo.has_value());
}

TEST_F(CharacterFixture, MissingNormalsAndIndicesTakeTheirDefaults) {
    // The first primitive has no index list and no normals, so the loader must supply indices 0,
    // 1, 2 and a default normal of (0, 1, 0). Vertex 3 is the first vertex of the second
    // primitive, whose (0, 0, 2) normals come out as unit length.
    PrimitiveSpec p = triangle(-1);
    p.indices.clear();
    PrimitiveSpec with_normals = triangle(-1);
    with_normals.normals = true;
    load(fixture_character({}, {{"Body", "Body", {p, with_normals}}}));
    ASSERT_EQ(library.models.size(), 2u);
    const CharacterPart& part = library.models[0].parts[0];
    EXPECT_EQ(part.part_class, PartClass::untinted);
    EXPECT_EQ(part.lods[0].index_count, 3u);
    EXPECT_THAT(std::vector<std::uint32_t>(library.geometry.indices.begin(), library.geometry.indices.begin() + 3),
                ElementsAre(0, 1, 2));
    EXPECT_EQ(library.geometry.vertices[0].normal, (Vec3{0, 1, 0}));
    EXPECT_EQ(library.geometry.vertices[3].normal, (Vec3{0, 0, 1}));
}

// The second part starts after the first part's three vertices. Each part's three levels are
// stored together, three indices each, so the first part fills indices 0–8 and the second part's
// level k starts at 9 + 3k. The bounds come from the triangle's corners.
TEST_F(CharacterFixture, PartBoundsAndLevelsFollowTheGeometry) {
    load(fixture_character({"Skin.body"}, {{"Body", "Body", {triangle(0), triangle(0)}}}));
    ASSERT_EQ(library.models.size(), 2u);
    const CharacterModel& sam = library.models[0];
    const CharacterPart& second = sam.parts[1];
    EXPECT_EQ(second.lods[0].base_vertex, 3u);
    for (std::size_t level = 0; level < LOD_LEVELS; ++level) {
        EXPECT_EQ(second.lods[level].first_index, 9u + 3u * level);
        EXPECT_EQ(second.lods[level].bounds.max, (Vec3{1, 1, 0}));
    }
    EXPECT_EQ(sam.bounds.min, (Vec3{0, 0, 0}));
}

TEST(CharacterTexture, EmbeddedImagesAreCachedByDocumentImageAndColourSpace) {
    test::GltfBuilder builder;
    // One buffer view over four bytes of buffer 0 serves as the image. The bytes are copied into
    // the entry as they are, not decoded.
    builder.model.bufferViews.push_back(tinygltf::BufferView{});
    builder.model.buffers[0].data = {1, 2, 3, 4};
    builder.model.bufferViews[0].buffer = 0;
    builder.model.bufferViews[0].byteLength = 4;
    tinygltf::Image image;
    image.bufferView = 0;
    builder.model.images.push_back(image);
    tinygltf::Texture texture;
    texture.source = 0;
    builder.model.textures.push_back(texture);
    const GltfDocument doc{builder.model, "dir/a.glb"};

    Scene scene;
    const std::optional<std::uint32_t> plain = load_character_texture(doc, scene, 0, true, false);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(scene.textures[*plain].path, "dir/a.glb#img0#srgb");
    EXPECT_THAT(*scene.textures[*plain].embedded, ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(scene.textures[*plain].wants_average, 0);
    // Asked again with the average wanted: the same texture, now measured.
    EXPECT_EQ(load_character_texture(doc, scene, 0, true, true), plain);
    EXPECT_EQ(scene.textures[*plain].wants_average, 1);
    const std::optional<std::uint32_t> linear = load_character_texture(doc, scene, 0, false, false);
    EXPECT_NE(linear, plain);
    EXPECT_EQ(scene.textures[*linear].path, "dir/a.glb#img0#unorm");
    EXPECT_FALSE(load_character_texture(doc, scene, 5, true, false).has_value());
}

// A URI image is resolved against the document's folder and goes through texture_cache_get. The
// average request is not passed on, so wants_average stays 0.
TEST(CharacterTexture, ImageFilesGoThroughTheTextureCacheWithoutAverage) {
    test::GltfBuilder builder;
    tinygltf::Image image;
    image.uri = "skin.png";
    builder.model.images.push_back(image);
    tinygltf::Texture texture;
    texture.source = 0;
    builder.model.textures.push_back(texture);
    const GltfDocument doc{builder.model, "dir/a.glb"};
    Scene scene;
    const std::optional<std::uint32_t> index = load_character_texture(doc, scene, 0, true, true);
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(*index, texture_cache_get(scene, "dir/skin.png", true));
    EXPECT_EQ(scene.textures[*index].wants_average, 0);
}

}  // namespace
}  // namespace ilvo

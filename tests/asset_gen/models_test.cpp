/*
 * Loads each generated prop model, a glTF JSON document with its separate binary buffer, and
 * checks it structurally and geometrically. Views and accessors must fit the buffer, and
 * primitives must be indexed triangles with textured materials whose faces point outwards.
 * Positions must stand on the ground, be centred and lie on the rounding grid. GltfModel resolves
 * an accessor to its bytes through the accessor's buffer view, and Box gathers bounds from those
 * positions. The parameterised tests run once per name from model_names; two more check sizes
 * against placement in the city and that non-metal materials carry no metalness.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "asset_gen/model.h"
#include "assets_fixture.h"

namespace ilvo::assets {
namespace {

using Json = nlohmann::json;

// These are the glTF componentType codes for 32-bit floats and unsigned ints; only these two are
// allowed, so every component is 4 bytes wide.
constexpr int FLOAT = 5126;
constexpr int UNSIGNED_INT = 5125;

// Read by memcpy as three tightly packed floats, 12 bytes each, matching a VEC3 float accessor;
// any byteStride is not taken into account.
struct Float3 {
    float x, y, z;
};

// A loaded model document with checked access to its accessors.
struct GltfModel {
    Json doc;
    std::vector<std::uint8_t> bin;

    // The address is the buffer start plus the view's byteOffset plus the accessor's byteOffset,
    // each defaulting to 0 as glTF allows; there are no bounds checks here, which
    // BuffersViewsAndAccessorsStayInRange covers instead.
    const std::uint8_t* data(int accessor) const {
        const Json& a = doc["accessors"][accessor];
        const Json& view = doc["bufferViews"][a["bufferView"].get<int>()];
        return bin.data() + view.value("byteOffset", std::size_t{0}) + a.value("byteOffset", std::size_t{0});
    }
    std::size_t count(int accessor) const { return doc["accessors"][accessor]["count"].get<std::size_t>(); }

    // Copies count × 12 bytes.
    std::vector<Float3> vec3s(int accessor) const {
        std::vector<Float3> out(count(accessor));
        std::memcpy(out.data(), data(accessor), out.size() * sizeof(Float3));
        return out;
    }
    // Copies count × 4 bytes, reading the indices as unsigned ints.
    std::vector<std::uint32_t> indices(int accessor) const {
        std::vector<std::uint32_t> out(count(accessor));
        std::memcpy(out.data(), data(accessor), out.size() * sizeof(std::uint32_t));
        return out;
    }
};

struct Box {
    // Starts inverted at ±1e30 so that the first add sets both corners; a box with no points added
    // keeps lo above hi.
    Float3 lo{1e30f, 1e30f, 1e30f};
    Float3 hi{-1e30f, -1e30f, -1e30f};

    void add(Float3 p) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
};

GltfModel load_model(const std::string& name) {
    const auto dir = test::generated_assets() / "models" / name;
    const auto text = test::read_bytes(dir / (name + ".gltf"));
    // With no callback and exceptions turned off, text that is not valid JSON yields a discarded
    // value instead of throwing, and callers check for it with is_discarded.
    return GltfModel{Json::parse(text.begin(), text.end(), nullptr, false), test::read_bytes(dir / (name + ".bin"))};
}

std::size_t component_count(const std::string& type) {
    if (type == "SCALAR") return 1;
    if (type == "VEC2") return 2;
    if (type == "VEC3") return 3;
    // VEC4, and any other type, counts as 4 components.
    return 4;
}

class PropModel : public ::testing::TestWithParam<std::string> {
protected:
    // An ASSERT in SetUp stops the test before its body runs when the document did not parse.
    void SetUp() override {
        model_ = load_model(GetParam());
        ASSERT_FALSE(model_.doc.is_discarded()) << "not JSON";
    }
    GltfModel model_;
};

TEST_P(PropModel, BuffersViewsAndAccessorsStayInRange) {
    const Json& doc = model_.doc;
    EXPECT_EQ(doc["asset"]["version"], "2.0");
    ASSERT_EQ(doc["buffers"].size(), 1u);
    // The buffer must be named after the model and resolves relative to the document's folder.
    EXPECT_EQ(doc["buffers"][0]["uri"], GetParam() + ".bin");
    ASSERT_EQ(doc["buffers"][0]["byteLength"].get<std::size_t>(), model_.bin.size());
    for (const Json& view : doc["bufferViews"]) {
        const auto offset = view.value("byteOffset", std::size_t{0});
        // Offsets in multiples of 4 keep the 4-byte components aligned.
        EXPECT_EQ(offset % 4, 0u);
        EXPECT_LE(offset + view["byteLength"].get<std::size_t>(), model_.bin.size());
    }
    for (const Json& accessor : doc["accessors"]) {
        const int component = accessor["componentType"];
        ASSERT_TRUE(component == FLOAT || component == UNSIGNED_INT);
        const Json& view = doc["bufferViews"].at(accessor["bufferView"].get<std::size_t>());
        // Needed bytes are the accessor offset plus count × components × 4; for example, 100 float
        // VEC3s at offset 0 need 1200 bytes.
        const std::size_t needed = accessor.value("byteOffset", std::size_t{0}) +
                                   accessor["count"].get<std::size_t>() * component_count(accessor["type"]) * 4u;
        EXPECT_LE(needed, view["byteLength"].get<std::size_t>());
    }
}

TEST_P(PropModel, DrawsTexturedTrianglesWithTheSceneMaterials) {
    const Json& doc = model_.doc;
    ASSERT_EQ(doc["scenes"][doc["scene"].get<int>()]["nodes"].size(), 1u);
    const Json& primitives = doc["meshes"][0]["primitives"];
    ASSERT_FALSE(primitives.empty());
    for (const Json& prim : primitives) {
        // A primitive without a mode defaults to 4, meaning triangles, as in glTF.
        EXPECT_EQ(prim.value("mode", 4), 4);
        const Json& attributes = prim["attributes"];
        const std::size_t vertices = model_.count(attributes["POSITION"]);
        EXPECT_EQ(model_.count(attributes["NORMAL"]), vertices);
        EXPECT_EQ(model_.count(attributes["TEXCOORD_0"]), vertices);
        const auto indices = model_.indices(prim["indices"]);
        ASSERT_FALSE(indices.empty());
        EXPECT_EQ(indices.size() % 3, 0u);
        // The non-empty ASSERT above makes max_element safe to dereference here.
        EXPECT_LT(*std::max_element(indices.begin(), indices.end()), vertices);
        EXPECT_LT(prim["material"].get<std::size_t>(), doc["materials"].size());
    }
    for (const Json& material : doc["materials"]) {
        const Json& pbr = material["pbrMetallicRoughness"];
        // One "arm" image packs occlusion, roughness and metalness, so it serves as both the
        // metallic-roughness and the occlusion texture.
        const int arm = pbr["metallicRoughnessTexture"]["index"];
        // One image carries occlusion, roughness and metalness.
        EXPECT_EQ(material["occlusionTexture"]["index"], arm);
        for (const int texture :
             {pbr["baseColorTexture"]["index"].get<int>(), arm, material["normalTexture"]["index"].get<int>()}) {
            // Follows texture to source image to uri, which resolves relative to the model's
            // folder.
            const std::string uri = doc["images"][doc["textures"][texture]["source"].get<int>()]["uri"];
            const test::DecodedImage image = test::decode_jpeg(test::generated_assets() / "models" / GetParam() / uri);
            EXPECT_EQ(image.width, PROP_TEXTURE_SIZE) << uri;
            EXPECT_EQ(image.height, PROP_TEXTURE_SIZE) << uri;
        }
    }
}

TEST_P(PropModel, FacesWindCounterClockwiseAroundTheirNormals) {
    for (const Json& prim : model_.doc["meshes"][0]["primitives"]) {
        const auto positions = model_.vec3s(prim["attributes"]["POSITION"]);
        const auto normals = model_.vec3s(prim["attributes"]["NORMAL"]);
        for (const Float3 n : normals) EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0f, 1e-3f);
        const auto indices = model_.indices(prim["indices"]);
        std::size_t inward = 0;
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            const Float3 a = positions[indices[t]];
            const Float3 b = positions[indices[t + 1]];
            const Float3 c = positions[indices[t + 2]];
            const Float3 e1{b.x - a.x, b.y - a.y, b.z - a.z};
            const Float3 e2{c.x - a.x, c.y - a.y, c.z - a.z};
            // The face normal is the cross product of two edges; it is compared with the sum of
            // the three vertex normals, which even on a smooth curved part stays within 90° of the
            // face.
            const Float3 face{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
            Float3 smooth{0.0f, 0.0f, 0.0f};
            for (std::size_t k = 0; k < 3; ++k) {
                const Float3 n = normals[indices[t + k]];
                smooth = {smooth.x + n.x, smooth.y + n.y, smooth.z + n.z};
            }
            // A zero dot product also counts, so degenerate triangles fail as well.
            if (face.x * smooth.x + face.y * smooth.y + face.z * smooth.z <= 0.0f) ++inward;
        }
        EXPECT_EQ(inward, 0u) << "triangles facing against their normals";
    }
}

// Winding and normals can agree and still both face inwards; a part turned
// inside out encloses a negative volume. (Open edges of the parts lie on the
// ground or inside other parts, where they add nothing.)
TEST_P(PropModel, PartsFaceOutwards) {
    for (const Json& prim : model_.doc["meshes"][0]["primitives"]) {
        const auto positions = model_.vec3s(prim["attributes"]["POSITION"]);
        const auto indices = model_.indices(prim["indices"]);
        double volume = 0.0;
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            const Float3 a = positions[indices[t]];
            const Float3 b = positions[indices[t + 1]];
            const Float3 c = positions[indices[t + 2]];
            // Each term is a·(b×c)/6, written out in full and summed in double precision.
            volume +=
                (a.x * (b.y * c.z - b.z * c.y) + a.y * (b.z * c.x - b.x * c.z) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
        }
        EXPECT_GT(volume, 0.0) << "material " << prim["material"];
    }
}

TEST_P(PropModel, StandsOnTheGroundCentredOnTheOrigin) {
    Box all;
    for (const Json& prim : model_.doc["meshes"][0]["primitives"]) {
        const int accessor = prim["attributes"]["POSITION"];
        Box part;
        for (const Float3 p : model_.vec3s(accessor)) {
            part.add(p);
            all.add(p);
        }
        const Json& a = model_.doc["accessors"][accessor];
        // The accessor's min and max must equal the part's computed bounds exactly, which requires
        // the written values to be the floats themselves.
        EXPECT_EQ(a["min"], Json::array({part.lo.x, part.lo.y, part.lo.z}));
        EXPECT_EQ(a["max"], Json::array({part.hi.x, part.hi.y, part.hi.z}));
    }
    // The lowest point of the whole model must sit exactly at y = 0.
    EXPECT_EQ(all.lo.y, 0.0f);
    // Centred to within the grid the positions are rounded to.
    EXPECT_LE(std::fabs(all.lo.x + all.hi.x), POSITION_GRID);
    EXPECT_LE(std::fabs(all.lo.z + all.hi.z), POSITION_GRID);
}

// Collider boxes come from these positions on both server and client; on the
// grid they are exact whatever libm the generator ran with.
TEST_P(PropModel, PositionsLieOnTheGrid) {
    for (const Json& prim : model_.doc["meshes"][0]["primitives"]) {
        for (const Float3 p : model_.vec3s(prim["attributes"]["POSITION"])) {
            for (const float v : {p.x, p.y, p.z}) {
                // Each coordinate divided by the grid step must be a whole number of steps.
                const float steps = v / POSITION_GRID;
                ASSERT_EQ(steps, std::round(steps)) << v;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, PropModel, ::testing::ValuesIn(test::model_names()),
                         [](const auto& info) { return info.param; });

struct Range {
    float low;
    float high;
};

struct SizeCase {
    const char* model;
    Range x, y, z;  // extents in metres
};

// Sizes as the city places the props: a car lies along its street with its
// length on Z, a tyre lying flat (turned about X) must be no taller than the
// 0.3 m that blocks movement, a manhole cover sunk by 0.035 m must still
// show, and the dead tree's collider must leave its resource node reachable.
TEST(PropModelSizes, FitHowTheCityPlacesThem) {
    // Each range is inclusive and in metres, on the x, y and z axes of the bounding box over all
    // primitives.
    const SizeCase cases[] = {
        {"covered_car", {1.6f, 2.1f}, {1.2f, 1.7f}, {3.8f, 4.8f}},
        {"concrete_road_barrier", {1.5f, 3.5f}, {0.6f, 1.1f}, {0.4f, 0.8f}},
        {"concrete_road_barrier_02", {1.2f, 3.5f}, {0.6f, 1.2f}, {0.4f, 0.9f}},
        {"metal_trash_can", {0.4f, 0.8f}, {0.7f, 1.2f}, {0.4f, 0.8f}},
        {"old_tyre", {0.55f, 0.8f}, {0.55f, 0.8f}, {0.15f, 0.3f}},
        {"barrel_stove", {0.5f, 0.8f}, {0.8f, 1.8f}, {0.5f, 0.8f}},
        {"street_lamp_01", {0.2f, 0.7f}, {3.5f, 6.5f}, {0.2f, 0.7f}},
        {"utility_box_02", {0.5f, 1.2f}, {0.9f, 1.7f}, {0.3f, 0.7f}},
        {"trashbag", {0.3f, 0.8f}, {0.35f, 0.8f}, {0.3f, 0.8f}},
        {"cardboard_box_01", {0.3f, 0.7f}, {0.2f, 0.6f}, {0.25f, 0.7f}},
        {"dead_tree_trunk_02", {0.3f, 1.2f}, {2.5f, 5.0f}, {0.3f, 1.2f}},
        {"fire_hydrant", {0.25f, 0.6f}, {0.5f, 1.0f}, {0.25f, 0.6f}},
        {"rusted_wheel_rim_01", {0.35f, 0.55f}, {0.35f, 0.55f}, {0.12f, 0.3f}},
        {"cement_bag", {0.4f, 0.9f}, {0.08f, 0.25f}, {0.25f, 0.6f}},
        {"water_manhole_cover", {0.5f, 0.9f}, {0.036f, 0.06f}, {0.5f, 0.9f}},
        {"exterior_aircon_unit", {0.6f, 1.1f}, {0.4f, 0.9f}, {0.2f, 0.5f}},
    };
    for (const SizeCase& c : cases) {
        // The ASSERT stops at the first model that does not parse, naming it.
        const GltfModel model = load_model(c.model);
        ASSERT_FALSE(model.doc.is_discarded()) << c.model;
        Box box;
        for (const Json& prim : model.doc["meshes"][0]["primitives"]) {
            for (const Float3 p : model.vec3s(prim["attributes"]["POSITION"])) box.add(p);
        }
        const Float3 size{box.hi.x - box.lo.x, box.hi.y - box.lo.y, box.hi.z - box.lo.z};
        EXPECT_TRUE(size.x >= c.x.low && size.x <= c.x.high) << c.model << " x " << size.x;
        EXPECT_TRUE(size.y >= c.y.low && size.y <= c.y.high) << c.model << " y " << size.y;
        EXPECT_TRUE(size.z >= c.z.low && size.z <= c.z.high) << c.model << " z " << size.z;
    }
}

// Only the metal parts of props may be metallic; a metallic car cover or
// cardboard box would render as polished metal.
TEST(PropModelMaterials, NonMetalMaterialsHaveNoMetalness) {
    const std::set<std::string> non_metal = {
        "car_cover",    "car_tyre",   "barrier_concrete", "barrier_striped", "barrier_feet",
        "tyre_rubber",  "lamp_glass", "cabinet_plinth",   "bag_plastic",     "cardboard",
        "packing_tape", "bark",       "dead_wood",        "cement_sack",
    };
    std::set<std::string> seen;
    for (const auto& name : test::model_names()) {
        const GltfModel model = load_model(name);
        ASSERT_FALSE(model.doc.is_discarded()) << name;
        for (const Json& material : model.doc["materials"]) {
            const std::string material_name = material["name"];
            // Materials outside the list are skipped, since metal parts may be metallic.
            if (non_metal.count(material_name) == 0) continue;
            seen.insert(material_name);
            const int arm = material["pbrMetallicRoughness"]["metallicRoughnessTexture"]["index"];
            const std::string uri = model.doc["images"][model.doc["textures"][arm]["source"].get<int>()]["uri"];
            const test::DecodedImage image = test::decode_jpeg(test::generated_assets() / "models" / name / uri);
            ASSERT_GT(image.width, 0) << uri;
            double blue = 0.0;
            // Blue, byte 2 of each pixel, holds metalness in the arm layout; a mean below 4 out of
            // 255 leaves room for JPEG ringing.
            for (std::size_t i = 2; i < image.rgb.size(); i += 3) blue += image.rgb[i];
            EXPECT_LT(blue / (static_cast<double>(image.rgb.size()) / 3.0), 4.0) << name << " " << material_name;
        }
    }
    // Every listed material must appear in at least one model, so that a renamed material cannot
    // slip past the check unnoticed.
    EXPECT_EQ(seen, non_metal);
}

}  // namespace
}  // namespace ilvo::assets

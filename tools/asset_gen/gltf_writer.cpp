/*
 * Turns a Model into a glTF 2.0 document and one binary buffer. Each primitive's arrays are
 * appended to a BufferBuilder as views, and accessors describe those views. Each material gets
 * three textures that point at image files named by image_file. The node, the mesh and the buffer
 * uri all take model.name, and a single scene holds the one node.
 */
#include "asset_gen/gltf_writer.h"

#include "asset_gen/buffer_builder.h"

namespace ilvo::assets {
namespace {

Json vec3_json(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

}  // namespace

// Example: material "brick" and map "arm" give "brick_arm.jpg"; generate.cpp writes the image
// files under these same names.
std::string image_file(const std::string& material, const char* map) { return material + "_" + map + ".jpg"; }

GltfFiles encode_gltf(const Model& model) {
    BufferBuilder buffer;
    Json accessors = Json::array();
    Json primitives = Json::array();
    // Returns the new accessor's index, which is its position in the accessors array.
    auto add_accessor = [&](int view, std::size_t count, const char* type, int component) {
        accessors.push_back(Json{{"bufferView", view}, {"componentType", component}, {"count", count}, {"type", type}});
        return static_cast<int>(accessors.size()) - 1;
    };

    for (const Primitive& prim : model.primitives) {
        // A primitive with no indices gets no views, no accessors and no mesh entry.
        if (prim.indices.empty()) continue;
        const std::size_t count = prim.positions.size();
        const Aabb bounds = primitive_bounds(prim);
        // glTF requires min and max on POSITION accessors, so the bounds are added to that
        // accessor after it is created.
        const int position = add_accessor(buffer.add_view(prim.positions, ARRAY_BUFFER), count, "VEC3", FLOAT);
        accessors[static_cast<std::size_t>(position)]["min"] = vec3_json(bounds.min);
        accessors[static_cast<std::size_t>(position)]["max"] = vec3_json(bounds.max);
        // The normal and uv accessors reuse the position count, so the three vertex arrays must
        // have the same length.
        const int normal = add_accessor(buffer.add_view(prim.normals, ARRAY_BUFFER), count, "VEC3", FLOAT);
        const int uv = add_accessor(buffer.add_view(prim.uvs, ARRAY_BUFFER), count, "VEC2", FLOAT);
        const int indices = add_accessor(buffer.add_view(prim.indices, ELEMENT_ARRAY_BUFFER), prim.indices.size(),
                                         "SCALAR", UNSIGNED_INT);
        // material is an index into model.materials, and the materials array below is filled in
        // that same order.
        primitives.push_back(Json{{"attributes", {{"POSITION", position}, {"NORMAL", normal}, {"TEXCOORD_0", uv}}},
                                  {"indices", indices},
                                  {"material", prim.material},
                                  {"mode", TRIANGLES}});
    }

    Json images = Json::array();
    Json textures = Json::array();
    Json materials = Json::array();
    // Adds one image and one texture, all sharing sampler 0, and returns the index into textures.
    auto add_texture = [&](const std::string& uri) {
        images.push_back(Json{{"uri", uri}});
        const int image = static_cast<int>(images.size()) - 1;
        textures.push_back(Json{{"sampler", 0}, {"source", image}});
        return static_cast<int>(textures.size()) - 1;
    };
    for (const ModelMaterial& material : model.materials) {
        const int diff = add_texture(image_file(material.name, "diff"));
        // The one arm texture serves both occlusion (red) and metallic-roughness (green, blue),
        // and the factors of 1.0 leave the map values unchanged.
        const int arm = add_texture(image_file(material.name, "arm"));
        const int normal = add_texture(image_file(material.name, "nor_gl"));
        const auto& c = material.base_color;
        materials.push_back(Json{
            {"name", material.name},
            {"pbrMetallicRoughness",
             {{"baseColorFactor", Json::array({c[0], c[1], c[2], c[3]})},
              {"baseColorTexture", {{"index", diff}}},
              {"metallicFactor", 1.0},
              {"roughnessFactor", 1.0},
              {"metallicRoughnessTexture", {{"index", arm}}}}},
            {"normalTexture", {{"index", normal}, {"scale", 1.0}}},
            {"occlusionTexture", {{"index", arm}, {"strength", 1.0}}},
        });
    }

    // Read before the bytes are moved out in the return below.
    const std::size_t buffer_length = buffer.bytes().size();
    const Json document = {
        {"asset", {{"version", "2.0"}, {"generator", "ilvo_asset_gen"}}},
        {"scene", 0},
        {"scenes", Json::array({Json{{"nodes", Json::array({0})}}})},
        {"nodes", Json::array({Json{{"name", model.name}, {"mesh", 0}}})},
        {"meshes", Json::array({Json{{"name", model.name}, {"primitives", primitives}}})},
        {"materials", materials},
        {"textures", textures},
        {"samplers",
         Json::array(
             {Json{{"magFilter", LINEAR}, {"minFilter", LINEAR_MIPMAP_LINEAR}, {"wrapS", REPEAT}, {"wrapT", REPEAT}}})},
        {"images", images},
        {"accessors", accessors},
        {"bufferViews", buffer.views()},
        {"buffers", Json::array({Json{{"uri", model.name + ".bin"}, {"byteLength", buffer_length}}})},
    };
    return GltfFiles{document.dump(1) + "\n", std::move(buffer.bytes())};
}

}  // namespace ilvo::assets

#include "asset_gen/gltf_writer.h"

#include <cstring>
#include <type_traits>

#include <nlohmann/json.hpp>

namespace ilvo::assets {
namespace {

using Json = nlohmann::ordered_json;

constexpr int FLOAT = 5126;
constexpr int UNSIGNED_INT = 5125;
constexpr int ARRAY_BUFFER = 34962;
constexpr int ELEMENT_ARRAY_BUFFER = 34963;
constexpr int TRIANGLES = 4;
constexpr int LINEAR = 9729;
constexpr int LINEAR_MIPMAP_LINEAR = 9987;
constexpr int REPEAT = 10497;

// Appends raw values to the buffer and describes them as a buffer view.
class BufferBuilder {
public:
    template <class T>
    int add_view(const std::vector<T>& values, int target) {
        static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 4 == 0);
        const std::size_t offset = bytes_.size();
        const std::size_t size = values.size() * sizeof(T);
        bytes_.resize(offset + size);
        std::memcpy(bytes_.data() + offset, values.data(), size);
        bytes_.resize((bytes_.size() + 3u) & ~std::size_t{3});  // keep every view 4-byte aligned
        views_.push_back(Json{{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}, {"target", target}});
        return static_cast<int>(views_.size()) - 1;
    }

    std::vector<std::uint8_t>& bytes() { return bytes_; }
    Json& views() { return views_; }

private:
    std::vector<std::uint8_t> bytes_;
    Json views_ = Json::array();
};

Json vec3_json(Vec3 v) { return Json::array({v.x, v.y, v.z}); }

}  // namespace

std::string image_file(const std::string& material, const char* map) { return material + "_" + map + ".jpg"; }

GltfFiles encode_gltf(const Model& model) {
    BufferBuilder buffer;
    Json accessors = Json::array();
    Json primitives = Json::array();
    auto add_accessor = [&](int view, std::size_t count, const char* type, int component) {
        accessors.push_back(Json{{"bufferView", view}, {"componentType", component}, {"count", count}, {"type", type}});
        return static_cast<int>(accessors.size()) - 1;
    };

    for (const Primitive& prim : model.primitives) {
        if (prim.indices.empty()) continue;
        const std::size_t count = prim.positions.size();
        const Aabb bounds = primitive_bounds(prim);
        const int position = add_accessor(buffer.add_view(prim.positions, ARRAY_BUFFER), count, "VEC3", FLOAT);
        accessors[static_cast<std::size_t>(position)]["min"] = vec3_json(bounds.min);
        accessors[static_cast<std::size_t>(position)]["max"] = vec3_json(bounds.max);
        const int normal = add_accessor(buffer.add_view(prim.normals, ARRAY_BUFFER), count, "VEC3", FLOAT);
        const int uv = add_accessor(buffer.add_view(prim.uvs, ARRAY_BUFFER), count, "VEC2", FLOAT);
        const int indices = add_accessor(buffer.add_view(prim.indices, ELEMENT_ARRAY_BUFFER), prim.indices.size(),
                                         "SCALAR", UNSIGNED_INT);
        primitives.push_back(Json{{"attributes", {{"POSITION", position}, {"NORMAL", normal}, {"TEXCOORD_0", uv}}},
                                  {"indices", indices},
                                  {"material", prim.material},
                                  {"mode", TRIANGLES}});
    }

    Json images = Json::array();
    Json textures = Json::array();
    Json materials = Json::array();
    auto add_texture = [&](const std::string& uri) {
        images.push_back(Json{{"uri", uri}});
        const int image = static_cast<int>(images.size()) - 1;
        textures.push_back(Json{{"sampler", 0}, {"source", image}});
        return static_cast<int>(textures.size()) - 1;
    };
    for (const ModelMaterial& material : model.materials) {
        const int diff = add_texture(image_file(material.name, "diff"));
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

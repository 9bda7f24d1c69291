/*
 * Reads glTF documents into the scene's shared lists. Each load first appends the document's
 * materials, or one default material, to scene.materials. It then walks the shown scene's node
 * tree depth first, bakes every drawable primitive's vertices into model space by the node's
 * accumulated transform, and appends them with their indices. Each primitive becomes a ModelPart
 * whose material index is offset by the material count taken before loading, so materials must be
 * pushed before the parts are built. A primitive is fully validated before anything is appended,
 * so a malformed one adds nothing.
 */
#include "scene/prop_models.h"

#include "common/console.h"
#include "scene/gltf_reader.h"
#include "scene/instancing.h"
#include "scene/materials.h"

#include <fmt/format.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ilvo {
namespace {

// The solid textures that stand in for a material's missing maps.
struct FallbackTextures {
    // The albedo fallback is white and sampled as sRGB, the ARM fallback is white and linear, and
    // the normal-map fallback is flat.
    std::uint32_t white_srgb = 0;
    std::uint32_t white_linear = 0;
    std::uint32_t flat_normal = 0;
};

// Registers the three solid textures before any of the document's materials is built.
FallbackTextures register_fallbacks(Scene& scene) {
    FallbackTextures fallbacks;
    fallbacks.white_srgb = solid_color_texture(scene, OPAQUE_WHITE, true);
    fallbacks.white_linear = solid_color_texture(scene, OPAQUE_WHITE, false);
    fallbacks.flat_normal = solid_color_texture(scene, FLAT_NORMAL, false);
    return fallbacks;
}

// folder/uri of the texture's image; empty when the texture or its image is
// missing or the image has no file (embedded images are not used).
std::string image_path(const tinygltf::Model& doc, const std::string& folder, int texture) {
    // A missing texture reference is a negative index and gives an empty path, as does any index
    // past the list.
    if (texture < 0 || static_cast<std::size_t>(texture) >= doc.textures.size()) return {};
    const int source = doc.textures[static_cast<std::size_t>(texture)].source;
    if (source < 0 || static_cast<std::size_t>(source) >= doc.images.size()) return {};
    const std::string& uri = doc.images[static_cast<std::size_t>(source)].uri;
    return uri.empty() ? std::string() : folder + "/" + uri;
}

// An empty path selects the fallback. Otherwise the texture cache supplies the index for the path,
// and srgb chooses how it is sampled.
std::uint32_t texture_or(Scene& scene, const std::string& path, bool srgb, std::uint32_t fallback) {
    return path.empty() ? fallback : texture_cache_get(scene, path, srgb);
}

SceneMaterial document_material(Scene& scene, const tinygltf::Model& doc, const tinygltf::Material& source,
                                const std::string& folder, const FallbackTextures& fallbacks) {
    const tinygltf::PbrMetallicRoughness& pbr = source.pbrMetallicRoughness;
    SceneMaterial material;
    // Copies at most four factors. A shorter factor list leaves the remaining channels at
    // SceneMaterial's default of 1.
    for (std::size_t c = 0; c < material.base_color.size() && c < pbr.baseColorFactor.size(); ++c) {
        material.base_color[c] = static_cast<float>(pbr.baseColorFactor[c]);
    }
    // The metallic-roughness path is kept so it can be compared with the occlusion path below.
    const std::string arm_path = image_path(doc, folder, pbr.metallicRoughnessTexture.index);
    material.albedo_texture =
        texture_or(scene, image_path(doc, folder, pbr.baseColorTexture.index), true, fallbacks.white_srgb);
    material.arm_texture = texture_or(scene, arm_path, false, fallbacks.white_linear);
    material.normal_texture =
        texture_or(scene, image_path(doc, folder, source.normalTexture.index), false, fallbacks.flat_normal);
    material.metallic = static_cast<float>(pbr.metallicFactor);
    material.roughness = static_cast<float>(pbr.roughnessFactor);
    material.alpha_threshold = static_cast<float>(source.alphaCutoff);
    material.normal_scale = static_cast<float>(source.normalTexture.scale);
    material.alpha_mode = alpha_mode_of(source.alphaMode);
    material.double_sided = source.doubleSided ? 1 : 0;
    const std::string occlusion_path = image_path(doc, folder, source.occlusionTexture.index);
    // Occlusion counts as packed into ARM only when both textures resolve to the same file. A
    // separate occlusion image is not stored anywhere.
    material.occlusion_in_arm = !occlusion_path.empty() && occlusion_path == arm_path ? 1 : 0;
    return material;
}

// White base, flat normals, no metal and roughness 0.8, used when a document lists no materials.
SceneMaterial default_material(const FallbackTextures& fallbacks) {
    SceneMaterial material;
    material.albedo_texture = fallbacks.white_srgb;
    material.normal_texture = fallbacks.flat_normal;
    material.arm_texture = fallbacks.white_linear;
    material.metallic = 0.0f;
    material.roughness = 0.8f;
    return material;
}

// Column-major product a b, each element summed left to right.
Mat4 multiply(const Mat4& a, const Mat4& b) {
    // Element r of column c is row r of a (a[r], a[4 + r], a[8 + r], a[12 + r]) dotted with column
    // c of b.
    Mat4 out{};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            out[c * 4 + r] =
                ((a[r] * b[c * 4] + a[4 + r] * b[c * 4 + 1]) + a[8 + r] * b[c * 4 + 2]) + a[12 + r] * b[c * 4 + 3];
        }
    }
    return out;
}

// Uses values[i] only when the list has exactly size entries. A list of any other length,
// including an empty one, gives the default for every component.
float component(const std::vector<double>& values, std::size_t i, std::size_t size, float otherwise) {
    return values.size() == size ? static_cast<float>(values[i]) : otherwise;
}

// The node's matrix when it has one, else translation x rotation x scale.
Mat4 local_matrix(const tinygltf::Node& node) {
    Mat4 m{};
    // A node matrix with exactly 16 entries is copied as it stands, in column-major order.
    if (node.matrix.size() == m.size()) {
        for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<float>(node.matrix[i]);
        return m;
    }
    const float x = component(node.rotation, 0, 4, 0.0f);
    const float y = component(node.rotation, 1, 4, 0.0f);
    const float z = component(node.rotation, 2, 4, 0.0f);
    const float w = component(node.rotation, 3, 4, 1.0f);
    const float sx = component(node.scale, 0, 3, 1.0f);
    const float sy = component(node.scale, 1, 3, 1.0f);
    const float sz = component(node.scale, 2, 3, 1.0f);
    // Each column is a column of the quaternion's rotation matrix, scaled by that axis's scale,
    // giving R times S. With the identity rotation, m[0] = sx, m[5] = sy and m[10] = sz. The
    // remaining entries stay zero from m{}.
    m[0] = (1.0f - 2.0f * (y * y + z * z)) * sx;
    m[1] = 2.0f * (x * y + z * w) * sx;
    m[2] = 2.0f * (x * z - y * w) * sx;
    m[4] = 2.0f * (x * y - z * w) * sy;
    m[5] = (1.0f - 2.0f * (x * x + z * z)) * sy;
    m[6] = 2.0f * (y * z + x * w) * sy;
    m[8] = 2.0f * (x * z + y * w) * sz;
    m[9] = 2.0f * (y * z - x * w) * sz;
    m[10] = (1.0f - 2.0f * (x * x + y * y)) * sz;
    // Translation fills column 3, so the node's matrix is translation, then rotation, then scale.
    m[12] = component(node.translation, 0, 3, 0.0f);
    m[13] = component(node.translation, 1, 3, 0.0f);
    m[14] = component(node.translation, 2, 3, 0.0f);
    m[15] = 1.0f;
    return m;
}

// What a node's transform does to its primitives' vertices.
struct NodeTransform {
    Mat4 world = IDENTITY_MAT4;
    Mat3 normals;           // the inverse transpose of world's 3 x 3, up to a positive factor
    bool mirrored = false;  // a negative determinant turns faces inside out
};

NodeTransform node_transform(const Mat4& world) {
    const Vec3 c0{world[0], world[1], world[2]};
    const Vec3 c1{world[4], world[5], world[6]};
    const Vec3 c2{world[8], world[9], world[10]};
    // det is the triple product of the three columns of world's 3 x 3 part.
    const float det = dot(c0, cross(c1, c2));
    // The cofactors are det times the inverse transpose and exist for a
    // flattened node too; the sign keeps normals pointing out of a mirror.
    const float sign = det < 0.0f ? -1.0f : 1.0f;
    // For world = scale(2, 1, 1), the cross products are (1, 0, 0), (0, 2, 0) and (0, 0, 2). That
    // is det 2 times the inverse transpose diag(0.5, 1, 1), so normals keep their direction and
    // are renormalised later.
    return NodeTransform{world, Mat3{cross(c1, c2) * sign, cross(c2, c0) * sign, cross(c0, c1) * sign}, det < 0.0f};
}

Vec3 normalised(Vec3 v) {
    const float length = std::sqrt(dot(v, v));
    // A zero or NaN length (the negated test catches NaN) falls back to straight up, the same
    // normal used when a primitive has no normals.
    if (!(length > 0.0f)) return {0.0f, 1.0f, 0.0f};
    return {v.x / length, v.y / length, v.z / length};
}

std::optional<int> attribute(const tinygltf::Primitive& primitive, const char* name) {
    const auto found = primitive.attributes.find(name);
    if (found == primitive.attributes.end()) return std::nullopt;
    return found->second;
}

// The data of a drawable primitive, every accessor checked against its buffer.
struct PrimitiveData {
    AccessorView positions;
    std::optional<AccessorView> normals;
    std::optional<AccessorView> uvs;
    std::optional<AccessorView> indices;
    std::size_t index_count = 0;  // whole triangles only
    std::uint32_t material = 0;   // in the document's list
};

// Nothing for a primitive that draws no triangle list, has no positions, or
// whose data is malformed: an accessor past its buffer, no vertex, an
// attribute count unlike the positions', an index past the vertices, a
// material past the document's list of materials.
std::optional<PrimitiveData> primitive_data(const tinygltf::Model& doc, const tinygltf::Primitive& primitive) {
    // Only triangle lists are drawn, so strips, fans, lines and points are dropped.
    if (primitive.mode != TINYGLTF_MODE_TRIANGLES) return std::nullopt;
    const std::optional<int> position_accessor = attribute(primitive, "POSITION");
    if (!position_accessor) return std::nullopt;
    const std::optional<AccessorView> positions = accessor_view(doc, *position_accessor, TINYGLTF_TYPE_VEC3);
    // glTF has at least one element per accessor; an empty primitive would leave its bounds inverted.
    if (!positions || positions->count == 0 || positions->count > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    PrimitiveData data{*positions, std::nullopt, std::nullopt, std::nullopt, 0, 0};

    // A missing attribute passes. A present one must resolve to an accessor of the given type with
    // as many elements as positions, or the whole primitive is dropped.
    const auto same_count = [&](const char* name, int type, std::optional<AccessorView>& out) {
        const std::optional<int> accessor = attribute(primitive, name);
        if (!accessor) return true;
        out = accessor_view(doc, *accessor, type);
        return out && out->count == positions->count;
    };
    if (!same_count("NORMAL", TINYGLTF_TYPE_VEC3, data.normals)) return std::nullopt;
    if (!same_count("TEXCOORD_0", TINYGLTF_TYPE_VEC2, data.uvs)) return std::nullopt;

    // A document without materials draws every primitive with the one default.
    if (primitive.material >= 0 && !doc.materials.empty()) {
        if (static_cast<std::size_t>(primitive.material) >= doc.materials.size()) return std::nullopt;
        data.material = static_cast<std::uint32_t>(primitive.material);
    }

    // Without indices, vertices are drawn in order, so the vertex count is the index count.
    std::size_t count = positions->count;
    if (primitive.indices >= 0) {
        data.indices = accessor_view(doc, primitive.indices, TINYGLTF_TYPE_SCALAR);
        // An index accessor that fails holds_indices drops the primitive.
        if (!data.indices || !holds_indices(*data.indices)) return std::nullopt;
        count = data.indices->count;
    }
    // Trailing indices that do not complete a triangle are dropped, so 8 indices give 6.
    data.index_count = count - count % 3;
    if (data.indices) {
        // Every kept index is checked against the vertex count here, so append_primitive reads
        // them without further checks.
        for (std::size_t i = 0; i < data.index_count; ++i) {
            if (read_index(*data.indices, i) >= positions->count) return std::nullopt;
        }
    }
    return data;
}

Vec3 read_vec3(const AccessorView& view, std::size_t i) {
    return {read_float(view, i, 0, view.normalized), read_float(view, i, 1, view.normalized),
            read_float(view, i, 2, view.normalized)};
}

// Appends the primitive's vertices and indices; returns its part.
ModelPart append_primitive(Scene& scene, const PrimitiveData& data, const NodeTransform& node,
                           std::uint32_t material_base) {
    // The offsets are taken before any append, so the part points at its own new data.
    ModelPart part;
    part.first_index = static_cast<std::uint32_t>(scene.indices.size());
    part.base_vertex = static_cast<std::uint32_t>(scene.vertices.size());
    part.material = material_base + data.material;
    for (std::size_t i = 0; i < data.positions.count; ++i) {
        SceneVertex vertex;
        // Positions are baked into model space, and the part's bounds grow by these transformed
        // points.
        vertex.position = transform_point(node.world, read_vec3(data.positions, i));
        vertex.normal = data.normals ? normalised(node.normals * read_vec3(*data.normals, i)) : Vec3{0.0f, 1.0f, 0.0f};
        // Without TEXCOORD_0 the vertex keeps its default-constructed uv.
        if (data.uvs) vertex.uv = {read_float(*data.uvs, i, 0, true), read_float(*data.uvs, i, 1, true)};
        grow(part.bounds, vertex.position);
        scene.vertices.push_back(vertex);
    }
    const auto index = [&](std::size_t i) {
        // A non-indexed primitive uses i itself, which fits 32 bits because the position count was
        // capped.
        return data.indices ? read_index(*data.indices, i) : static_cast<std::uint32_t>(i);
    };
    for (std::size_t t = 0; t < data.index_count; t += 3) {
        const std::uint32_t a = index(t);
        const std::uint32_t b = index(t + 1);
        const std::uint32_t c = index(t + 2);
        // A mirrored node swaps the second and third index to undo the winding a negative
        // determinant reversed, so triangle 0, 1, 2 becomes 0, 2, 1.
        if (node.mirrored) {
            scene.indices.insert(scene.indices.end(), {a, c, b});
        } else {
            scene.indices.insert(scene.indices.end(), {a, b, c});
        }
    }
    part.index_count = static_cast<std::uint32_t>(data.index_count);
    return part;
}

// The default scene, else the first; none when the document has no scene.
const tinygltf::Scene* shown_scene(const tinygltf::Model& doc) {
    // A defaultScene index past the list is treated as if none were set.
    if (doc.defaultScene >= 0 && static_cast<std::size_t>(doc.defaultScene) < doc.scenes.size()) {
        return &doc.scenes[static_cast<std::size_t>(doc.defaultScene)];
    }
    return doc.scenes.empty() ? nullptr : &doc.scenes.front();
}

// Depth first in document order; a node is taken once, so a document whose
// nodes form a cycle still ends.
std::vector<ModelPart> model_parts(Scene& scene, const tinygltf::Model& doc, std::uint32_t material_base) {
    std::vector<ModelPart> parts;
    const tinygltf::Scene* shown = shown_scene(doc);
    if (shown == nullptr) return parts;
    // Each entry pairs a node index with its parent's world matrix. Roots are pushed in reverse so
    // that the first root is popped first, keeping document order.
    std::vector<std::pair<int, Mat4>> stack;
    for (auto root = shown->nodes.rbegin(); root != shown->nodes.rend(); ++root)
        stack.emplace_back(*root, IDENTITY_MAT4);
    // A node reached twice, through a cycle, two parents, or as both root and child, is baked only
    // at its first visit.
    std::vector<bool> taken(doc.nodes.size(), false);
    while (!stack.empty()) {
        const auto [index, parent] = stack.back();
        stack.pop_back();
        // Node indices out of range are skipped silently.
        if (index < 0 || static_cast<std::size_t>(index) >= doc.nodes.size() ||
            taken[static_cast<std::size_t>(index)]) {
            continue;
        }
        taken[static_cast<std::size_t>(index)] = true;
        const tinygltf::Node& node = doc.nodes[static_cast<std::size_t>(index)];
        // The parent's matrix is applied after the node's own, which places the child inside the
        // parent's frame.
        const Mat4 world = multiply(parent, local_matrix(node));
        // An out-of-range mesh index adds no parts, but the node's children are still visited.
        if (node.mesh >= 0 && static_cast<std::size_t>(node.mesh) < doc.meshes.size()) {
            const NodeTransform transform = node_transform(world);
            for (const tinygltf::Primitive& primitive : doc.meshes[static_cast<std::size_t>(node.mesh)].primitives) {
                if (const std::optional<PrimitiveData> data = primitive_data(doc, primitive)) {
                    parts.push_back(append_primitive(scene, *data, transform, material_base));
                }
            }
        }
        // Children are pushed in reverse so they pop in document order.
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
            stack.emplace_back(*child, world);
    }
    return parts;
}

}  // namespace

void load_prop_models(Scene& scene, std::string_view assets_dir) {
    // Each model is read from assets_dir/models/name. A model that fails is reported, and the
    // others still load.
    for (const std::string_view name : PROP_MODEL_NAMES) {
        load_prop_model(scene, fmt::format("{}/models/{}", assets_dir, name), name);
    }
}

void load_prop_model(Scene& scene, std::string_view folder, std::string_view name) {
    const std::string folder_path(folder);
    Result<tinygltf::Model> doc = read_gltf(fmt::format("{}/{}.gltf", folder, name), folder_path);
    // Returns before any texture or material is added, so a failed read leaves the scene
    // unchanged.
    if (!doc) {
        console_err(doc.error());
        return;
    }
    const FallbackTextures fallbacks = register_fallbacks(scene);
    const auto material_base = static_cast<std::uint32_t>(scene.materials.size());
    for (const tinygltf::Material& material : doc->materials) {
        scene.materials.push_back(document_material(scene, *doc, material, folder_path, fallbacks));
    }
    // The default material sits at material_base, where every primitive's material 0 then points.
    if (doc->materials.empty()) scene.materials.push_back(default_material(fallbacks));

    SceneModel model;
    model.parts = model_parts(scene, *doc, material_base);
    // A model with no drawable part keeps EMPTY_AABB as its bounds.
    for (const ModelPart& part : model.parts) unite(model.bounds, part.bounds);
    // Loading a name again replaces the stored model, but its earlier vertices, indices and
    // materials stay in the lists.
    scene.models.insert_or_assign(std::string(name), std::move(model));
}

}  // namespace ilvo

/*
 * Loads the character files into shared skinned geometry and the scene's materials and textures.
 * load_characters reads three GLB files, and build_model makes a skeleton from one document and
 * imports idle, walk and run clips from the three files against it. Only then does it call
 * load_parts, because each primitive's joint indices are checked against that skeleton's joint
 * count. load_parts reads and checks each skinned primitive and makes one scene material per glTF
 * material through a cache. append_part adds the vertices, packed skin records and three
 * level-of-detail index lists to the shared SkinnedGeometry, and embedded images become scene
 * textures deduplicated by key.
 */
#include "characters/character_loading.h"

#include "characters/lod.h"
#include "characters/part_class.h"
#include "common/console.h"
#include "common/numeric.h"
#include "scene/gltf_reader.h"
#include "scene/materials.h"

#include <fmt/format.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace ilvo {
namespace {

// Joint indices are stored in one byte each.
constexpr std::uint32_t MAX_JOINT_INDEX = 255;

// Indices into scene.textures of solid-colour textures used when a material lacks a texture for
// that slot.
struct FallbackTextures {
    std::uint32_t white_srgb = 0;
    std::uint32_t white_linear = 0;
    std::uint32_t flat_normal = 0;
};

// What was made for one glTF material of a character.
struct MadeMaterial {
    // Index into scene.materials.
    std::uint32_t index = 0;
    PartKind kind;
    float tint_texture_scale = 1.0f;
};

// The glTF material index, -1 for a primitive without one.
using MaterialCache = std::map<int, MadeMaterial>;

// Returns the named member of an object-valued extension, or null when the extension is absent, is
// not an object or lacks the member; the pointer refers into extensions.
const tinygltf::Value* member(const tinygltf::ExtensionMap& extensions, const char* extension, const char* name) {
    const auto found = extensions.find(extension);
    if (found == extensions.end() || !found->second.IsObject() || !found->second.Has(name)) return nullptr;
    return &found->second.Get(name);
}

// The first scale component of the texture's KHR_texture_transform, else 1.
float texture_transform_scale(const tinygltf::TextureInfo& info) {
    const tinygltf::Value* scale = member(info.extensions, "KHR_texture_transform", "scale");
    if (scale == nullptr || !scale->IsArray() || scale->ArrayLen() < 1 || !scale->Get(0).IsNumber()) return 1.0f;
    return static_cast<float>(scale->Get(0).GetNumberAsDouble());
}

// Without KHR_materials_specular, or with a non-number factor, the strength is 1.
float specular_strength(const tinygltf::Material& material) {
    const tinygltf::Value* factor = member(material.extensions, "KHR_materials_specular", "specularFactor");
    if (factor == nullptr || !factor->IsNumber()) return 1.0f;
    return static_cast<float>(factor->GetNumberAsDouble());
}

// A negative index gives the fallback without touching the scene, and an index that fails to load
// also gives the fallback.
std::uint32_t texture_or(const GltfDocument& doc, Scene& scene, int texture, bool srgb, bool average,
                         std::uint32_t fallback) {
    if (texture < 0) return fallback;
    return load_character_texture(doc, scene, texture, srgb, average).value_or(fallback);
}

// Appends one scene material per call, so load_parts caches the result per glTF material.
MadeMaterial make_material(const GltfDocument& doc, Scene& scene, int material_index,
                           const FallbackTextures& fallbacks) {
    // A primitive without a material takes glTF's default one.
    const tinygltf::Material default_material;
    const tinygltf::Material& source =
        material_index >= 0 ? doc.model.materials[static_cast<std::size_t>(material_index)] : default_material;
    const tinygltf::PbrMetallicRoughness& pbr = source.pbrMetallicRoughness;
    MadeMaterial made;
    made.kind = classify_part(source.name);
    SceneMaterial material;
    // Copies as many factor components as both arrays hold, and the rest keep SceneMaterial's
    // defaults.
    for (std::size_t c = 0; c < material.base_color.size() && c < pbr.baseColorFactor.size(); ++c) {
        material.base_color[c] = static_cast<float>(pbr.baseColorFactor[c]);
    }
    // Only tinted classes ask for the albedo's average colour, whose luminance garment_tint later
    // divides by.
    material.albedo_texture = texture_or(doc, scene, pbr.baseColorTexture.index, true,
                                         made.kind.part_class != PartClass::untinted, fallbacks.white_srgb);
    material.normal_texture = texture_or(doc, scene, source.normalTexture.index, false, false, fallbacks.flat_normal);
    material.arm_texture =
        texture_or(doc, scene, pbr.metallicRoughnessTexture.index, false, false, fallbacks.white_linear);
    material.metallic = static_cast<float>(pbr.metallicFactor);
    material.roughness = static_cast<float>(pbr.roughnessFactor);
    material.alpha_threshold = static_cast<float>(source.alphaCutoff);
    // Without a normal texture the flat fallback is used and the scale stays 1.
    material.normal_scale = source.normalTexture.index >= 0 ? static_cast<float>(source.normalTexture.scale) : 1.0f;
    material.specular_strength = specular_strength(source);
    material.alpha_mode = alpha_mode_of(source.alphaMode);
    material.double_sided = source.doubleSided ? 1 : 0;
    material.occlusion_in_arm = 0;
    // Read before push_back, so it is the new material's index.
    made.index = static_cast<std::uint32_t>(scene.materials.size());
    made.tint_texture_scale = pbr.baseColorTexture.index >= 0 ? texture_transform_scale(pbr.baseColorTexture) : 1.0f;
    scene.materials.push_back(material);
    return made;
}

// The accessor index of the named attribute, if the primitive has one.
std::optional<int> attribute(const tinygltf::Primitive& primitive, const char* name) {
    const auto found = primitive.attributes.find(name);
    if (found == primitive.attributes.end()) return std::nullopt;
    return found->second;
}

// A primitive's data, read and checked: every accessor inside its buffer,
// every attribute as long as the positions, every vertex index below the
// vertex count and every joint index below the skeleton's joint count.
struct PrimitiveData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<SkinVertex> skin;
    std::vector<std::uint32_t> indices;
};

Vec3 read_vec3(const AccessorView& view, std::size_t i) {
    return {read_float(view, i, 0, view.normalized), read_float(view, i, 1, view.normalized),
            read_float(view, i, 2, view.normalized)};
}

// Zero, infinite or NaN lengths fall back to +Y; the negated comparison is true for NaN as well.
Vec3 unit_normal(Vec3 n) {
    const float len = std::sqrt(dot(n, n));
    if (!(len > 0.0f) || !std::isfinite(len)) return {0.0f, 1.0f, 0.0f};
    return {n.x / len, n.y / len, n.z / len};
}

// The weights divided by their sum (taken as at least 0.000001) as 16-bit
// normalised values.
std::array<std::uint16_t, 4> normalised_weights(const std::array<float, 4>& weights) {
    const float sum = std::max(((weights[0] + weights[1]) + weights[2]) + weights[3], 0.000001f);
    std::array<std::uint16_t, 4> out{};
    for (std::size_t k = 0; k < 4; ++k) {
        const float scaled = std::round(weights[k] / sum * 65535.0f);
        out[k] = static_cast<std::uint16_t>(std::clamp(saturating_cast<std::int32_t>(scaled), 0, 65535));
    }
    return out;
}

std::optional<PrimitiveData> read_primitive(const tinygltf::Model& doc, const tinygltf::Primitive& primitive,
                                            std::size_t joint_count) {
    // A rejected primitive is skipped by load_parts, but the rest of the model is still built.
    if (primitive.mode != TINYGLTF_MODE_TRIANGLES) return std::nullopt;
    const std::optional<int> position = attribute(primitive, "POSITION");
    const std::optional<int> joints = attribute(primitive, "JOINTS_0");
    const std::optional<int> weights = attribute(primitive, "WEIGHTS_0");
    if (!position || !joints || !weights) return std::nullopt;
    const std::optional<AccessorView> positions = accessor_view(doc, *position, TINYGLTF_TYPE_VEC3);
    // The vertex count must be nonzero and fit the 32-bit indices.
    if (!positions || positions->count == 0 || positions->count > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    const std::size_t count = positions->count;
    // Every further attribute must have exactly the position count.
    const auto view_of = [&](int accessor, int type) -> std::optional<AccessorView> {
        std::optional<AccessorView> view = accessor_view(doc, accessor, type);
        if (!view || view->count != count) return std::nullopt;
        return view;
    };
    const std::optional<AccessorView> joint_view = view_of(*joints, TINYGLTF_TYPE_VEC4);
    const std::optional<AccessorView> weight_view = view_of(*weights, TINYGLTF_TYPE_VEC4);
    if (!joint_view || !holds_indices(*joint_view) || !weight_view) return std::nullopt;
    std::optional<AccessorView> normal_view;
    // Normals and UVs are optional, but one present with the wrong type or count rejects the
    // primitive.
    if (const std::optional<int> normal = attribute(primitive, "NORMAL")) {
        if (!(normal_view = view_of(*normal, TINYGLTF_TYPE_VEC3))) return std::nullopt;
    }
    std::optional<AccessorView> uv_view;
    if (const std::optional<int> uv = attribute(primitive, "TEXCOORD_0")) {
        if (!(uv_view = view_of(*uv, TINYGLTF_TYPE_VEC2))) return std::nullopt;
    }

    PrimitiveData data;
    data.positions.reserve(count);
    data.skin.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        data.positions.push_back(read_vec3(*positions, i));
        // Missing normals become +Y and missing UVs become zero.
        data.normals.push_back(normal_view ? unit_normal(read_vec3(*normal_view, i)) : Vec3{0.0f, 1.0f, 0.0f});
        // UV components are read as normalised whatever the accessor's own flag says.
        data.uvs.push_back(uv_view ? Vec2{read_float(*uv_view, i, 0, true), read_float(*uv_view, i, 1, true)} : Vec2{});
        SkinVertex skin;
        std::array<float, 4> w{};
        for (int k = 0; k < 4; ++k) {
            const std::uint32_t joint = read_index(*joint_view, i, k);
            // An index past the skeleton would make the shader read another character's matrices.
            if (joint >= joint_count) return std::nullopt;
            // Already checked against joint_count above; the min with 255 fits the value to its
            // byte.
            skin.joints[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(std::min(joint, MAX_JOINT_INDEX));
            w[static_cast<std::size_t>(k)] = read_float(*weight_view, i, k, true);
        }
        skin.weights = normalised_weights(w);
        data.skin.push_back(skin);
    }

    // Every index must be below the vertex count; unindexed primitives get 0, 1, 2 and so on as
    // their list.
    if (primitive.indices >= 0) {
        const std::optional<AccessorView> index_view = accessor_view(doc, primitive.indices, TINYGLTF_TYPE_SCALAR);
        if (!index_view || !holds_indices(*index_view)) return std::nullopt;
        data.indices.reserve(index_view->count);
        for (std::size_t i = 0; i < index_view->count; ++i) {
            const std::uint32_t index = read_index(*index_view, i);
            if (index >= count) return std::nullopt;
            data.indices.push_back(index);
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) data.indices.push_back(static_cast<std::uint32_t>(i));
    }
    return data;
}

// Appends the part's vertices, skin records and its three index lists.
CharacterPart append_part(const PrimitiveData& data, const MadeMaterial& material, CharacterModel& model,
                          SkinnedGeometry& geometry) {
    // The part's indices stay relative to its own first vertex, which base_vertex records.
    const auto base_vertex = static_cast<std::uint32_t>(geometry.vertices.size());
    Aabb bounds = EMPTY_AABB;
    for (std::size_t i = 0; i < data.positions.size(); ++i) {
        geometry.vertices.push_back(SceneVertex{data.positions[i], data.normals[i], data.uvs[i]});
        // Skin records are packed as raw bytes, sizeof(SkinVertex) per vertex, in the same order
        // as the vertices.
        const std::size_t at = geometry.skin_attributes.size();
        geometry.skin_attributes.resize(at + sizeof(SkinVertex));
        std::memcpy(geometry.skin_attributes.data() + at, &data.skin[i], sizeof(SkinVertex));
        grow(bounds, data.positions[i]);
    }
    // The model's bounds cover the positions of every part as read from the file.
    unite(model.bounds, bounds);

    const PositionAdapter positions{data.positions};
    // Level 0 is the source list; levels 1 and 2 come from the simplifier at their own ratios and
    // error limits.
    const std::array<std::vector<std::uint32_t>, LOD_LEVELS> levels{
        data.indices,
        build_lod_indices(positions, data.indices, LOD1_RATIO, LOD1_ERROR),
        build_lod_indices(positions, data.indices, LOD2_RATIO, LOD2_ERROR),
    };
    CharacterPart part;
    for (std::size_t level = 0; level < LOD_LEVELS; ++level) {
        // The three lists are appended back to back, and each PartLod records its start and
        // length. All three share the base vertex, the material and the whole part's bounds.
        part.lods[level] =
            PartLod{static_cast<std::uint32_t>(geometry.indices.size()),
                    static_cast<std::uint32_t>(levels[level].size()), base_vertex, material.index, bounds};
        geometry.indices.insert(geometry.indices.end(), levels[level].begin(), levels[level].end());
    }
    part.tint_texture_scale = material.tint_texture_scale;
    part.part_class = material.kind.part_class;
    part.fine_detail = material.kind.fine_detail;
    return part;
}

// Lowercases ASCII letters byte by byte, and other bytes pass through unchanged.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

// Every primitive of the nodes skinned by the document's first skin, except
// held phones and accessories.
void load_parts(const GltfDocument& doc, Scene& scene, CharacterModel& model, SkinnedGeometry& geometry) {
    // Three solid textures are requested on each call and shared by every material of this model
    // that lacks a texture.
    const FallbackTextures fallbacks{solid_color_texture(scene, OPAQUE_WHITE, true),
                                     solid_color_texture(scene, OPAQUE_WHITE, false),
                                     solid_color_texture(scene, FLAT_NORMAL, false)};
    MaterialCache materials;
    for (const tinygltf::Node& node : doc.model.nodes) {
        // A skin other than 0 skips both unskinned nodes (-1) and nodes bound to any later skin.
        if (node.mesh < 0 || static_cast<std::size_t>(node.mesh) >= doc.model.meshes.size() || node.skin != 0) continue;
        const tinygltf::Mesh& mesh = doc.model.meshes[static_cast<std::size_t>(node.mesh)];
        // Case-insensitive substring match: a node named "Phone_L" or a mesh named "Held Accessory
        // 2" is left out.
        if (lower(node.name).find("phone") != std::string::npos ||
            lower(mesh.name).find("held accessory") != std::string::npos) {
            continue;
        }
        for (const tinygltf::Primitive& primitive : mesh.primitives) {
            // An out-of-range material index is treated as none, so it shares the default
            // material's cache entry under -1.
            const int material_index =
                primitive.material >= 0 && static_cast<std::size_t>(primitive.material) < doc.model.materials.size()
                    ? primitive.material
                    : -1;
            const std::optional<PrimitiveData> data =
                read_primitive(doc.model, primitive, model.skeleton.joint_count());
            if (!data) continue;
            auto made = materials.find(material_index);
            // On a material's first use its albedo texture is recorded for its class, and a later
            // material of the same class overwrites it.
            if (made == materials.end()) {
                made = materials.emplace(material_index, make_material(doc, scene, material_index, fallbacks)).first;
                const std::uint32_t albedo = scene.materials[made->second.index].albedo_texture;
                switch (made->second.kind.part_class) {
                    case PartClass::skin: model.skin_albedo = albedo; break;
                    case PartClass::top: model.top_albedo = albedo; break;
                    case PartClass::bottom: model.bottom_albedo = albedo; break;
                    case PartClass::untinted: break;
                }
            }
            model.parts.push_back(append_part(*data, made->second, model, geometry));
        }
    }
}

struct CharacterFiles {
    // The documents the clips come from, whichever document supplies the mesh.
    const GltfDocument& run;
    const GltfDocument& walk;
    const GltfDocument& idle;
};

std::optional<CharacterModel> build_model(std::string name, const GltfDocument& doc, const CharacterFiles& files,
                                          Scene& scene, SkinnedGeometry& geometry) {
    // A failure in the skeleton or any clip returns before load_parts, so nothing is appended to
    // the geometry.
    Result<SkeletonBuild> built = build_character(doc.model);
    if (!built) return std::nullopt;
    CharacterModel model;
    model.name = std::move(name);
    model.skeleton = std::move(built->skeleton);
    Result<AnimationClip> idle = import_clip(files.idle.model, model.skeleton, 0.0f);
    if (!idle) return std::nullopt;
    Result<AnimationClip> walk = import_clip(files.walk.model, model.skeleton, 1.3f);
    if (!walk) return std::nullopt;
    Result<AnimationClip> run = import_clip(files.run.model, model.skeleton, 4.5f);
    if (!run) return std::nullopt;
    model.idle = std::move(*idle);
    model.walk = std::move(*walk);
    model.run = std::move(*run);
    load_parts(doc, scene, model, geometry);
    // A model whose every primitive was rejected is not kept.
    if (model.parts.empty()) return std::nullopt;
    return model;
}

}  // namespace

std::optional<GltfDocument> load_glb(const std::string& path) {
    // External resources resolve against the file's own folder; errors are printed and give
    // nullopt.
    Result<tinygltf::Model> model = read_gltf(path, std::filesystem::path(path).parent_path().string());
    if (!model) {
        console_err(model.error());
        return std::nullopt;
    }
    return GltfDocument{std::move(*model), path};
}

std::optional<std::uint32_t> load_character_texture(const GltfDocument& doc, Scene& scene, int texture, bool srgb,
                                                    bool average) {
    const tinygltf::Model& model = doc.model;
    if (texture < 0 || static_cast<std::size_t>(texture) >= model.textures.size()) return std::nullopt;
    const int source = model.textures[static_cast<std::size_t>(texture)].source;
    if (source < 0 || static_cast<std::size_t>(source) >= model.images.size()) return std::nullopt;
    const tinygltf::Image& image = model.images[static_cast<std::size_t>(source)];
    // Images referenced by URI go through texture_cache_get, using the path beside the document.
    if (image.bufferView < 0) {
        if (image.uri.empty()) return std::nullopt;
        const std::string folder = std::filesystem::path(doc.path).parent_path().string();
        return texture_cache_get(scene, fmt::format("{}/{}", folder, image.uri), srgb);
    }
    // Embedded images are keyed by document path, image index and colour space, so one image used
    // as both sRGB and linear makes two textures.
    const std::string key = fmt::format("{}#img{}{}", doc.path, source, srgb ? "#srgb" : "#unorm");
    if (const auto found = scene.texture_cache.find(key); found != scene.texture_cache.end()) {
        // A cache hit can turn averaging on but never off.
        if (average) scene.textures[found->second].wants_average = 1;
        return found->second;
    }
    if (static_cast<std::size_t>(image.bufferView) >= model.bufferViews.size()) return std::nullopt;
    const tinygltf::BufferView& view = model.bufferViews[static_cast<std::size_t>(image.bufferView)];
    if (view.buffer < 0 || static_cast<std::size_t>(view.buffer) >= model.buffers.size()) return std::nullopt;
    const std::vector<unsigned char>& data = model.buffers[static_cast<std::size_t>(view.buffer)].data;
    // The check is written as a subtraction so offset plus length cannot overflow.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) return std::nullopt;
    const auto first = data.begin() + static_cast<std::ptrdiff_t>(view.byteOffset);
    // The bytes are copied out of the glTF buffer into storage the texture shares.
    auto bytes =
        std::make_shared<const std::vector<std::uint8_t>>(first, first + static_cast<std::ptrdiff_t>(view.byteLength));
    const auto index = static_cast<std::uint32_t>(scene.textures.size());
    scene.textures.push_back(SceneTexture{key, std::move(bytes), MISSING_TEXTURE_COLOR,
                                          static_cast<std::uint8_t>(srgb ? 1 : 0),
                                          static_cast<std::uint8_t>(average ? 1 : 0)});
    scene.texture_cache.emplace(key, index);
    return index;
}

void load_characters(Scene& scene, CharacterLibrary& library, std::string_view assets_dir) {
    const std::string dir = fmt::format("{}/characters", assets_dir);
    const std::optional<GltfDocument> run = load_glb(fmt::format("{}/sam_run.glb", dir));
    const std::optional<GltfDocument> walk = load_glb(fmt::format("{}/sam_walk.glb", dir));
    const std::optional<GltfDocument> idle = load_glb(fmt::format("{}/maya_idle.glb", dir));
    // All three files must load, or no character is built.
    if (!run || !walk || !idle) {
        console_err(fmt::format("Character assets missing in {} (run ilvo_asset_gen)", dir));
        return;
    }
    const CharacterFiles files{*run, *walk, *idle};
    // Sam's mesh comes from the run file and Maya's from the idle file, and both take their clips
    // from all three files. The pointers refer into the optionals, which outlive the loop.
    const std::pair<const char*, const GltfDocument*> characters[] = {{"Sam", &*run}, {"Maya", &*idle}};
    for (const auto& [name, doc] : characters) {
        std::optional<CharacterModel> model = build_model(name, *doc, files, scene, library.geometry);
        // A failed model is reported and skipped, and the other is still loaded.
        if (!model) {
            console_err(fmt::format("Failed to build character {}", name));
            continue;
        }
        console_out(fmt::format(
            "Character {}: {} parts, {} joints, height {:.2f} m, clips idle {:.2f}s walk {:.2f}s run {:.2f}s",
            model->name, model->parts.size(), model->skeleton.joint_count(), model->bounds.max.y - model->bounds.min.y,
            model->idle.duration, model->walk.duration, model->run.duration));
        library.models.push_back(std::move(*model));
    }
    // Triangles are counted as indices divided by 3, over every level of every loaded model.
    console_out(fmt::format("Characters: {} loaded ({} triangles over all LODs)", library.models.size(),
                            library.geometry.indices.size() / 3));
}

}  // namespace ilvo

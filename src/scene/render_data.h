#pragma once
// The part of the generated world only a renderer draws: the vertex and index
// lists, the scene's own draws, materials and textures, the prop models and
// the building-piece meshes. Draws refer to index ranges by position. The
// renderer keeps its device handles (buffers, images, descriptor sets) in
// its own types beside these lists; nothing here holds one.

#include "common/bulk_memory.h"
#include "scene/geometry.h"
#include "scene/piece_kind.h"

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ilvo {

using Rgba = std::array<float, 4>;

// The static pipelines' vertex: position at 0, normal at 12, uv at 24, stride 32.
struct SceneVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};
static_assert(sizeof(SceneVertex) == 32);

// flags bit: the draw's own tint replaces the material's base colour.
constexpr std::uint32_t DRAW_USE_TINT = 1u;

// One draw of an index range with one material. Generation fills the main
// range, transform, material and bounds; the remaining fields serve the
// per-frame draws of pieces, the build ghost and characters.
struct SceneDraw {
    std::uint32_t flags = 0;
    Rgba tint{0.0f, 0.0f, 0.0f, 0.0f};
    Mat4 transform = IDENTITY_MAT4;
    std::uint32_t first_index = 0;
    std::uint32_t index_count = 0;
    std::uint32_t base_vertex = 0;
    std::uint32_t material = 0;
    // When set, the shadow pass draws the second range instead of the main one.
    std::uint8_t shadow_range = 0;
    std::uint32_t shadow_first_index = 0;
    std::uint32_t shadow_index_count = 0;
    Aabb local_bounds = EMPTY_AABB;
    Aabb world_bounds = EMPTY_AABB;
    std::uint32_t joint_base = 0;
    // When tint_texture is set, the albedo is a greyscale pattern under the
    // tint, its texture coordinates multiplied by this scale.
    float tint_texture_scale = 0.0f;
    std::uint8_t skinned = 0;
    std::uint8_t tint_texture = 0;
    std::uint8_t no_shadow = 0;
};

enum class AlphaMode : std::uint8_t { opaque = 0, mask = 1, blend = 2 };

struct SceneMaterial {
    Rgba base_color{1.0f, 1.0f, 1.0f, 1.0f};
    std::uint32_t albedo_texture = 0;  // sampled as sRGB
    std::uint32_t normal_texture = 0;  // tangent-space normal map
    std::uint32_t arm_texture = 0;     // occlusion, roughness, metalness in R, G, B
    float metallic = 0.0f;
    float roughness = 0.0f;
    float alpha_threshold = 0.5f;
    float normal_scale = 1.0f;
    float occlusion_strength = 1.0f;
    float specular_strength = 1.0f;  // 1.0 leaves specular light unchanged
    AlphaMode alpha_mode = AlphaMode::opaque;
    std::uint8_t double_sided = 0;
    std::uint8_t occlusion_in_arm = 0;
};

// Opaque magenta, RGBA8 with red in the lowest byte: shown where a file
// cannot be decoded.
constexpr std::uint32_t MISSING_TEXTURE_COLOR = 0xFFFF00FFu;

// What to decode for one texture; generation decodes nothing.
struct SceneTexture {
    std::string path;                                           // empty for a solid colour
    std::shared_ptr<const std::vector<std::uint8_t>> embedded;  // encoded image held in memory
    std::uint32_t color = MISSING_TEXTURE_COLOR;                // RGBA8, red in the lowest byte
    std::uint8_t srgb = 0;
    std::uint8_t wants_average = 0;
};

// An index range of the scene's lists with one material: a building-piece
// mesh or one part of a prop model.
struct MeshRange {
    std::uint32_t first_index = 0;
    std::uint32_t index_count = 0;
    std::uint32_t base_vertex = 0;
    std::uint32_t material = 0;
    Aabb bounds = EMPTY_AABB;  // model space
};
using PieceMesh = MeshRange;
using ModelPart = MeshRange;

struct SceneModel {
    std::vector<ModelPart> parts;
    Aabb bounds = EMPTY_AABB;
};

// Lets the models map be searched by a string_view without building a string.
struct ModelNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
using ModelMap = std::unordered_map<std::string, SceneModel, ModelNameHash, std::equal_to<>>;

struct PieceMeshKey {
    PieceKind kind = PieceKind::floor;
    PieceMaterial material = PieceMaterial::stone;
    auto operator<=>(const PieceMeshKey&) const = default;
};

// The scene's vertex and index lists run to some 180 MiB: they live in bulk
// memory (huge pages) to be written without a page fault per 4 KiB.
using SceneVertexList = std::vector<SceneVertex, BulkAllocator<SceneVertex>>;
using SceneIndexList = std::vector<std::uint32_t, BulkAllocator<std::uint32_t>>;

struct SceneRenderData {
    SceneVertexList vertices;
    SceneIndexList indices;  // relative to the owner's base vertex
    std::vector<SceneDraw> draws;
    std::vector<SceneMaterial> materials;
    std::vector<SceneTexture> textures;
    std::unordered_map<std::string, std::uint32_t> texture_cache;
    ModelMap models;
    std::map<PieceMeshKey, std::vector<PieceMesh>> piece_meshes;
    std::uint32_t ghost_material = 0;
};

}  // namespace ilvo

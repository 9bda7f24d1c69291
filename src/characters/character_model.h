#pragma once
// The loaded characters: per model its skeleton, parts with three levels of
// detail, clips and garment textures; and the skinned geometry of all of
// them, which the scene upload moves to the GPU.

#include "characters/clip.h"
#include "characters/skeleton.h"
#include "renderer/skinned_geometry.h"
#include "scene/geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ilvo {

// Four joint indices (joint 0 in the lowest byte), then four weights as
// 16-bit normalised values.
struct SkinVertex {
    std::array<std::uint8_t, 4> joints{};
    std::array<std::uint16_t, 4> weights{};
};
static_assert(sizeof(SkinVertex) == 12);

enum class PartClass : std::uint8_t { skin = 0, top = 1, bottom = 2, untinted = 3 };

struct PartLod {
    std::uint32_t first_index = 0;  // into the skinned index list
    std::uint32_t index_count = 0;
    std::uint32_t base_vertex = 0;  // into the skinned vertex and skin lists
    std::uint32_t material = 0;     // into the scene's materials
    Aabb bounds = EMPTY_AABB;       // model space, the same for every level
};

constexpr std::size_t LOD_LEVELS = 3;

// One glTF primitive.
struct CharacterPart {
    std::array<PartLod, LOD_LEVELS> lods;  // full detail first
    float tint_texture_scale = 1.0f;
    PartClass part_class = PartClass::untinted;
    // Eyelashes, teeth and the like: no shadow, gone at the coarsest level.
    std::uint8_t fine_detail = 0;
};

struct CharacterModel {
    std::string name;
    Skeleton skeleton;
    std::vector<CharacterPart> parts;
    AnimationClip idle;
    AnimationClip walk;
    AnimationClip run;
    // The albedo of the last skin, top and bottom material met while loading.
    std::optional<std::uint32_t> skin_albedo;
    std::optional<std::uint32_t> top_albedo;
    std::optional<std::uint32_t> bottom_albedo;
    Aabb bounds = EMPTY_AABB;  // bind pose
};

struct CharacterLibrary {
    std::vector<CharacterModel> models;  // Sam, then Maya
    SkinnedGeometry geometry;
};

}  // namespace ilvo

/*
 * Turns one character instance into the frame's draw records. draw_character picks a model from
 * the look's model byte and appends the evaluated pose to the shared joint list, padded to 64
 * matrices. It chooses drawing and shadow levels of detail from the feet-to-camera distance, then
 * emits one SceneDraw for each part with indices at that level; all of them share one transform,
 * one joint base and one culling box.
 */
#include "characters/character_drawing.h"

#include "scene/instancing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ilvo {
namespace {

Vec3 linear_colour(const std::array<std::uint8_t, 3>& c) {
    return {linear_channel(c[0]), linear_channel(c[1]), linear_channel(c[2])};
}

// Rotates about +Y by pi minus facing, as the quaternion (0, sin h, 0, cos h) with h half that
// angle: facing 0 gives a half turn, and facing pi gives none.
Mat4 model_matrix(Vec3 feet, float facing) {
    const float half = (std::numbers::pi_v<float> - facing) * 0.5f;
    return mat4_from_trs(feet, Quat{0.0f, std::sin(half), 0.0f, std::cos(half)}, Vec3{1.0f, 1.0f, 1.0f});
}

Aabb grown(const Aabb& box, float margin) {
    const Vec3 m{margin, margin, margin};
    return {box.min - m, box.max + m};
}

}  // namespace

// A byte below count is used as is, and a larger one wraps: with 2 models, byte 5 picks model 1.
// draw_character only calls this when at least one model is loaded.
std::size_t model_index(std::uint8_t model_byte, std::size_t count) {
    return model_byte < count ? model_byte : model_byte % count;
}

// Standard sRGB decoding: byte 10 gives 0.0392, under the 0.04045 knee, so 0.0392 / 12.92 =
// 0.00304; byte 255 gives 1.
float linear_channel(std::uint8_t c) {
    const float x = static_cast<float>(c) / 255.0f;
    return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
}

Rgba skin_tint(std::uint8_t skin) {
    const Vec3 tone = linear_colour(SKIN_TONES[skin % SKIN_TONES.size()]);
    const Vec3 reference = linear_colour(SKIN_TONES[REFERENCE_SKIN_TONE]);
    // Each channel's ratio to the reference tone is compressed by the 0.65 power and capped at
    // 1.2, with no lower bound: a ratio of 0.5 becomes about 0.637.
    const auto channel = [](float value, float ref) { return std::min(std::pow(value / ref, 0.65f), 1.2f); };
    return {channel(tone.x, reference.x), channel(tone.y, reference.y), channel(tone.z, reference.z), 1.0f};
}

Rgba garment_tint(const std::array<std::uint8_t, 3>& colour, const std::optional<std::uint32_t>& albedo,
                  std::span<const TextureAverage> averages) {
    // Stays 1, making the tint the plain linear colour, unless the albedo index is in range and
    // its average was measured; the 0.001 floor keeps a black average from dividing by zero.
    float luminance = 1.0f;
    if (albedo && *albedo < averages.size() && averages[*albedo].present != 0) {
        const Vec3 a = averages[*albedo].color;
        luminance = std::max(0.2126f * a.x + 0.7152f * a.y + 0.0722f * a.z, 0.001f);
    }
    const Vec3 c = linear_colour(colour);
    return {c.x / luminance, c.y / luminance, c.z / luminance, 1.0f};
}

std::size_t draw_level(float distance) {
    if (distance < LOD1_DISTANCE) return 0;
    return distance < LOD2_DISTANCE ? 1 : 2;
}

// Shadows never use level 0: they use level 1 within 9 m and level 2 beyond.
std::size_t shadow_level(float distance) { return distance < LOD1_DISTANCE ? 1 : 2; }

void draw_character(const CharacterLibrary& library, std::span<const TextureAverage> averages,
                    const Appearance& appearance, Vec3 feet, const LocomotionState& state, Vec3 camera,
                    std::vector<Mat4>& joints, std::vector<SceneDraw>& draws) {
    if (library.models.empty()) return;
    const CharacterModel& model = library.models[model_index(appearance.model, library.models.size())];

    // Every draw of this character points at this base, so it must be read before evaluate_pose
    // appends.
    const std::size_t joint_base = joints.size();
    evaluate_pose(model, state, joints);
    // The renderer skips an item whose 64 matrices would run past the list.
    if (joints.size() < joint_base + JOINT_PALETTE_SIZE) joints.resize(joint_base + JOINT_PALETTE_SIZE, IDENTITY_MAT4);

    const Mat4 transform = model_matrix(feet, state.facing);
    const Vec3 offset = feet - camera;
    const float distance = std::sqrt(dot(offset, offset));
    const std::size_t level = draw_level(distance);
    const std::size_t shadow = shadow_level(distance);
    // One box for the whole character, shared by every part.
    const Aabb world_bounds = transform_aabb(transform, grown(model.bounds, CULL_MARGIN));

    const Rgba skin = skin_tint(appearance.skin);
    const Rgba top = garment_tint(appearance.top, model.top_albedo, averages);
    const Rgba bottom = garment_tint(appearance.bottom, model.bottom_albedo, averages);

    for (const CharacterPart& part : model.parts) {
        if (level == 2 && part.fine_detail != 0) continue;
        const PartLod& lod = part.lods[level];
        if (lod.index_count == 0) continue;
        SceneDraw draw;
        switch (part.part_class) {
            case PartClass::skin: draw.tint = skin; break;
            case PartClass::top: draw.tint = top; break;
            case PartClass::bottom: draw.tint = bottom; break;
            case PartClass::untinted: break;
        }
        const bool garment = part.part_class == PartClass::top || part.part_class == PartClass::bottom;
        // Untinted parts keep the default tint and get no DRAW_USE_TINT flag.
        draw.flags = part.part_class != PartClass::untinted ? DRAW_USE_TINT : 0u;
        draw.transform = transform;
        draw.first_index = lod.first_index;
        draw.index_count = lod.index_count;
        draw.base_vertex = lod.base_vertex;
        draw.material = lod.material;
        draw.local_bounds = lod.bounds;
        draw.shadow_range = 1;
        // Shadow indices come from the shadow level, which can differ from the drawn level.
        draw.shadow_first_index = part.lods[shadow].first_index;
        draw.shadow_index_count = part.lods[shadow].index_count;
        draw.world_bounds = world_bounds;
        draw.joint_base = static_cast<std::uint32_t>(joint_base);
        draw.tint_texture_scale = part.tint_texture_scale;
        draw.tint_texture = garment ? 1 : 0;
        draw.skinned = 1;
        draw.no_shadow = part.fine_detail;
        draws.push_back(draw);
    }
}

}  // namespace ilvo

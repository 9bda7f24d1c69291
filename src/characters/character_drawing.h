#pragma once
// One character instance turned into the frame's draws: the model its look
// picks, its pose appended to the frame's joint matrices, a level of detail
// by camera distance, and skin and garment tints.

#include "characters/character_model.h"
#include "characters/locomotion.h"
#include "protocol/appearance.h"
#include "renderer/texture_average.h"
#include "scene/render_data.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace ilvo {

// sRGB, indexed by the look's skin byte modulo 10; row 2 tints by exactly 1.
constexpr std::array<std::array<std::uint8_t, 3>, 10> SKIN_TONES = {{
    {246, 237, 228},
    {243, 231, 219},
    {247, 234, 208},
    {234, 218, 186},
    {215, 189, 150},
    {160, 126, 86},
    {130, 92, 67},
    {96, 65, 52},
    {58, 49, 42},
    {41, 36, 32},
}};
constexpr std::size_t REFERENCE_SKIN_TONE = 2;

// Level 0 nearer than 9 m, level 1 nearer than 28 m, level 2 beyond.
constexpr float LOD1_DISTANCE = 9.0f;
constexpr float LOD2_DISTANCE = 28.0f;
constexpr float CULL_MARGIN = 0.6f;

// The renderer draws a skinned item only when this many matrices follow its
// joint base; every palette is padded to it.
constexpr std::size_t JOINT_PALETTE_SIZE = 64;

// The model a look's model byte picks among `count` loaded models.
std::size_t model_index(std::uint8_t model_byte, std::size_t count);

// The linear value of an sRGB byte.
float linear_channel(std::uint8_t c);

Rgba skin_tint(std::uint8_t skin);

// The garment colour divided by the luminance of its albedo's average
// colour when the model has that albedo and it was measured.
Rgba garment_tint(const std::array<std::uint8_t, 3>& colour, const std::optional<std::uint32_t>& albedo,
                  std::span<const TextureAverage> averages);

// Level of detail for drawing and for shadows at camera distance d.
std::size_t draw_level(float distance);
std::size_t shadow_level(float distance);

// Appends the character's palette (padded to JOINT_PALETTE_SIZE matrices) to
// `joints` and one draw per visible part to `draws`. With no model loaded
// nothing is appended.
void draw_character(const CharacterLibrary& library, std::span<const TextureAverage> averages,
                    const Appearance& appearance, Vec3 feet, const LocomotionState& state, Vec3 camera,
                    std::vector<Mat4>& joints, std::vector<SceneDraw>& draws);

}  // namespace ilvo

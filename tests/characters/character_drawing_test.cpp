/*
 * Tests the pieces that turn a character into draw records. These are model_index choosing a model
 * from a byte, the skin_tint and garment_tint colours, and level-of-detail choice by camera
 * distance. They end with draw_character, which appends a joint palette and one SceneDraw per part
 * to vectors shared across calls. The DrawCharacter fixture holds a library with
 * test::leg_model(), so successive draws in one test pile up in joints and draws, and later
 * indices count across characters.
 */
#include "characters/character_drawing.h"

#include "model_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace ilvo {
namespace {

using ::testing::IsEmpty;

// A byte below the count is used directly, otherwise byte % count: 7 with 2 models gives 1, and
// 255 with 1 model gives 0.
TEST(ModelIndex, ByteBelowTheCountElseModulo) {
    EXPECT_EQ(model_index(0, 2), 0u);
    EXPECT_EQ(model_index(1, 2), 1u);
    EXPECT_EQ(model_index(7, 2), 1u);
    EXPECT_EQ(model_index(0, 1), 0u);
    EXPECT_EQ(model_index(255, 1), 0u);
}

struct SkinCase {
    const char* name;
    std::uint8_t skin;
    Rgba tint;
};

class SkinTint : public ::testing::TestWithParam<SkinCase> {};

TEST_P(SkinTint, IsTheToneAgainstTheReference) {
    const Rgba tint = skin_tint(GetParam().skin);
    // All four channels, alpha included, are compared to within 0.0015.
    for (std::size_t c = 0; c < 4; ++c) EXPECT_NEAR(tint[c], GetParam().tint[c], 0.0015f) << c;
}

// Skin byte 12 reads as the reference tone, giving the same white as skin 2.
INSTANTIATE_TEST_SUITE_P(Tones, SkinTint,
                         ::testing::Values(SkinCase{"ReferenceToneByModulo", 12, {1, 1, 1, 1}},
                                           SkinCase{"Lightest", 0, {0.994f, 1.019f, 1.144f, 1}},
                                           SkinCase{"Darkest", 9, {0.088f, 0.082f, 0.086f, 1}}),
                         [](const auto& info) { return info.param.name; });

TEST(SkinTint, ReferenceToneIsExactlyOneAndNoChannelPassesTheCap) {
    EXPECT_EQ(skin_tint(2), (Rgba{1, 1, 1, 1}));
    // The red, green and blue channels of all 256 skin bytes stay at or below 1.2.
    for (int skin = 0; skin < 256; ++skin) {
        const Rgba tint = skin_tint(static_cast<std::uint8_t>(skin));
        for (std::size_t c = 0; c < 3; ++c) EXPECT_LE(tint[c], 1.2f);
    }
}

TEST(GarmentTint, DividedByTheMeasuredLuminanceOfItsAlbedo) {
    // 255 becomes 1 and 128 becomes linear_channel(128). The averages are indexed by albedo, and a
    // first field of 0 marks an average as not measured.
    const std::array<std::uint8_t, 3> colour{255, 128, 0};
    const float red = 1.0f;
    const float green = linear_channel(128);
    const std::vector<TextureAverage> averages{{1, {0.5f, 0.5f, 0.5f}}, {0, {0.1f, 0.1f, 0.1f}}, {1, {0, 0, 0}}};
    // Albedo 0 has a measured grey average of 0.5, so each channel is divided by 0.5.
    const Rgba measured = garment_tint(colour, 0u, averages);
    EXPECT_FLOAT_EQ(measured[0], red / 0.5f);
    EXPECT_FLOAT_EQ(measured[1], green / 0.5f);
    EXPECT_FLOAT_EQ(measured[3], 1.0f);
    // Not measured, no albedo, or an albedo past the list: the plain colour.
    for (const std::optional<std::uint32_t> albedo :
         {std::optional<std::uint32_t>(1u), std::optional<std::uint32_t>(), std::optional<std::uint32_t>(9u)}) {
        // Albedo 1 is unmeasured, nullopt has no albedo and 9 lies past the list's three entries.
        EXPECT_FLOAT_EQ(garment_tint(colour, albedo, averages)[0], red);
    }
    // A black average divides by 0.001 at most.
    EXPECT_FLOAT_EQ(garment_tint(colour, 2u, averages)[0], red / 0.001f);
}

struct LevelCase {
    const char* name;
    float distance;
    std::size_t level;
    std::size_t shadow;
};

class LevelOfDetail : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelOfDetail, ByCameraDistance) {
    // The draw level is 0 below 9 m, 1 from 9 m up to 28 m and 2 from 28 m. Shadows use the next
    // coarser level, capped at 2, and each threshold belongs to the farther level.
    EXPECT_EQ(draw_level(GetParam().distance), GetParam().level);
    EXPECT_EQ(shadow_level(GetParam().distance), GetParam().shadow);
}

INSTANTIATE_TEST_SUITE_P(Distances, LevelOfDetail,
                         ::testing::Values(LevelCase{"Near", 2.0f, 0, 1}, LevelCase{"ExactlyNineMetres", 9.0f, 1, 2},
                                           LevelCase{"JustUnderTwentyEight", 27.99f, 1, 2},
                                           LevelCase{"ExactlyTwentyEightMetres", 28.0f, 2, 2}),
                         [](const auto& info) { return info.param.name; });

class DrawCharacter : public ::testing::Test {
protected:
    DrawCharacter() { library.models = {test::leg_model()}; }

    // Each call appends to the fixture's joints and draws.
    void draw(Vec3 feet, Vec3 camera, const Appearance& look = {}) {
        draw_character(library, {}, look, feet, state, camera, joints, draws);
    }

    CharacterLibrary library;
    LocomotionState state;
    std::vector<Mat4> joints;
    std::vector<SceneDraw> draws;
};

TEST_F(DrawCharacter, NothingWithoutModels) {
    library.models.clear();
    draw({}, {0, 0, 5});
    EXPECT_THAT(joints, IsEmpty());
    EXPECT_THAT(draws, IsEmpty());
}

TEST_F(DrawCharacter, PalettesArePaddedSoTheLastCharacterIsStillDrawn) {
    draw({}, {0, 0, 5});
    draw({1, 0, 0}, {0, 0, 5});
    // Four joints each, padded to 64: the renderer needs 64 matrices after every joint base.
    ASSERT_EQ(joints.size(), 128u);
    EXPECT_EQ(draws.front().joint_base, 0u);
    EXPECT_EQ(draws.back().joint_base, 64u);
    EXPECT_EQ(joints[127], IDENTITY_MAT4);
}

TEST_F(DrawCharacter, CharacterBehindTheCameraStillAddsItsPalette) {
    // The palette is appended even for a character behind the camera.
    draw({0, 0, 10}, {0, 0, 0});
    EXPECT_EQ(joints.size(), 64u);
    EXPECT_FALSE(draws.empty());
}

TEST_F(DrawCharacter, PartsTakeTheirClassesTints) {
    Appearance look;
    look.skin = 9;
    look.top = {200, 0, 0};
    look.bottom = {0, 0, 200};
    draw({}, {0, 0, 5}, look);
    // At level 0 there are five parts. Part 0 takes the skin tint, parts 1 and 2 the top and
    // bottom garment tints on tint texture 1 at scale 4, part 3 is untinted and part 4 casts no
    // shadow.
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0].flags, DRAW_USE_TINT);
    EXPECT_EQ(draws[0].tint, skin_tint(9));
    EXPECT_EQ(draws[0].tint_texture, 0);
    EXPECT_EQ(draws[1].tint, garment_tint(look.top, std::nullopt, {}));
    EXPECT_EQ(draws[1].tint_texture, 1);
    EXPECT_FLOAT_EQ(draws[1].tint_texture_scale, 4.0f);
    EXPECT_EQ(draws[2].tint, garment_tint(look.bottom, std::nullopt, {}));
    EXPECT_EQ(draws[2].tint_texture, 1);
    EXPECT_EQ(draws[3].flags, 0u);
    EXPECT_EQ(draws[3].tint_texture, 0);
    for (const SceneDraw& d : draws) {
        EXPECT_EQ(d.skinned, 1);
        EXPECT_EQ(d.shadow_range, 1);
    }
    EXPECT_EQ(draws[3].no_shadow, 0);
    EXPECT_EQ(draws[4].no_shadow, 1);
}

TEST_F(DrawCharacter, LevelsAndShadowRangesByDistance) {
    draw({}, {0, 0, 5});   // level 0, shadows from level 1
    draw({}, {0, 0, 9});   // level 1, shadows from level 2
    draw({}, {0, 0, 28});  // level 2 without the fine-detail part
    // The counts are 5 + 5 + 4: at 28 m the fine-detail part is dropped. Draw 1 is the first
    // character's second part, level 0 at index 1000 with shadows from level 1 at 1100.
    ASSERT_EQ(draws.size(), 14u);
    EXPECT_EQ(draws[1].first_index, 1000u);
    EXPECT_EQ(draws[1].index_count, 30u);
    EXPECT_EQ(draws[1].shadow_first_index, 1100u);
    EXPECT_EQ(draws[1].shadow_index_count, 15u);
    EXPECT_EQ(draws[6].first_index, 1100u);
    EXPECT_EQ(draws[6].shadow_first_index, 1200u);
    // Draw 11 is the third character's second part, using level 2's indices from 1200.
    EXPECT_EQ(draws[11].first_index, 1200u);
    EXPECT_EQ(draws[11].index_count, 10u);
    EXPECT_EQ(draws[13].material, 3u);  // the untinted part; the fine-detail one is gone
    EXPECT_EQ(draws[1].material, 1u);
    EXPECT_EQ(draws[1].base_vertex, 7u);
}

TEST_F(DrawCharacter, EmptyLevelsAreSkipped) {
    // With the first part's level 1 emptied, the 10 m draw yields 4 draws instead of 5, making 5 +
    // 4 = 9.
    library.models[0].parts[0].lods[1].index_count = 0;
    draw({}, {0, 0, 5});
    draw({}, {0, 0, 10});
    EXPECT_EQ(draws.size(), 9u);
}

TEST_F(DrawCharacter, ModelFacesItsFacingAndItsBoundsGrowByTheMargin) {
    // With a quarter turn of facing, column 2 of the matrix, elements 8 to 10 and the model's +Z,
    // points along world +X, and element 12 is the x translation.
    state.facing = std::numbers::pi_v<float> / 2;  // looking along +X
    draw({10, 0, 0}, {0, 0, 0});
    ASSERT_FALSE(draws.empty());
    const Mat4& m = draws[0].transform;
    // The model's front, +Z, turns to +X.
    EXPECT_NEAR(m[8], 1.0f, 1e-6f);
    EXPECT_NEAR(m[10], 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(m[12], 10.0f);
    const Aabb& box = draws[0].world_bounds;
    // Model bounds x -0.3..0.3 and z -0.2..0.2, grown by 0.6 and turned a quarter.
    EXPECT_NEAR(box.min.x, 10.0f - 0.8f, 1e-5f);
    EXPECT_NEAR(box.max.z, 0.9f, 1e-5f);
    EXPECT_NEAR(box.min.y, -0.6f, 1e-5f);
    EXPECT_NEAR(box.max.y, 2.4f, 1e-5f);
}

}  // namespace
}  // namespace ilvo

// The generator's three character files, loaded as the client loads them.

#include "characters/character_loading.h"
#include "common/console.h"
#include "scene/scene.h"

#include "../support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace ilvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

// Compile-time folder of built assets; the character files sit in its characters subfolder, as the
// copy test below shows.
const std::filesystem::path ASSETS = ILVO_BUILT_ASSETS;

class GeneratedCharacters : public ::testing::Test {
protected:
    // Every test starts from one load_characters call into a fresh scene and library. console is a
    // member, so it already exists when SetUp runs and collects the load's output.
    void SetUp() override { load_characters(scene, library, ASSETS.string()); }

    ConsoleCapture console;
    Scene scene;
    CharacterLibrary library;
};

TEST_F(GeneratedCharacters, LoadWithTheirLinesAndTheSummary) {
    // A clean load leaves the error stream empty and writes exactly three output lines, in this
    // order: Sam, Maya, then the summary. The height patterns accept anything from 1.00 to 1.99 m.
    EXPECT_THAT(console.texts(Stream::err), IsEmpty());
    EXPECT_THAT(
        console.texts(Stream::out),
        ElementsAre(
            MatchesRegex(
                R"(Character Sam: 5 parts, 22 joints, height 1\.[0-9]{2} m, clips idle 3\.00s walk 1\.00s run 0\.70s)"),
            MatchesRegex(
                R"(Character Maya: 7 parts, 22 joints, height 1\.[0-9]{2} m, clips idle 3\.00s walk 1\.00s run 0\.70s)"),
            MatchesRegex(R"(Characters: 2 loaded \([0-9]+ triangles over all LODs\))")));
    ASSERT_EQ(library.models.size(), 2u);
    EXPECT_EQ(library.models[0].name, "Sam");
    EXPECT_EQ(library.models[1].name, "Maya");
}

TEST_F(GeneratedCharacters, BodiesDifferSoTheirPelvisRatioIsNotOne) {
    ASSERT_EQ(library.models.size(), 2u);
    const auto pelvis_height = [](const CharacterModel& model) {
        const auto& names = model.skeleton.names;
        // If no joint is named pelvis, find returns end and the index equals names.size(). at()
        // then throws and fails the test instead of reading out of range.
        const auto at = static_cast<std::size_t>(std::find(names.begin(), names.end(), "pelvis") - names.begin());
        return model.skeleton.rest_translations.at(at).y;
    };
    // The heights must differ by more than 5 %: pelvis heights of 0.95 and 1.00 give |0.95 - 1| =
    // 0.05, which fails.
    EXPECT_GT(std::fabs(pelvis_height(library.models[0]) / pelvis_height(library.models[1]) - 1.0f), 0.05f);
    for (const CharacterModel& model : library.models) {
        EXPECT_LE(model.skeleton.joint_count(), 64u);
        EXPECT_EQ(model.skeleton.foot_links.size(), 2u) << model.name;
        EXPECT_EQ(model.skeleton.foot_descendants.size(), 2u) << model.name;  // a toe under each foot
    }
}

TEST_F(GeneratedCharacters, EveryPartClassAndCoarserLevels) {
    for (const CharacterModel& model : library.models) {
        std::array<int, 4> classes{};
        int fine = 0;
        for (const CharacterPart& part : model.parts) {
            // part_class indexes the count array directly, so the first three classes must occur
            // exactly once each and the fourth at least twice.
            ++classes[static_cast<std::size_t>(part.part_class)];
            fine += part.fine_detail;
            // Level 1 must hold strictly fewer indices than level 0, while levels 1 and 2 may be
            // equal.
            EXPECT_LT(part.lods[1].index_count, part.lods[0].index_count) << model.name;
            EXPECT_LE(part.lods[2].index_count, part.lods[1].index_count) << model.name;
        }
        EXPECT_THAT(classes, ElementsAre(1, 1, 1, ::testing::Ge(2))) << model.name;
        EXPECT_GE(fine, 1) << model.name;
    }
}

TEST_F(GeneratedCharacters, GarmentAlbedosAreEmbeddedMeasuredAndScaled) {
    for (const CharacterModel& model : library.models) {
        for (const auto& albedo : {model.top_albedo, model.bottom_albedo}) {
            ASSERT_TRUE(albedo.has_value());
            const SceneTexture& texture = scene.textures[*albedo];
            EXPECT_NE(texture.embedded, nullptr);
            EXPECT_EQ(texture.wants_average, 1);
            EXPECT_EQ(texture.srgb, 1);
        }
        for (const CharacterPart& part : model.parts) {
            const bool garment = part.part_class == PartClass::top || part.part_class == PartClass::bottom;
            // Only tops and bottoms may carry a tint_texture_scale other than 1, and each of them
            // must.
            EXPECT_EQ(part.tint_texture_scale != 1.0f, garment);
        }
    }
}

TEST(GeneratedCharacterFiles, WithOneMissingNoCharacterLoads) {
    const test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "characters");
    // sam_walk.glb is among the files not copied. With it absent, the load must leave no models
    // and no vertices at all.
    for (const char* name : {"sam_run.glb", "maya_idle.glb"}) {
        std::filesystem::copy_file(ASSETS / "characters" / name, dir.path() / "characters" / name);
    }
    ConsoleCapture console;
    Scene scene;
    CharacterLibrary library;
    load_characters(scene, library, dir.path().string());
    EXPECT_THAT(library.models, IsEmpty());
    EXPECT_THAT(library.geometry.vertices, IsEmpty());
    const std::string folder = (dir.path() / "characters").string();
    // There are exactly two error lines. The first is a failure for sam_walk.glb, whose reason
    // after the colon is not checked; the second is the generator hint.
    EXPECT_THAT(console.texts(Stream::err),
                ElementsAre(::testing::StartsWith("Failed to load " + folder + "/sam_walk.glb: "),
                            "Character assets missing in " + folder + " (run ilvo_asset_gen)"));
    EXPECT_THAT(console.texts(Stream::out), IsEmpty());
}

// How far apart two poses are: the largest rotation angle between matching joints.
float pose_distance(const Pose& a, const Pose& b) {
    float largest = 0.0f;
    for (std::size_t j = 0; j < a.size(); ++j) {
        // q and -q are the same rotation, hence the absolute dot. The clamp stops rounding from
        // handing acos a value above 1. A quarter turn about one axis gives d = cos(pi/4) and an
        // angle of pi/2.
        const float d = std::min(std::fabs(quat_dot(a[j].rotation, b[j].rotation)), 1.0f);
        largest = std::max(largest, 2.0f * std::acos(d));
    }
    return largest;
}

TEST_F(GeneratedCharacters, ClipsLoopWithoutASeam) {
    for (const CharacterModel& model : library.models) {
        for (const AnimationClip* clip : {&model.idle, &model.walk, &model.run}) {
            float step = 0.0f;
            // step becomes the largest change between neighbouring frames. A clip of identical
            // frames leaves it at 0 and fails the next check; the 1.01 below allows rounding at
            // the seam.
            for (std::size_t f = 1; f < clip->frames.size(); ++f) {
                step = std::max(step, pose_distance(clip->frames[f - 1], clip->frames[f]));
            }
            EXPECT_GT(step, 0.0f) << model.name;
            // Closing the loop moves no more than any step within it.
            EXPECT_LE(pose_distance(clip->frames.back(), clip->frames.front()), step * 1.01f) << model.name;
        }
    }
}

}  // namespace
}  // namespace ilvo

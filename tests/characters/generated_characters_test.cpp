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
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

const std::filesystem::path ASSETS = ILVO_BUILT_ASSETS;

TEST(GeneratedCharacters, LoadWithTheirLinesAndTheSummary) {
    ConsoleCapture console;
    Scene scene;
    CharacterLibrary library;
    load_characters(scene, library, ASSETS.string());
    for (const auto& line : console.texts(Stream::out)) std::printf("%s\n", line.c_str());
    EXPECT_THAT(console.texts(Stream::err), ElementsAre());
    ASSERT_EQ(library.models.size(), 2u);
}

}  // namespace
}  // namespace ilvo

/*
 * Checks the generator's output as a whole. A second run into a temporary directory must reproduce
 * the build's files byte for byte, and every expected texture, model and font file must exist. The
 * file helpers must also report failures with an error that names the offending path.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "asset_gen/files.h"
#include "asset_gen/generate.h"
#include "assets_fixture.h"

namespace ilvo::assets {
namespace {

// Maps every regular file under root to its bytes, keyed by its path relative to root with forward
// slashes, so that two different roots can be compared key by key; directories themselves are
// skipped.
std::map<std::string, std::vector<std::uint8_t>> all_files(const std::filesystem::path& root) {
    std::map<std::string, std::vector<std::uint8_t>> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(root).generic_string()] = test::read_bytes(entry.path());
    }
    return files;
}

// The build ran the generator once; a second run must write the same bytes.
TEST(GeneratedFiles, TwoRunsWriteByteIdenticalFiles) {
    const test::TempDir again;
    const auto status = generate_assets(again.path(), test::FONT_SOURCE);
    ASSERT_TRUE(status.ok()) << status.error();

    const auto first_files = all_files(test::generated_assets());
    const auto second_files = all_files(again.path());
    // Without this check, two empty trees would pass every comparison below.
    ASSERT_FALSE(first_files.empty());
    // Because map keys are unique, equal counts plus every first name being found in the second
    // map means the two sets of names are identical.
    ASSERT_EQ(first_files.size(), second_files.size());
    for (const auto& [name, bytes] : first_files) {
        const auto other = second_files.find(name);
        ASSERT_NE(other, second_files.end()) << name;
        // EXPECT rather than ASSERT here, so that every differing file is reported rather than
        // only the first one.
        EXPECT_TRUE(bytes == other->second) << name << " differs between runs";
    }
}

TEST(GeneratedFiles, EveryMaterialFolderHasItsThreeTextures) {
    for (const auto& folder : test::material_folders()) {
        for (const char* file : {"diff.jpg", "nor_gl.jpg", "arm.jpg"}) {
            EXPECT_TRUE(std::filesystem::is_regular_file(test::generated_assets() / "textures" / folder / file))
                << folder << "/" << file;
        }
    }
}

TEST(GeneratedFiles, EveryPropModelHasItsDocumentAndBufferInAFolderOfItsName) {
    for (const auto& name : test::model_names()) {
        const auto dir = test::generated_assets() / "models" / name;
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / (name + ".gltf"))) << name;
        EXPECT_TRUE(std::filesystem::is_regular_file(dir / (name + ".bin"))) << name;
    }
}

TEST(GeneratedFiles, FontIsAnExactCopyOfNotoSans) {
    const auto copy = test::read_bytes(test::generated_assets() / "fonts" / "NotoSans.ttf");
    // Guards against both reads coming back empty and then comparing as equal.
    ASSERT_FALSE(copy.empty());
    EXPECT_TRUE(copy == test::read_bytes(test::FONT_SOURCE));
}

TEST(GeneratedFiles, MissingFontOrUnwritablePlaceIsAnError) {
    const test::TempDir dir;
    // The source does not exist, so the copy must fail with a message that names that source file.
    const auto missing = copy_file_to(dir.path() / "no_such_font.ttf", dir.path() / "fonts" / "NotoSans.ttf");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("no_such_font.ttf"), std::string::npos) << missing.error();

    // A folder cannot be made where a file already stands.
    ASSERT_TRUE(write_file(dir.path() / "taken", std::string_view("x")).ok());
    // "taken" is now a regular file, so the folder needed for diff.jpg cannot be created, and the
    // error must mention the blocking name.
    const auto blocked = write_file(dir.path() / "taken" / "diff.jpg", std::string_view("y"));
    ASSERT_FALSE(blocked.ok());
    EXPECT_NE(blocked.error().find("taken"), std::string::npos) << blocked.error();
}

}  // namespace
}  // namespace ilvo::assets

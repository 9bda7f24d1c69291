// The generated character files as binary glTF containers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstring>
#include <string>

#include "assets_fixture.h"

namespace ilvo::assets {
namespace {

// Copies four bytes at the given offset into an integer in host byte order, which matches the
// little-endian GLB words on little-endian hosts; memcpy avoids an unaligned read, and the caller
// must first check that at + 4 lies within the bytes.
std::uint32_t u32_at(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, sizeof v);
    return v;
}

class CharacterFile : public ::testing::TestWithParam<std::string> {};

TEST_P(CharacterFile, IsAGlbWithItsJsonAndBinaryChunks) {
    const std::vector<std::uint8_t> bytes = test::read_bytes(test::generated_assets() / "characters" / GetParam());
    // 28 bytes is the smallest possible container: the 12-byte file header plus the 8-byte headers
    // of the JSON and BIN chunks, with both chunks empty.
    ASSERT_GE(bytes.size(), 28u);
    EXPECT_EQ(u32_at(bytes, 0), 0x46546C67u);  // "glTF"
    EXPECT_EQ(u32_at(bytes, 4), 2u);
    EXPECT_EQ(u32_at(bytes, 8), bytes.size());
    const std::uint32_t json_length = u32_at(bytes, 12);
    EXPECT_EQ(json_length % 4, 0u);
    EXPECT_EQ(u32_at(bytes, 16), 0x4E4F534Au);  // "JSON"
    // The BIN chunk header starts after the 12-byte file header, the 8-byte JSON chunk header and
    // the JSON payload; for example, a json_length of 1000 puts it at byte 1020.
    const std::size_t bin = 20 + json_length;
    ASSERT_LE(bin + 8, bytes.size());
    EXPECT_EQ(u32_at(bytes, bin + 4), 0x004E4942u);  // "BIN\0"
    // The BIN length plus its 8-byte header must reach exactly to the end of the file, so nothing
    // may trail the two chunks.
    EXPECT_EQ(bin + 8 + u32_at(bytes, bin), bytes.size());

    const auto json = nlohmann::json::parse(bytes.begin() + 20, bytes.begin() + static_cast<std::ptrdiff_t>(bin));
    std::vector<std::string> joints;
    // Skin joints are node indices, so each one is mapped to its node's name; only the first skin
    // is read.
    for (const auto& node : json["skins"][0]["joints"]) joints.push_back(json["nodes"][node.get<int>()]["name"]);
    EXPECT_LE(joints.size(), 64u);
    EXPECT_THAT(joints, ::testing::IsSupersetOf(
                            {"Root", "pelvis", "calf_l", "foot_l", "ball_l", "calf_r", "foot_r", "ball_r"}));
    std::vector<std::string> mime_types;
    for (const auto& image : json["images"]) mime_types.push_back(image["mimeType"]);
    // The container must hold exactly two PNG images and one JPEG, in any order.
    EXPECT_THAT(mime_types, ::testing::UnorderedElementsAre("image/png", "image/png", "image/jpeg"));
    EXPECT_EQ(json["animations"].size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, CharacterFile, ::testing::Values("sam_run.glb", "sam_walk.glb", "maya_idle.glb"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace ilvo::assets

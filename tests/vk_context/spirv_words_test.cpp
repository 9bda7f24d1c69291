/*
 * Checks that spirv_words reads bytes as little-endian 32-bit words and drops any trailing bytes
 * that do not fill a word. It then checks every embedded shader: each name ends in .vert or .frag,
 * each byte count is a multiple of four, and each program has at least the five-word SPIR-V header
 * with the magic number first. The table's entry for a file must point at the same storage as its
 * named array.
 */
#include "vk_context/spirv_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shaders/embedded_shaders.h"

namespace ilvo {
namespace {

// The SPIR-V magic number, which is the first word of every SPIR-V module.
constexpr std::uint32_t SPIRV_MAGIC = 0x07230203u;

TEST(SpirvWords, LittleEndianWordsWithoutATrailingPartialWord) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint32_t> words;
    };
    // In "two words", {1,0,0,0} gives 1, and {0,0,0,0x80} gives 0x80000000 because the last byte
    // is the most significant.
    const Case cases[] = {
        {"empty", {}, {}},
        {"shorter than a word", {1, 2, 3}, {}},
        {"one word", {0x03, 0x02, 0x23, 0x07}, {SPIRV_MAGIC}},
        {"a partial word is dropped", {0x78, 0x56, 0x34, 0x12, 0xff, 0xff}, {0x12345678u}},
        {"two words", {1, 0, 0, 0, 0, 0, 0, 0x80}, {1u, 0x80000000u}},
    };
    for (const Case& c : cases) EXPECT_EQ(spirv_words(c.bytes), c.words) << c.name;
}

TEST(EmbeddedShaders, EveryProgramIsWholeSpirv) {
    ASSERT_FALSE(shaders::EMBEDDED_SHADERS.empty());
    for (const shaders::EmbeddedShader& shader : shaders::EMBEDDED_SHADERS) {
        const std::string name(shader.file_name);
        EXPECT_TRUE(name.ends_with(".vert") || name.ends_with(".frag")) << name;
        // Checked on its own, because spirv_words silently drops a partial word, so the word
        // checks alone would pass a truncated file.
        EXPECT_EQ(shader.bytes.size() % 4, 0u) << name;
        const std::vector<std::uint32_t> words = spirv_words(shader.bytes);
        ASSERT_GE(words.size(), 5u) << name << ": shorter than a SPIR-V header";
        EXPECT_EQ(words[0], SPIRV_MAGIC) << name;
    }
}

TEST(EmbeddedShaders, ProgramsAreNamedAfterTheirFiles) {
    // Compares addresses rather than contents, so the entry must share storage with
    // shaders::fullscreen_vert and not just hold equal bytes.
    const auto bytes_of = [](std::string_view file_name) -> const std::uint8_t* {
        for (const shaders::EmbeddedShader& shader : shaders::EMBEDDED_SHADERS) {
            if (shader.file_name == file_name) return shader.bytes.data();
        }
        return nullptr;
    };
    EXPECT_EQ(bytes_of("fullscreen.vert"), shaders::fullscreen_vert.data());
}

}  // namespace
}  // namespace ilvo

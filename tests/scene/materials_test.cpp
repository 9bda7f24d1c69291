/*
 * Checks the texture cache and the materials built on it. texture_cache_get and
 * solid_color_texture append a SceneTexture only for a key not yet in texture_cache. Files are
 * keyed by path plus #srgb or #unorm, and solid colours by their four bytes plus #1 or #0.
 * load_pbr_material appends a new material on every call but reaches its textures through that
 * cache. average_color reduces RGBA bytes to one linear colour.
 */
#include "scene/materials.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ilvo {
namespace {

TEST(TextureCache, OneTexturePerFileAndColourSpace) {
    Scene scene;
    const std::uint32_t a = texture_cache_get(scene, "assets/textures/rubble/diff.jpg", true);
    // The first call adds the entry; the second finds the same key and returns the same index.
    const std::uint32_t again = texture_cache_get(scene, "assets/textures/rubble/diff.jpg", true);
    // The same file in the other colour space is a second entry under its own key.
    const std::uint32_t linear = texture_cache_get(scene, "assets/textures/rubble/diff.jpg", false);
    EXPECT_EQ(a, again);
    EXPECT_NE(a, linear);
    ASSERT_EQ(scene.textures.size(), 2u);
    const SceneTexture& t = scene.textures[a];
    EXPECT_EQ(t.path, "assets/textures/rubble/diff.jpg");
    EXPECT_EQ(t.embedded, nullptr);
    EXPECT_EQ(t.color, 0xFFFF00FFu) << "opaque magenta where the file cannot be decoded";
    EXPECT_EQ(t.srgb, 1);
    EXPECT_EQ(t.wants_average, 0);
    EXPECT_EQ(scene.textures[linear].srgb, 0);
    EXPECT_EQ(scene.texture_cache.at("assets/textures/rubble/diff.jpg#srgb"), a);
    EXPECT_EQ(scene.texture_cache.at("assets/textures/rubble/diff.jpg#unorm"), linear);
}

TEST(TextureCache, SolidColoursAreKeyedByBytesAndColourSpace) {
    Scene scene;
    const std::uint32_t white = solid_color_texture(scene, OPAQUE_WHITE, true);
    EXPECT_EQ(solid_color_texture(scene, OPAQUE_WHITE, true), white);
    const std::uint32_t white_linear = solid_color_texture(scene, OPAQUE_WHITE, false);
    EXPECT_NE(white_linear, white);
    // The flat normal: red 128, green 128, blue 255, alpha 255, red in the lowest byte.
    const std::uint32_t flat = solid_color_texture(scene, 0xFFFF8080u, false);
    // Solid keys list the bytes from the lowest up, so 0xFFFF8080 reads 128,128,255,255. They end
    // in #1 or #0 for the colour space, not #srgb or #unorm.
    EXPECT_EQ(scene.texture_cache.at("solid:255,255,255,255#1"), white);
    EXPECT_EQ(scene.texture_cache.at("solid:255,255,255,255#0"), white_linear);
    EXPECT_EQ(scene.texture_cache.at("solid:128,128,255,255#0"), flat);
    const SceneTexture& t = scene.textures[flat];
    EXPECT_TRUE(t.path.empty());
    EXPECT_EQ(t.color, 0xFFFF8080u);
    // wants_average is 1 for solid colours, against 0 for the file texture above.
    EXPECT_EQ(t.wants_average, 1);
}

TEST(LoadPbrMaterial, TwoLoadsOfOneFolderShareTheirTextures) {
    Scene scene;
    // Each call appends a material, so the two loads give indices 0 and 1. The three maps,
    // folder/textures/name/diff.jpg, nor_gl.jpg and arm.jpg, are created once and shared.
    const std::uint32_t first = load_pbr_material(scene, "game/assets", "rock_boulder_dry");
    const std::uint32_t second = load_pbr_material(scene, "game/assets", "rock_boulder_dry");
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 1u);
    ASSERT_EQ(scene.textures.size(), 3u);
    const SceneMaterial& m = scene.materials[second];
    EXPECT_EQ(m.albedo_texture, scene.materials[first].albedo_texture);
    EXPECT_EQ(scene.textures[m.albedo_texture].path, "game/assets/textures/rock_boulder_dry/diff.jpg");
    EXPECT_EQ(scene.textures[m.albedo_texture].srgb, 1);
    EXPECT_EQ(scene.textures[m.normal_texture].path, "game/assets/textures/rock_boulder_dry/nor_gl.jpg");
    EXPECT_EQ(scene.textures[m.normal_texture].srgb, 0);
    EXPECT_EQ(scene.textures[m.arm_texture].path, "game/assets/textures/rock_boulder_dry/arm.jpg");
    EXPECT_EQ(m.base_color, (Rgba{1, 1, 1, 1}));
    // Folder materials keep metallic and roughness at 1 and take occlusion from the ARM map.
    EXPECT_EQ(m.metallic, 1.0f);
    EXPECT_EQ(m.roughness, 1.0f);
    EXPECT_EQ(m.alpha_threshold, 0.5f);
    EXPECT_EQ(m.normal_scale, 1.0f);
    EXPECT_EQ(m.occlusion_strength, 1.0f);
    EXPECT_EQ(m.alpha_mode, AlphaMode::opaque);
    EXPECT_EQ(m.double_sided, 0);
    EXPECT_EQ(m.occlusion_in_arm, 1);
}

TEST(AverageColor, Table) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> pixels;
        bool srgb;
        Vec3 expected;
    };
    std::vector<std::uint8_t> seven(7 * 4, 0);
    seven[0] = 255;  // first pixel opaque red, the six others opaque blue
    seven[3] = 255;
    for (int p = 1; p < 7; ++p) {
        seven[static_cast<std::size_t>(p) * 4 + 2] = 255;
        seven[static_cast<std::size_t>(p) * 4 + 3] = 255;
    }
    std::vector<std::uint8_t> eight = seven;  // the eighth pixel is taken too
    eight.insert(eight.end(), {0, 255, 0, 255});
    // Fully transparent input, or input without one whole 4-byte pixel, gives white. The seven-
    // and eight-pixel cases show that pixels 0 and 7 are read and pixels 1 to 6 are not. A linear
    // 51 is 51/255 = 0.2. In the alpha case only pixels 0 and 7 have alpha: red at weight 1 and
    // green at 85/255 = 1/3 give (1, 1/3, 0) / (4/3) = (0.75, 0.25, 0).
    const Case cases[] = {
        {"fully transparent", {10, 20, 30, 0, 40, 50, 60, 0}, true, {1, 1, 1}},
        {"no whole pixel", {255, 0, 0}, true, {1, 1, 1}},
        {"one opaque sRGB red pixel", {255, 0, 0, 255}, true, {1, 0, 0}},
        {"linear half grey stays as it is", {51, 51, 51, 255}, false, {0.2f, 0.2f, 0.2f}},
        {"seven pixels: only the first is taken", seven, true, {1, 0, 0}},
        {"eight pixels: the first and the eighth", eight, true, {0.5f, 0.5f, 0}},
        {"alpha weights the mean",
         {255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 85},
         false,
         {0.75f, 0.25f, 0}},
    };
    for (const Case& c : cases) {
        const Vec3 avg = average_color(c.pixels, c.srgb);
        EXPECT_FLOAT_EQ(avg.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(avg.y, c.expected.y) << c.name;
        EXPECT_FLOAT_EQ(avg.z, c.expected.z) << c.name;
    }
}

TEST(AverageColor, SrgbMidGreyIsDecodedToLinear) {
    const std::vector<std::uint8_t> grey{128, 128, 128, 255};
    // Marked sRGB, the byte 128 is decoded through the sRGB curve to about 0.216; unmarked, it is
    // only divided by 255.
    EXPECT_NEAR(average_color(grey, true).x, 0.2158605, 1e-6);
    EXPECT_NEAR(average_color(grey, false).x, 128.0 / 255.0, 1e-6);
}

}  // namespace
}  // namespace ilvo

// The scene upload on a real device (lavapipe under Xvfb), with validation
// on: any validation error fails the run.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../support/decoded_image.h"
#include "../support/gpu_suite.h"
#include "../support/image_readback.h"
#include "../support/temp_dir.h"
#include "renderer/scene_gpu.h"
#include "renderer/texture_decode.h"
#include "scene/assembly.h"
#include "swapchain/image_file.h"
#include "vk_context/vk_result.h"

namespace ilvo {
namespace {

using test::printed_by;
using test::texts_on;

// The renderer's material layout: albedo, normal and ARM maps at bindings 0 to 2.
VkDescriptorSetLayout make_material_layout(const VkContext& context) {
    // Each of the three bindings holds one combined image sampler, read only by the fragment
    // stage, so a material set needs exactly three image descriptors.
    std::array<VkDescriptorSetLayoutBinding, 3> bindings{};
    for (std::uint32_t b = 0; b < 3; ++b) {
        bindings[b] = {b, VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, 1, VK_SHADER_STAGE_FRAGMENT_BIT, nullptr};
    }
    VkDescriptorSetLayoutCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
    info.bindingCount = 3;
    info.pBindings = bindings.data();
    VkDescriptorSetLayout layout = VK_NULL_HANDLE;
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros return from the enclosing
    // function, so they only compile in void functions; a failed create is reported and the handle
    // is returned as it is.
    EXPECT_EQ(vkCreateDescriptorSetLayout(context.device, &info, nullptr, &layout), VK_SUCCESS);
    return layout;
}

// Makes a texture with no path and no bytes, just a colour. wants_average asks the upload for an
// average entry. The fallback test reads 0xFF336699 back as the bytes 99 66 33 FF, lowest byte
// first.
SceneTexture solid(std::uint32_t color) {
    SceneTexture texture;
    texture.color = color;
    texture.wants_average = 1;
    return texture;
}

// An encoded image of one colour, as a character model file would hold it.
SceneTexture embedded_png(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> color,
                          const std::string& scratch) {
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t{width} * height * 4);
    // Repeats the four colour bytes once per pixel, giving width × height × 4 bytes of tightly
    // packed RGBA for the writer.
    for (std::uint32_t i = 0; i < width * height; ++i) pixels.insert(pixels.end(), color.begin(), color.end());
    EXPECT_TRUE(write_image_file(scratch, width, height, pixels).ok());
    SceneTexture texture;
    // Sets the path as well as the encoded bytes read back from that file, so the upload gets a
    // file's contents, not raw pixels.
    texture.path = scratch;
    texture.embedded = std::make_shared<const std::vector<std::uint8_t>>(test::read_file_bytes(scratch));
    return texture;
}

class SceneUploadGpu : public test::GpuSuite {
protected:
    // Runs upload_scene with empty skinned geometry and puts every console line it prints into
    // lines, replacing whatever the caller passed in.
    Result<SceneGpu> upload(SceneRenderData& scene, std::optional<unsigned> processors,
                            std::vector<ConsoleLine>& lines) {
        SkinnedGeometry skinned;
        // Held in an optional so the result can be built inside the lambda that printed_by runs,
        // then moved out afterwards.
        std::optional<Result<SceneGpu>> result;
        lines = printed_by([&] { result.emplace(upload_scene(context(), scene, skinned, processors)); });
        return std::move(*result);
    }

    std::vector<std::uint8_t> read_level(const GpuImage& image, std::uint32_t level, std::uint32_t width,
                                         std::uint32_t height) {
        // Reads one mip level back at 4 bytes per texel, so the result holds width × height × 4
        // bytes.
        return test::read_image_level(context(), image.image, level, width, height, 4);
    }
};

TEST_F(SceneUploadGpu, TheWholeCityGoesUpWithItsTexturesAndMaterials) {
    Scene scene = build_scene(ILVO_BUILT_ASSETS);
    const std::size_t texture_count = scene.textures.size();
    ASSERT_GT(texture_count, 0u);
    ASSERT_FALSE(scene.vertices.empty());
    // Measured before the upload, because upload_scene empties scene.vertices and scene.indices,
    // as the checks below show.
    const std::size_t vertex_bytes = scene.vertices.size() * sizeof(SceneVertex);

    std::vector<ConsoleLine> lines;
    Result<SceneGpu> uploaded = upload(scene, 8, lines);
    ASSERT_TRUE(uploaded.ok()) << uploaded.error();
    SceneGpu gpu = std::move(*uploaded);

    const std::vector<std::string> out = texts_on(lines, Stream::out);
    ASSERT_FALSE(out.empty());
    // With 8 processors, progress is printed every 16 textures and once at the end. For example,
    // 40 textures print 16, 32 and 40, which is (40 + 15) / 16 = 3 lines. A first line reading 16
    // needs the built assets to hold at least 16 textures.
    EXPECT_EQ(out.front(), fmt::format("Textures: 16 / {}", texture_count));
    EXPECT_EQ(out.back(), fmt::format("Textures: {} / {}", texture_count, texture_count));
    EXPECT_EQ(out.size(), (texture_count + 15) / 16);
    EXPECT_EQ(texts_on(lines, Stream::err), std::vector<std::string>{}) << "every texture file decodes";

    EXPECT_TRUE(scene.vertices.empty());
    EXPECT_TRUE(scene.indices.empty());
    EXPECT_EQ(gpu.vertex_buffer.size, vertex_bytes);
    EXPECT_EQ(gpu.vertex_buffer.mapped, nullptr) << "device-local";
    EXPECT_NE(gpu.index_buffer.buffer, VK_NULL_HANDLE);
    EXPECT_EQ(gpu.skinned_vertex_buffer.buffer, VK_NULL_HANDLE) << "no characters";
    ASSERT_EQ(gpu.gpu_textures.size(), texture_count);
    for (const GpuImage& image : gpu.gpu_textures) EXPECT_NE(image.view, VK_NULL_HANDLE);
    ASSERT_EQ(gpu.texture_averages.size(), texture_count);
    // Every texture gets an average slot, flagged present exactly when that texture asked for one.
    for (std::size_t i = 0; i < texture_count; ++i) {
        EXPECT_EQ(gpu.texture_averages[i].present, scene.textures[i].wants_average) << "texture " << i;
    }
    EXPECT_NE(gpu.texture_sampler, VK_NULL_HANDLE);

    const VkDescriptorSetLayout layout = make_material_layout(context());
    // Descriptors are made after the upload from its images and sampler, one set per material,
    // against the test's own layout.
    const Status described = create_scene_descriptors(context(), scene.materials, layout, gpu);
    EXPECT_TRUE(described.ok()) << described.error();
    EXPECT_EQ(gpu.material_sets.size(), scene.materials.size());
    for (const VkDescriptorSet set : gpu.material_sets) EXPECT_NE(set, VK_NULL_HANDLE);

    // destroy_scene_gpu releases what the upload made and resets its handles, as the checks below
    // show. The layout belongs to the test, so the test destroys it separately.
    destroy_scene_gpu(context(), gpu);
    vkDestroyDescriptorSetLayout(context().device, layout, nullptr);
    EXPECT_EQ(gpu.vertex_buffer.buffer, VK_NULL_HANDLE);
    EXPECT_TRUE(gpu.gpu_textures.empty());
}

TEST_F(SceneUploadGpu, AnEmptySceneMakesNoBuffersNoPoolAndNoProgressLine) {
    SceneRenderData scene;
    std::vector<ConsoleLine> lines;
    Result<SceneGpu> uploaded = upload(scene, 8, lines);
    ASSERT_TRUE(uploaded.ok()) << uploaded.error();
    SceneGpu gpu = std::move(*uploaded);
    // With no textures and no geometry there is no progress line, no error line and no buffer.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(gpu.vertex_buffer.buffer, VK_NULL_HANDLE);
    EXPECT_EQ(gpu.index_buffer.buffer, VK_NULL_HANDLE);
    EXPECT_NE(gpu.texture_sampler, VK_NULL_HANDLE) << "the sampler is made all the same";

    const VkDescriptorSetLayout layout = make_material_layout(context());
    // With no materials, create_scene_descriptors succeeds without making a pool or any set.
    const Status described = create_scene_descriptors(context(), scene.materials, layout, gpu);
    EXPECT_TRUE(described.ok()) << described.error();
    EXPECT_EQ(gpu.material_pool, VK_NULL_HANDLE);
    EXPECT_TRUE(gpu.material_sets.empty());
    destroy_scene_gpu(context(), gpu);
    vkDestroyDescriptorSetLayout(context().device, layout, nullptr);
}

TEST_F(SceneUploadGpu, TexturesBecomeMipmappedImagesOrTheirFallbackColour) {
    test::TempDir dir;
    SceneRenderData scene;
    scene.vertices.resize(3);
    scene.indices = {0, 1, 2};
    scene.textures.push_back(solid(0xFF336699u));  // 0: a solid colour
    SceneTexture missing;                          // 1: a file that is not there
    // The path lies under a fresh temporary directory, so the file does not exist and its load
    // fails with ENOENT.
    missing.path = (dir.path() / "gone.jpg").string();
    missing.srgb = 1;
    missing.wants_average = 1;
    scene.textures.push_back(missing);
    // 2: a 2048 x 1024 image: 12 levels, every one of them its colour.
    scene.textures.push_back(embedded_png(2048, 1024, {10, 200, 30, 255}, (dir.path() / "big.png").string()));
    scene.textures.push_back(SceneTexture{});                                                // 3: nothing at all
    for (std::uint32_t i = 0; i < 5; ++i) scene.textures.push_back(solid(0xFF000000u | i));  // 4 to 8
    SceneMaterial material;
    // The one material binds the decoded image, the solid colour and the missing file, so each
    // kind of texture ends up in a descriptor set.
    material.albedo_texture = 2;
    material.normal_texture = 0;
    material.arm_texture = 1;
    scene.materials.push_back(material);

    std::vector<ConsoleLine> lines;
    // One processor still decodes on 2 threads, in chunks of 4.
    Result<SceneGpu> uploaded = upload(scene, 1, lines);
    ASSERT_TRUE(uploaded.ok()) << uploaded.error();
    SceneGpu gpu = std::move(*uploaded);
    // In chunks of 4 over 9 textures, progress is printed after textures 0 to 3, after 4 to 7, and
    // after the lone texture 8.
    EXPECT_EQ(texts_on(lines, Stream::out),
              (std::vector<std::string>{"Textures: 4 / 9", "Textures: 8 / 9", "Textures: 9 / 9"}));
    // A failed load prints its path and the system's reason on the error stream, and the upload
    // still succeeds; texture 1 reads back as magenta below.
    EXPECT_EQ(texts_on(lines, Stream::err), std::vector<std::string>{fmt::format("Texture load failed: {} ({})",
                                                                                 missing.path, std::strerror(ENOENT))});

    struct Case {
        const char* name;
        std::uint32_t texture;
        std::uint32_t level;
        std::uint32_t width;
        std::uint32_t height;
        std::array<std::uint8_t, 4> color;
    };
    // Each mip level halves both sides. 2048 × 1024 has 12 levels: level 10 is 2048 >> 10 = 2 by
    // 1024 >> 10 = 1, and level 11 is 1 × 1.
    const Case cases[] = {
        {"a solid colour is one pixel of it", 0, 0, 1, 1, {0x99, 0x66, 0x33, 0xFF}},
        {"a missing file is opaque magenta", 1, 0, 1, 1, {255, 0, 255, 255}},
        {"an image keeps its pixels", 2, 0, 2048, 1024, {10, 200, 30, 255}},
        {"level 10 of 2048 x 1024 is 2 x 1", 2, 10, 2, 1, {10, 200, 30, 255}},
        {"level 11 is 1 x 1", 2, 11, 1, 1, {10, 200, 30, 255}},
        {"neither path nor bytes is its colour, magenta", 3, 0, 1, 1, {255, 0, 255, 255}},
        {"a later chunk's texture, from the reused staging buffer", 5, 0, 1, 1, {1, 0, 0, 255}},
        {"the last chunk's texture", 8, 0, 1, 1, {4, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = read_level(gpu.gpu_textures[c.texture], c.level, c.width, c.height);
        ASSERT_EQ(bytes.size(), std::size_t{c.width} * c.height * 4) << c.name;
        // Checks every 97th texel, starting at the first, instead of all two million of the big
        // image; a 1 × 1 level is checked at its single texel.
        for (std::size_t i = 0; i < bytes.size(); i += 4 * 97) {
            for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(bytes[i + k], c.color[k]) << c.name << ", byte " << i + k;
        }
    }

    ASSERT_EQ(gpu.texture_averages.size(), 9u);
    // Texture 1 failed and asked for an average, so its average is the magenta fallback colour:
    // red 1, green 0.
    EXPECT_EQ(gpu.texture_averages[1].present, 1u) << "a failed texture's average is its colour's";
    EXPECT_FLOAT_EQ(gpu.texture_averages[1].color.x, 1.0f);
    EXPECT_FLOAT_EQ(gpu.texture_averages[1].color.y, 0.0f);
    // Textures 2 and 3 never set wants_average, so neither gets an average, not even the decoded
    // image.
    EXPECT_EQ(gpu.texture_averages[2].present, 0u);
    EXPECT_EQ(gpu.texture_averages[3].present, 0u);

    const VkDescriptorSetLayout layout = make_material_layout(context());
    const Status described = create_scene_descriptors(context(), scene.materials, layout, gpu);
    EXPECT_TRUE(described.ok()) << described.error();
    destroy_scene_gpu(context(), gpu);
    vkDestroyDescriptorSetLayout(context().device, layout, nullptr);
}

TEST_F(SceneUploadGpu, CharactersGeometryGoesUpWhenThereIsAny) {
    SceneRenderData scene;
    SkinnedGeometry skinned;
    skinned.vertices.resize(4);
    // Each vertex has twelve skin attribute elements; the 48-byte skin buffer below shows that
    // each element is one byte.
    skinned.skin_attributes.resize(4 * 12);
    skinned.indices = {0, 1, 2, 2, 3, 0};
    std::optional<Result<SceneGpu>> result;
    printed_by([&] { result.emplace(upload_scene(context(), scene, skinned, 2)); });
    ASSERT_TRUE(result->ok()) << result->error();
    SceneGpu gpu = std::move(**result);
    // The buffer sizes follow the inputs: 4 vertices, 48 attribute bytes, and 6 indices of 4 bytes
    // each, which is 24.
    EXPECT_EQ(gpu.skinned_vertex_buffer.size, 4 * sizeof(SceneVertex));
    EXPECT_EQ(gpu.skin_buffer.size, 48u);
    EXPECT_EQ(gpu.skinned_index_buffer.size, 24u);
    // As with the scene geometry, the upload empties the skinned arrays it moves to the GPU.
    EXPECT_TRUE(skinned.vertices.empty());
    EXPECT_TRUE(skinned.skin_attributes.empty());
    EXPECT_TRUE(skinned.indices.empty());
    EXPECT_EQ(gpu.vertex_buffer.buffer, VK_NULL_HANDLE) << "the scene itself had no geometry";
    destroy_scene_gpu(context(), gpu);
}

}  // namespace
}  // namespace ilvo

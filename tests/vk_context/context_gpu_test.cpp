// The Vulkan context and memory helpers on a real device (lavapipe under
// Xvfb), with validation on: any validation error fails the run.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "../support/gpu_suite.h"
#include "shaders/embedded_shaders.h"
#include "vk_context/gpu_memory.h"
#include "vk_context/image_barrier.h"
#include "vk_context/one_shot.h"
#include "vk_context/shader_module.h"
#include "vk_context/vk_context.h"

namespace ilvo {
namespace {

using test::texts_on;

class VkContextGpu : public test::GpuSuite {};

TEST_F(VkContextGpu, CreationPrintsTheGpuLineAndRunsWithValidation) {
    const std::string name(context().properties.deviceName);
    EXPECT_EQ(texts_on(creation_lines(), Stream::out), std::vector<std::string>{"GPU: " + name});
    EXPECT_EQ(texts_on(creation_lines(), Stream::err), std::vector<std::string>{})
        << "the validation layer is installed";
    EXPECT_NE(context().messenger, VK_NULL_HANDLE);
    EXPECT_NE(context().queue, VK_NULL_HANDLE);
    EXPECT_NE(context().transient_pool, VK_NULL_HANDLE);
    EXPECT_GE(context().properties.apiVersion, VK_API_VERSION_1_2);
}

TEST_F(VkContextGpu, BuffersAreMappedOnlyWhenHostVisible) {
    struct Case {
        const char* name;
        VkMemoryPropertyFlags properties;
        bool mapped;
    };
    const Case cases[] = {
        {"device-local only", VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT, false},
        {"host-visible and coherent", VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, true},
    };
    for (const Case& c : cases) {
        Result<GpuBuffer> buffer = create_gpu_buffer(context(), 4096, VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT, c.properties);
        ASSERT_TRUE(buffer.ok()) << c.name << ": " << buffer.error();
        EXPECT_EQ(buffer->mapped != nullptr, c.mapped) << c.name;
        EXPECT_EQ(buffer->size, 4096u) << c.name;
        destroy_gpu_buffer(context(), *buffer);
        EXPECT_EQ(buffer->buffer, VK_NULL_HANDLE) << c.name;
    }
}

TEST_F(VkContextGpu, AnEmptyBufferIsAnErrorNotAnInvalidCall) {
    const Result<GpuBuffer> buffer =
        create_gpu_buffer(context(), 0, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
    ASSERT_FALSE(buffer.ok());
    EXPECT_EQ(buffer.error(), "Cannot create an empty GPU buffer");
}

// On a device that shares the host's memory the bytes are written in place,
// large lists on huge pages; elsewhere they go through a staging buffer.
TEST_F(VkContextGpu, UploadedBytesArriveInAnUnmappedDeviceBuffer) {
    struct Case {
        const char* name;
        std::size_t size;
    };
    const Case cases[] = {
        {"a few bytes", 1000},
        {"several huge pages and a partial one", (std::size_t{5} << 20) + 3},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes(c.size);
        std::iota(bytes.begin(), bytes.end(), std::uint8_t{7});
        Result<GpuBuffer> uploaded = upload_to_device_buffer(context(), bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT);
        ASSERT_TRUE(uploaded.ok()) << c.name << ": " << uploaded.error();
        EXPECT_EQ(uploaded->mapped, nullptr) << c.name;

        Result<GpuBuffer> readback =
            create_gpu_buffer(context(), bytes.size(), VK_BUFFER_USAGE_TRANSFER_DST_BIT,
                              VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT);
        ASSERT_TRUE(readback.ok()) << c.name << ": " << readback.error();
        Result<VkCommandBuffer> commands = begin_one_shot_commands(context());
        ASSERT_TRUE(commands.ok()) << commands.error();
        const VkBufferCopy region{0, 0, bytes.size()};
        vkCmdCopyBuffer(*commands, uploaded->buffer, readback->buffer, 1, &region);
        const Status ended = end_one_shot_commands(context(), *commands);
        ASSERT_TRUE(ended.ok()) << ended.error();
        EXPECT_EQ(std::memcmp(readback->mapped, bytes.data(), bytes.size()), 0) << c.name;

        destroy_gpu_buffer(context(), *readback);
        destroy_gpu_buffer(context(), *uploaded);
    }
}

TEST_F(VkContextGpu, ImagesOfTheRenderTargetKinds) {
    struct Case {
        const char* name;
        GpuImageDesc desc;
    };
    const Case cases[] = {
        {"lazily allocated MSAA colour, where the GPU may have no lazy memory",
         {.width = 1920,
          .height = 1080,
          .samples = VK_SAMPLE_COUNT_4_BIT,
          .format = VK_FORMAT_B8G8R8A8_SRGB,
          .usage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSIENT_ATTACHMENT_BIT,
          .prefer_lazy = true}},
        {"sampled depth",
         {.width = 640,
          .height = 360,
          .format = VK_FORMAT_D32_SFLOAT,
          .usage = VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT,
          .aspect = VK_IMAGE_ASPECT_DEPTH_BIT}},
        {"a texture with its whole mip chain",
         {.width = 256,
          .height = 256,
          .mip_levels = 9,
          .format = VK_FORMAT_R8G8B8A8_SRGB,
          .usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT}},
    };
    for (const Case& c : cases) {
        Result<GpuImage> image = create_gpu_image(context(), c.desc);
        ASSERT_TRUE(image.ok()) << c.name << ": " << image.error();
        EXPECT_NE(image->view, VK_NULL_HANDLE) << c.name;
        destroy_gpu_image(context(), *image);
    }
}

// Images sharing one allocation must not overlap: each is filled with its own
// byte, all in one submission, and each reads back whole and unmixed.
TEST_F(VkContextGpu, ImagesInOneBlockKeepTheirOwnPixels) {
    const VkImageUsageFlags usage =
        VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
    const std::vector<GpuImageDesc> descs{
        {.width = 64, .height = 64, .format = VK_FORMAT_R8G8B8A8_UNORM, .usage = usage},
        {.width = 30, .height = 17, .mip_levels = 5, .format = VK_FORMAT_R8G8B8A8_SRGB, .usage = usage},
        {.width = 128, .height = 128, .mip_levels = 8, .format = VK_FORMAT_R8G8B8A8_UNORM, .usage = usage},
    };
    Result<ImageBlock> block = create_image_block(context(), descs);
    ASSERT_TRUE(block.ok()) << block.error();
    ASSERT_EQ(block->images.size(), descs.size());
    ASSERT_NE(block->memory, VK_NULL_HANDLE);

    VkDeviceSize bytes = 0;
    for (const GpuImageDesc& desc : descs) bytes += VkDeviceSize{desc.width} * desc.height * 4;
    constexpr VkMemoryPropertyFlags mapped = VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
    Result<GpuBuffer> source = create_gpu_buffer(context(), bytes, VK_BUFFER_USAGE_TRANSFER_SRC_BIT, mapped);
    Result<GpuBuffer> readback = create_gpu_buffer(context(), bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT, mapped);
    ASSERT_TRUE(source.ok() && readback.ok());
    Result<VkCommandBuffer> commands = begin_one_shot_commands(context());
    ASSERT_TRUE(commands.ok()) << commands.error();
    // Every image is written before any is read back.
    std::vector<VkBufferImageCopy> regions;
    VkDeviceSize offset = 0;
    for (std::size_t i = 0; i < descs.size(); ++i) {
        const VkDeviceSize size = VkDeviceSize{descs[i].width} * descs[i].height * 4;
        std::memset(static_cast<std::uint8_t*>(source->mapped) + offset, static_cast<int>(0x11 * (i + 1)), size);
        VkBufferImageCopy& region = regions.emplace_back();
        region.bufferOffset = offset;
        region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
        region.imageExtent = {descs[i].width, descs[i].height, 1};
        const VkImage image = block->images[i].image;
        change_image_layout(*commands, image, 0, descs[i].mip_levels, NEW_TO_TRANSFER_DST);
        vkCmdCopyBufferToImage(*commands, source->buffer, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
        offset += size;
    }
    for (std::size_t i = 0; i < descs.size(); ++i) {
        const VkImage image = block->images[i].image;
        change_image_layout(*commands, image, 0, 1, TRANSFER_DST_TO_SRC);
        vkCmdCopyImageToBuffer(*commands, image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, readback->buffer, 1,
                               &regions[i]);
    }
    const Status ended = end_one_shot_commands(context(), *commands);
    ASSERT_TRUE(ended.ok()) << ended.error();
    EXPECT_EQ(std::memcmp(readback->mapped, source->mapped, bytes), 0);

    destroy_gpu_buffer(context(), *source);
    destroy_gpu_buffer(context(), *readback);
    destroy_image_block(context(), *block);
    EXPECT_EQ(block->memory, VK_NULL_HANDLE);
    EXPECT_TRUE(block->images.empty());
}

TEST_F(VkContextGpu, EveryEmbeddedShaderMakesAModule) {
    for (const shaders::EmbeddedShader& shader : shaders::EMBEDDED_SHADERS) {
        const Result<VkShaderModule> module = create_shader_module(context(), shader.bytes);
        ASSERT_TRUE(module.ok()) << shader.file_name << ": " << module.error();
        vkDestroyShaderModule(context().device, *module, nullptr);
    }
}

}  // namespace
}  // namespace ilvo

// The baked sky's upload on a real device (lavapipe under Xvfb), with
// validation on: any validation error fails the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/gpu_suite.h"
#include "atmosphere/sky_texture.h"

namespace ilvo {
namespace {

using test::printed_by;
using test::texts_on;

// GpuSuite provides the device context() used to bake, upload and destroy.
class SkyTextureGpu : public test::GpuSuite {};

TEST_F(SkyTextureGpu, BakesUploadsAndReleases) {
    SkyTexture sky;
    // printed_by collects the console lines printed while the lambda runs. An ASSERT failing in it
    // leaves only the lambda, so the later ASSERTs guard the rest.
    const std::vector<ConsoleLine> lines = printed_by([&] {
        Result<SkyTexture> made = bake_sky_texture(context(), bake_game_sky());
        ASSERT_TRUE(made.ok()) << made.error();
        sky = std::move(*made);
    });
    const std::vector<std::string> out = texts_on(lines, Stream::out);
    // The bake prints exactly one line on the out stream.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].rfind("Sky baked in ", 0), 0u) << out[0];
    EXPECT_NE(out[0].find(" ms (7 levels, sun ["), std::string::npos) << out[0];
    ASSERT_EQ(sky.bake.levels.size(), 7u);
    ASSERT_NE(sky.image.image, VK_NULL_HANDLE);
    ASSERT_NE(sky.sampler, VK_NULL_HANDLE);

    // Destroying nulls the image and sampler handles but leaves the CPU-side bake in place.
    destroy_sky_texture(context(), sky);
    EXPECT_EQ(sky.image.image, VK_NULL_HANDLE);
    EXPECT_EQ(sky.sampler, VK_NULL_HANDLE);
    EXPECT_EQ(sky.bake.levels.size(), 7u) << "the bake stays with its owner";
}

}  // namespace
}  // namespace ilvo

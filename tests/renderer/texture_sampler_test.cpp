/*
 * Checks the sampler anisotropy chosen from the device type and the device's own limit: the limit
 * capped at 16, and 0 for a CPU device. Each case's name field becomes the suffix of its generated
 * test name.
 */
#include <gtest/gtest.h>

#include "renderer/texture_upload.h"

namespace ilvo {
namespace {

struct AnisotropyCase {
    const char* name;
    VkPhysicalDeviceType type;
    float device_limit;
    float expected;
};

class TextureAnisotropy : public ::testing::TestWithParam<AnisotropyCase> {};

TEST_P(TextureAnisotropy, FollowsTheDevice) {
    const AnisotropyCase& c = GetParam();
    EXPECT_EQ(texture_anisotropy(c.type, c.device_limit), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, TextureAnisotropy,
    ::testing::Values(AnisotropyCase{"DiscreteUpToSixteen", VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 16.0f, 16.0f},
                      AnisotropyCase{"IntegratedCappedAtSixteen", VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU, 64.0f, 16.0f},
                      AnisotropyCase{"DeviceLimitBelowSixteen", VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 8.0f, 8.0f},
                      AnisotropyCase{"CpuDeviceHasNone", VK_PHYSICAL_DEVICE_TYPE_CPU, 16.0f, 0.0f}),
    [](const ::testing::TestParamInfo<AnisotropyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ilvo

/*
 * Runs choose_gpu on plain GpuDescription values, so no device is needed. A GPU is eligible only
 * with a queue family that does both graphics and presentation, 4x colour and depth MSAA, and
 * sampler anisotropy. Among eligible GPUs a discrete one wins, ties go to the first enumerated,
 * and the chosen family is the first index that does both. Refusals are told apart by their text:
 * an empty list gets one message, and a list with no eligible GPU gets another.
 */
#include "vk_context/gpu_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ilvo {
namespace {

// By these names, the two flags are graphics, then presentation.
const QueueFamilyDescription GRAPHICS_PRESENT{true, true};
const QueueFamilyDescription GRAPHICS_ONLY{true, false};
const QueueFamilyDescription PRESENT_ONLY{false, true};

// Meets every requirement with one combined family, so only discreteness varies between the
// devices built here.
GpuDescription usable(bool discrete) {
    return {.discrete = discrete,
            .queue_families = {GRAPHICS_PRESENT},
            .colour_msaa_4x = true,
            .depth_msaa_4x = true,
            .sampler_anisotropy = true};
}

// A pointer to member lets one helper clear any single bool requirement. It starts from a discrete
// GPU, which shows that being discrete does not rescue an ineligible device.
GpuDescription without(bool GpuDescription::*feature) {
    GpuDescription device = usable(true);
    device.*feature = false;
    return device;
}

GpuDescription with_families(std::vector<QueueFamilyDescription> families) {
    GpuDescription device = usable(false);
    device.queue_families = std::move(families);
    return device;
}

// Used whenever devices exist but none qualify, whatever the missing requirement.
constexpr const char* NO_ELIGIBLE = "No GPU with graphics+present, samplerAnisotropy and 4x MSAA";

TEST(ChooseGpu, Refusals) {
    struct Case {
        const char* name;
        std::vector<GpuDescription> devices;
        std::string error;
    };
    const Case cases[] = {
        {"no device at all", {}, "No Vulkan capable GPU found"},
        {"only GPU lacks 4x colour samples", {without(&GpuDescription::colour_msaa_4x)}, NO_ELIGIBLE},
        {"only GPU lacks 4x depth samples", {without(&GpuDescription::depth_msaa_4x)}, NO_ELIGIBLE},
        {"only GPU lacks sampler anisotropy", {without(&GpuDescription::sampler_anisotropy)}, NO_ELIGIBLE},
        {"graphics and presentation only on different families",
         {with_families({GRAPHICS_ONLY, PRESENT_ONLY})},
         NO_ELIGIBLE},
        {"no queue families", {with_families({})}, NO_ELIGIBLE},
    };
    for (const Case& c : cases) {
        const Result<GpuChoice> choice = choose_gpu(c.devices);
        ASSERT_FALSE(choice.ok()) << c.name;
        EXPECT_EQ(choice.error(), c.error) << c.name;
    }
}

TEST(ChooseGpu, Choices) {
    struct Case {
        const char* name;
        std::vector<GpuDescription> devices;
        std::size_t device;
        std::uint32_t family;
    };
    // Family case: index 0 presents only and index 1 does graphics only, so 2 is the first with
    // both. The duplicate at 3 is ignored.
    const Case cases[] = {
        {"two discrete GPUs: the first enumerated", {usable(true), usable(true)}, 0, 0},
        {"an integrated GPU first loses to a later discrete one", {usable(false), usable(true)}, 1, 0},
        {"two integrated GPUs: the first enumerated", {usable(false), usable(false)}, 0, 0},
        {"an ineligible discrete GPU loses to an integrated one",
         {without(&GpuDescription::sampler_anisotropy), usable(false)},
         1,
         0},
        {"the first family with graphics and presentation",
         {with_families({PRESENT_ONLY, GRAPHICS_ONLY, GRAPHICS_PRESENT, GRAPHICS_PRESENT})},
         0,
         2},
    };
    for (const Case& c : cases) {
        const Result<GpuChoice> choice = choose_gpu(c.devices);
        ASSERT_TRUE(choice.ok()) << c.name << ": " << choice.error();
        EXPECT_EQ(choice->device, c.device) << c.name;
        EXPECT_EQ(choice->queue_family, c.family) << c.name;
    }
}

}  // namespace
}  // namespace ilvo

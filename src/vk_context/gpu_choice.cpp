/*
 * Picks the GPU and queue family to render with from plain device descriptions. Each device is
 * first filtered by eligible_family, then scored, and the highest score wins, the earliest index
 * among equals. Both kinds of failure come back as errors rather than an empty choice.
 */
#include "vk_context/gpu_choice.h"

#include <optional>

namespace ilvo {
namespace {

std::optional<std::uint32_t> graphics_present_family(const GpuDescription& device) {
    for (std::size_t index = 0; index < device.queue_families.size(); ++index) {
        const QueueFamilyDescription& family = device.queue_families[index];
        if (family.graphics && family.can_present) return static_cast<std::uint32_t>(index);
    }
    return std::nullopt;
}

// Only the first qualifying family is looked at: a device whose other
// features fall short is not given a second chance with another family.
std::optional<std::uint32_t> eligible_family(const GpuDescription& device) {
    const std::optional<std::uint32_t> family = graphics_present_family(device);
    if (!family) return std::nullopt;
    if (!device.colour_msaa_4x || !device.depth_msaa_4x || !device.sampler_anisotropy) return std::nullopt;
    return family;
}

int score(const GpuDescription& device) { return device.discrete ? 1000 : 100; }

}  // namespace

Result<GpuChoice> choose_gpu(std::span<const GpuDescription> devices) {
    // An empty list gets its own message, told apart from devices that exist but all fail the
    // checks.
    if (devices.empty()) return Error{"No Vulkan capable GPU found"};
    std::optional<GpuChoice> best;
    int best_score = 0;
    for (std::size_t index = 0; index < devices.size(); ++index) {
        const std::optional<std::uint32_t> family = eligible_family(devices[index]);
        if (!family) continue;
        const int device_score = score(devices[index]);
        // Strictly greater, so a later device of equal score never replaces an earlier one: for
        // integrated, discrete, discrete the choice is index 1.
        if (!best || device_score > best_score) {
            best = GpuChoice{index, *family};
            best_score = device_score;
        }
    }
    if (!best) return Error{"No GPU with graphics+present, samplerAnisotropy and 4x MSAA"};
    return *best;
}

}  // namespace ilvo

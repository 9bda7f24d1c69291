#pragma once
// Which GPU the game runs on, decided from plain descriptions of the devices
// so that the rule is tested without one.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/result.h"

namespace ilvo {

struct QueueFamilyDescription {
    bool graphics = false;
    // Whether it can present to the window surface; a failing query is false.
    bool can_present = false;
};

struct GpuDescription {
    bool discrete = false;
    std::vector<QueueFamilyDescription> queue_families;
    bool colour_msaa_4x = false;
    bool depth_msaa_4x = false;
    bool sampler_anisotropy = false;
};

struct GpuChoice {
    std::size_t device = 0;  // index into the enumerated devices
    std::uint32_t queue_family = 0;
};

// The device with the highest score (discrete 1000, others 100), the first
// of equal scores winning. A device is eligible when its first graphics
// family that can present exists and the device has 4x colour and depth
// MSAA and sampler anisotropy.
Result<GpuChoice> choose_gpu(std::span<const GpuDescription> devices);

}  // namespace ilvo

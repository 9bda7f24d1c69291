#pragma once
// Samplers that filter linearly within and between mip levels, with no
// level-of-detail bias and no depth compare: what colour textures use.

#include <vulkan/vulkan.h>

#include "common/result.h"
#include "vk_context/vk_context.h"

namespace ilvo {

struct LinearSamplerDesc {
    VkSamplerAddressMode address_u = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    VkSamplerAddressMode address_v = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    VkSamplerAddressMode address_w = VK_SAMPLER_ADDRESS_MODE_REPEAT;
    float max_anisotropy = 0.0f;  // 0: anisotropic filtering off
    float max_lod = 0.0f;
};

Result<VkSampler> create_linear_sampler(const VkContext& context, const LinearSamplerDesc& desc);

}  // namespace ilvo

/*
 * Creates a sampler that filters linearly between texels and mip levels, takes its address modes,
 * anisotropy and maximum level of detail from the caller's description, and returns the sampler or
 * the Vulkan error.
 */
#include "vk_context/sampler.h"

#include "vk_context/vk_result.h"

namespace ilvo {

Result<VkSampler> create_linear_sampler(const VkContext& context, const LinearSamplerDesc& desc) {
    VkSamplerCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    info.magFilter = VK_FILTER_LINEAR;
    info.minFilter = VK_FILTER_LINEAR;
    info.mipmapMode = VK_SAMPLER_MIPMAP_MODE_LINEAR;
    info.addressModeU = desc.address_u;
    info.addressModeV = desc.address_v;
    info.addressModeW = desc.address_w;
    info.mipLodBias = 0.0f;
    // A positive maximum turns anisotropy on: 8 enables it at 8, while 0 or less turns it off and
    // leaves maxAnisotropy at 1.
    info.anisotropyEnable = desc.max_anisotropy > 0.0f ? VK_TRUE : VK_FALSE;
    info.maxAnisotropy = desc.max_anisotropy > 0.0f ? desc.max_anisotropy : 1.0f;
    info.compareEnable = VK_FALSE;
    info.minLod = 0.0f;
    info.maxLod = desc.max_lod;
    info.unnormalizedCoordinates = VK_FALSE;
    VkSampler sampler = VK_NULL_HANDLE;
    if (const VkResult result = vkCreateSampler(context.device, &info, nullptr, &sampler); result != VK_SUCCESS) {
        return vk_error(result);
    }
    return sampler;
}

}  // namespace ilvo

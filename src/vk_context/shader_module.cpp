/*
 * Turns embedded SPIR-V bytes into 32-bit words and hands them to Vulkan as a shader module, or
 * returns the Vulkan error.
 */
#include "vk_context/shader_module.h"

#include <vector>

#include "vk_context/spirv_words.h"
#include "vk_context/vk_result.h"

namespace ilvo {

Result<VkShaderModule> create_shader_module(const VkContext& context, std::span<const std::uint8_t> spirv) {
    // The word vector gives pCode 4-byte alignment and a codeSize that is a multiple of 4,
    // whatever the alignment of the byte span.
    const std::vector<std::uint32_t> words = spirv_words(spirv);
    VkShaderModuleCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    info.codeSize = words.size() * sizeof(std::uint32_t);
    info.pCode = words.data();
    VkShaderModule module = VK_NULL_HANDLE;
    if (const VkResult result = vkCreateShaderModule(context.device, &info, nullptr, &module); result != VK_SUCCESS) {
        return vk_error(result);
    }
    return module;
}

}  // namespace ilvo

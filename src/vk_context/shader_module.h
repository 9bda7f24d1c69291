#pragma once
// Shader modules from the SPIR-V embedded in the library (shaders/).

#include <vulkan/vulkan.h>

#include <cstdint>
#include <span>

#include "common/result.h"
#include "vk_context/vk_context.h"

namespace ilvo {

Result<VkShaderModule> create_shader_module(const VkContext& context, std::span<const std::uint8_t> spirv);

}  // namespace ilvo

#pragma once
// Failing Vulkan calls become errors whose text is the standard description
// of the result code, without its closing full stop.

#include <vulkan/vulkan.h>

#include <string>

#include "common/result.h"

namespace ilvo {

std::string vk_result_text(VkResult result);

inline Error vk_error(VkResult result) { return Error{vk_result_text(result)}; }

// Success when `result` is VK_SUCCESS, else the error.
inline Status vk_check(VkResult result) {
    if (result == VK_SUCCESS) return {};
    return vk_error(result);
}

}  // namespace ilvo

#pragma once
// The one Vulkan connection of the client: instance (with the validation
// layer and a debug messenger only when asked for), the window surface, the
// chosen GPU, the device with its single graphics-and-present queue, and a
// transient command pool for one-off uploads. Made right after the window,
// destroyed last; main thread only.

#include <vulkan/vulkan.h>

#include <cstdint>

#include "common/result.h"

struct GLFWwindow;

namespace ilvo {

struct VkContext {
    VkInstance instance = VK_NULL_HANDLE;
    VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;  // only while validation is active
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkPhysicalDevice physical_device = VK_NULL_HANDLE;
    VkPhysicalDeviceProperties properties{};
    VkPhysicalDeviceMemoryProperties memory_properties{};
    VkDevice device = VK_NULL_HANDLE;
    std::uint32_t queue_family = 0;
    VkQueue queue = VK_NULL_HANDLE;  // graphics, transfers and presentation alike
    VkCommandPool transient_pool = VK_NULL_HANDLE;
};

// Builds the whole context for `window` and prints "GPU: {}". With
// `validation`, the validation layer is used when it is installed.
Result<VkContext> create_vk_context(GLFWwindow* window, bool validation);

// Destroys the pool, the device, the surface, the messenger and the
// instance, in that order. Everything made from the device must be gone.
void destroy_vk_context(VkContext& context);

// Prints warnings and errors as "[vulkan] {}" on standard error; never aborts
// the call that raised them.
VKAPI_ATTR VkBool32 VKAPI_CALL vulkan_debug_callback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                     VkDebugUtilsMessageTypeFlagsEXT types,
                                                     const VkDebugUtilsMessengerCallbackDataEXT* data, void* user);

}  // namespace ilvo

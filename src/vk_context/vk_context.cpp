/*
 * Builds the Vulkan context step by step and tears it down again. build_context runs a fixed
 * order: GLFW's required extensions and the loader's layers and extensions feed the validation
 * choice, then come the instance, the optional debug messenger, the window surface, the GPU
 * choice, the device with its queue, and the transient command pool. Each step writes its handle
 * into the shared VkContext and returns at the first failure, so create_vk_context can hand the
 * partly filled context to destroy_vk_context, which skips every handle that is still null and
 * then resets the struct.
 */
#include "vk_context/vk_context.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <fmt/format.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/utf8_text.h"
#include "vk_context/gpu_choice.h"
#include "vk_context/validation_choice.h"
#include "vk_context/vk_result.h"

namespace ilvo {
namespace {

// The names Vulkan lists in fixed-size character arrays, as text.
std::string fixed_name(const char* name, std::size_t capacity) { return std::string(name, strnlen(name, capacity)); }

// Two calls are made: the first gets the count, the second fills the array. Only VK_SUCCESS
// passes, so a VK_INCOMPLETE from the second call, if the list changed in between, is returned as
// an error.
Result<std::vector<std::string>> instance_layer_names() {
    std::uint32_t count = 0;
    if (const VkResult result = vkEnumerateInstanceLayerProperties(&count, nullptr); result != VK_SUCCESS) {
        return vk_error(result);
    }
    std::vector<VkLayerProperties> layers(count);
    if (const VkResult result = vkEnumerateInstanceLayerProperties(&count, layers.data()); result != VK_SUCCESS) {
        return vk_error(result);
    }
    std::vector<std::string> names;
    for (std::uint32_t index = 0; index < count; ++index) {
        names.push_back(fixed_name(layers[index].layerName, VK_MAX_EXTENSION_NAME_SIZE));
    }
    return names;
}

Result<std::vector<std::string>> instance_extension_names() {
    std::uint32_t count = 0;
    if (const VkResult result = vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr);
        result != VK_SUCCESS) {
        return vk_error(result);
    }
    std::vector<VkExtensionProperties> extensions(count);
    if (const VkResult result = vkEnumerateInstanceExtensionProperties(nullptr, &count, extensions.data());
        result != VK_SUCCESS) {
        return vk_error(result);
    }
    std::vector<std::string> names;
    for (std::uint32_t index = 0; index < count; ++index) {
        names.push_back(fixed_name(extensions[index].extensionName, VK_MAX_EXTENSION_NAME_SIZE));
    }
    return names;
}

// GLFW owns the returned array, so its names are copied into strings before returning. A null
// array means GLFW has no Vulkan surface extensions to offer, and that becomes an error.
Result<std::vector<std::string>> glfw_instance_extensions() {
    std::uint32_t count = 0;
    const char** names = glfwGetRequiredInstanceExtensions(&count);
    if (names == nullptr) return Error{"GLFW: Vulkan not supported on this system"};
    return std::vector<std::string>(names, names + count);
}

// The pointers borrow each string's storage, so `texts` must outlive the result and must not
// change while it is in use.
std::vector<const char*> c_strings(const std::vector<std::string>& texts) {
    std::vector<const char*> pointers;
    for (const std::string& text : texts) pointers.push_back(text.c_str());
    return pointers;
}

Status create_instance(VkContext& context, const std::vector<std::string>& extensions,
                       const ValidationChoice& validation) {
    VkApplicationInfo application{};
    application.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    application.pApplicationName = "Ilvo World";
    application.applicationVersion = VK_MAKE_API_VERSION(0, 0, 1, 0);
    application.pEngineName = "kelmo-forward";
    application.engineVersion = 0;
    application.apiVersion = VK_API_VERSION_1_2;

    // The extension list is the temporary built in build_context; it lives until this call
    // returns, so these pointers stay valid through vkCreateInstance.
    const std::vector<const char*> extension_names = c_strings(extensions);
    // The name is held in a local pointer so that &layer serves as a one-element name array.
    const char* const layer = VALIDATION_LAYER;

    VkInstanceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    info.pApplicationInfo = &application;
    info.enabledExtensionCount = static_cast<std::uint32_t>(extension_names.size());
    info.ppEnabledExtensionNames = extension_names.data();
    info.enabledLayerCount = validation.layer ? 1u : 0u;
    info.ppEnabledLayerNames = validation.layer ? &layer : nullptr;
    return vk_check(vkCreateInstance(&info, nullptr, &context.instance));
}

// The messenger functions belong to the debug-utils extension, so they are looked up through the
// instance rather than linked directly; a null pointer becomes VK_ERROR_EXTENSION_NOT_PRESENT.
Status create_messenger(VkContext& context) {
    const auto create = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(context.instance, "vkCreateDebugUtilsMessengerEXT"));
    if (create == nullptr) return vk_error(VK_ERROR_EXTENSION_NOT_PRESENT);
    VkDebugUtilsMessengerCreateInfoEXT info{};
    info.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT;
    // Only warnings and errors are delivered, the same severities that vulkan_debug_callback
    // prints.
    info.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                       VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    info.pfnUserCallback = vulkan_debug_callback;
    return vk_check(create(context.instance, &info, nullptr, &context.messenger));
}

// Gathers what choose_gpu judges: the device type, 4x multisampling for colour and depth,
// anisotropic sampling, and, for each queue family, whether it does graphics and whether it can
// present to `surface`.
GpuDescription describe_gpu(VkPhysicalDevice device, VkSurfaceKHR surface) {
    VkPhysicalDeviceProperties properties{};
    vkGetPhysicalDeviceProperties(device, &properties);
    VkPhysicalDeviceFeatures features{};
    vkGetPhysicalDeviceFeatures(device, &features);

    GpuDescription description;
    description.discrete = properties.deviceType == VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
    description.colour_msaa_4x = (properties.limits.framebufferColorSampleCounts & VK_SAMPLE_COUNT_4_BIT) != 0;
    description.depth_msaa_4x = (properties.limits.framebufferDepthSampleCounts & VK_SAMPLE_COUNT_4_BIT) != 0;
    description.sampler_anisotropy = features.samplerAnisotropy == VK_TRUE;

    std::uint32_t count = 0;
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, nullptr);
    std::vector<VkQueueFamilyProperties> families(count);
    vkGetPhysicalDeviceQueueFamilyProperties(device, &count, families.data());
    for (std::uint32_t index = 0; index < count; ++index) {
        VkBool32 present = VK_FALSE;
        // A failed support query counts as no presentation rather than as an error, so one
        // family's failure does not stop the whole choice.
        const VkResult result = vkGetPhysicalDeviceSurfaceSupportKHR(device, index, surface, &present);
        description.queue_families.push_back({
            .graphics = (families[index].queueFlags & VK_QUEUE_GRAPHICS_BIT) != 0,
            .can_present = result == VK_SUCCESS && present == VK_TRUE,
        });
    }
    return description;
}

Status choose_physical_device(VkContext& context) {
    std::uint32_t count = 0;
    if (const VkResult result = vkEnumeratePhysicalDevices(context.instance, &count, nullptr); result != VK_SUCCESS) {
        return vk_error(result);
    }
    std::vector<VkPhysicalDevice> devices(count);
    if (const VkResult result = vkEnumeratePhysicalDevices(context.instance, &count, devices.data());
        result != VK_SUCCESS) {
        return vk_error(result);
    }
    std::vector<GpuDescription> descriptions;
    // Descriptions are pushed in the order of `devices`, so the index choose_gpu returns picks the
    // same device.
    for (VkPhysicalDevice device : devices) descriptions.push_back(describe_gpu(device, context.surface));

    Result<GpuChoice> choice = choose_gpu(descriptions);
    if (!choice) return std::move(choice).take_error();
    context.physical_device = devices[choice->device];
    context.queue_family = choice->queue_family;
    // The chosen device's properties and memory types are kept in the context, and the device name
    // is printed from them afterwards.
    vkGetPhysicalDeviceProperties(context.physical_device, &context.properties);
    vkGetPhysicalDeviceMemoryProperties(context.physical_device, &context.memory_properties);
    return {};
}

Status create_device(VkContext& context) {
    // One queue at full priority; `priority` must stay alive until vkCreateDevice returns.
    const float priority = 1.0f;
    VkDeviceQueueCreateInfo queue{};
    queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queue.queueFamilyIndex = context.queue_family;
    queue.queueCount = 1;
    queue.pQueuePriorities = &priority;

    VkPhysicalDeviceFeatures features{};
    // Samplers made with a positive max_anisotropy need this feature enabled on the device.
    features.samplerAnisotropy = VK_TRUE;
    const char* const swapchain_extension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;

    VkDeviceCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    info.queueCreateInfoCount = 1;
    info.pQueueCreateInfos = &queue;
    // The swapchain extension is the only device extension.
    info.enabledExtensionCount = 1;
    info.ppEnabledExtensionNames = &swapchain_extension;
    info.pEnabledFeatures = &features;
    if (const VkResult result = vkCreateDevice(context.physical_device, &info, nullptr, &context.device);
        result != VK_SUCCESS) {
        return vk_error(result);
    }
    // Queue index 0 is the single queue created in that family.
    vkGetDeviceQueue(context.device, context.queue_family, 0, &context.queue);
    return {};
}

Status create_transient_pool(VkContext& context) {
    VkCommandPoolCreateInfo info{};
    info.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // TRANSIENT marks the command buffers as short-lived; without the reset flag, buffers from
    // this pool are freed rather than reset one by one.
    info.flags = VK_COMMAND_POOL_CREATE_TRANSIENT_BIT;
    info.queueFamilyIndex = context.queue_family;
    return vk_check(vkCreateCommandPool(context.device, &info, nullptr, &context.transient_pool));
}

// The order matters: the messenger and the surface need the instance, the GPU choice tests
// presentation against the surface, and the pool needs the device. An early return leaves the
// handles made so far in `context` for the caller to destroy.
Status build_context(VkContext& context, GLFWwindow* window, bool validation_requested) {
    Result<std::vector<std::string>> glfw_extensions = glfw_instance_extensions();
    if (!glfw_extensions) return std::move(glfw_extensions).take_error();
    Result<std::vector<std::string>> layers = instance_layer_names();
    if (!layers) return std::move(layers).take_error();
    Result<std::vector<std::string>> extensions = instance_extension_names();
    if (!extensions) return std::move(extensions).take_error();

    // Validation is decided before the instance exists, because its layer and extension have to be
    // named when the instance is created.
    const ValidationChoice validation = choose_validation(validation_requested, *layers, *extensions);
    // A missing layer only triggers a warning; the context is then built without validation.
    if (validation.warn_missing) console_err("[vulkan] validation layer not installed, running without it");

    if (Status status = create_instance(context, instance_extensions(*glfw_extensions, validation), validation);
        !status) {
        return status;
    }
    if (validation.messenger) {
        if (Status status = create_messenger(context); !status) return status;
    }
    if (Status status = vk_check(glfwCreateWindowSurface(context.instance, window, nullptr, &context.surface));
        !status) {
        return status;
    }
    if (Status status = choose_physical_device(context); !status) return status;
    // fixed_name bounds the device name by the size of its array.
    console_out(fmt::format("GPU: {}",
                            lossy_utf8(fixed_name(context.properties.deviceName, VK_MAX_PHYSICAL_DEVICE_NAME_SIZE))));
    if (Status status = create_device(context); !status) return status;
    return create_transient_pool(context);
}

}  // namespace

// The context is filled in place and returned by value only when every step has succeeded.
Result<VkContext> create_vk_context(GLFWwindow* window, bool validation) {
    VkContext context;
    if (Status status = build_context(context, window, validation); !status) {
        // Nothing half-made outlives a failed creation.
        destroy_vk_context(context);
        return std::move(status).take_error();
    }
    return context;
}

// Handles are destroyed in reverse order of creation, since the pool belongs to the device and the
// surface and messenger belong to the instance. Each null check lets a partly built context be
// destroyed.
void destroy_vk_context(VkContext& context) {
    if (context.transient_pool != VK_NULL_HANDLE) vkDestroyCommandPool(context.device, context.transient_pool, nullptr);
    if (context.device != VK_NULL_HANDLE) vkDestroyDevice(context.device, nullptr);
    if (context.surface != VK_NULL_HANDLE) vkDestroySurfaceKHR(context.instance, context.surface, nullptr);
    if (context.messenger != VK_NULL_HANDLE) {
        // The destroy function is looked up again through the instance; if it is not found, the
        // messenger is left alone but the instance is still destroyed.
        const auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
            vkGetInstanceProcAddr(context.instance, "vkDestroyDebugUtilsMessengerEXT"));
        if (destroy != nullptr) destroy(context.instance, context.messenger, nullptr);
    }
    if (context.instance != VK_NULL_HANDLE) vkDestroyInstance(context.instance, nullptr);
    // Resetting every handle to null makes a second call do nothing.
    context = VkContext{};
}

VKAPI_ATTR VkBool32 VKAPI_CALL vulkan_debug_callback(VkDebugUtilsMessageSeverityFlagBitsEXT severity,
                                                     VkDebugUtilsMessageTypeFlagsEXT /*types*/,
                                                     const VkDebugUtilsMessengerCallbackDataEXT* data, void* /*user*/) {
    // This is the same severity filter as the messenger's, so the callback stays quiet on other
    // messages even if it is registered with wider settings.
    const bool shown = (severity & (VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT |
                                    VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT)) != 0;
    if (shown && data != nullptr && data->pMessage != nullptr) {
        console_err(fmt::format("[vulkan] {}", lossy_utf8(data->pMessage)));
    }
    // Returning VK_FALSE lets the Vulkan call that raised the message carry on.
    return VK_FALSE;
}

}  // namespace ilvo

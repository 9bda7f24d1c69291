/*
 * Maps each VkResult to a fixed text and returns it as a std::string for errors. description
 * returns views of string literals, which live for the whole program, so the views stay valid
 * after it returns. An empty view marks a code it does not know, and vk_result_text then formats
 * the number instead. vk_error and vk_check wrap the text in an Error, and vk_check skips the
 * lookup entirely on VK_SUCCESS.
 */
#include "vk_context/vk_result.h"

#include <fmt/format.h>

#include <string_view>

namespace ilvo {
namespace {

// The descriptions as Vulkan's own reference words its return codes, without
// the full stop that ends each.
std::string_view description(VkResult result) {
    // The switch is on the enum itself; any value without a case, including codes from newer
    // headers and unlisted extension codes, reaches default.
    switch (result) {
        // Non-negative codes come first. VK_SUCCESS has a text too, although vk_check never turns
        // it into an error; only a direct call to vk_result_text can reach it.
        case VK_SUCCESS: return "Command successfully completed";
        case VK_NOT_READY: return "A fence or query has not yet completed";
        case VK_TIMEOUT: return "A wait operation has not completed in the specified time";
        case VK_EVENT_SET: return "An event is signaled";
        case VK_EVENT_RESET: return "An event is unsignaled";
        case VK_INCOMPLETE: return "A return array was too small for the result";
        // The swapchain and deferred-operation codes are status codes, not errors; their texts are
        // returned in the same way when a caller passes them in.
        case VK_SUBOPTIMAL_KHR:
            return "A swapchain no longer matches the surface properties exactly, but can still be used to present "
                   "to the surface successfully";
        case VK_THREAD_IDLE_KHR:
            return "A deferred operation is not complete but there is currently no work for this thread to do at "
                   "the time of this call";
        case VK_THREAD_DONE_KHR:
            return "A deferred operation is not complete but there is no work remaining to assign to additional "
                   "threads";
        case VK_OPERATION_DEFERRED_KHR:
            return "A deferred operation was requested and at least some of the work was deferred";
        case VK_OPERATION_NOT_DEFERRED_KHR: return "A deferred operation was requested and no operations were deferred";
        // VK_PIPELINE_COMPILE_REQUIRED is also a non-negative status code, so it is grouped here
        // and not with the errors.
        case VK_PIPELINE_COMPILE_REQUIRED:
            return "A requested pipeline creation would have required compilation, but the application requested "
                   "compilation to not be performed";
        // The negative codes, the errors, follow.
        case VK_ERROR_OUT_OF_HOST_MEMORY: return "A host memory allocation has failed";
        case VK_ERROR_OUT_OF_DEVICE_MEMORY: return "A device memory allocation has failed";
        case VK_ERROR_INITIALIZATION_FAILED:
            return "Initialization of an object could not be completed for implementation-specific reasons";
        case VK_ERROR_DEVICE_LOST: return "The logical or physical device has been lost. See Lost Device";
        case VK_ERROR_MEMORY_MAP_FAILED: return "Mapping of a memory object has failed";
        case VK_ERROR_LAYER_NOT_PRESENT: return "A requested layer is not present or could not be loaded";
        case VK_ERROR_EXTENSION_NOT_PRESENT: return "A requested extension is not supported";
        case VK_ERROR_FEATURE_NOT_PRESENT: return "A requested feature is not supported";
        case VK_ERROR_INCOMPATIBLE_DRIVER:
            return "The requested version of Vulkan is not supported by the driver or is otherwise incompatible for "
                   "implementation-specific reasons";
        case VK_ERROR_TOO_MANY_OBJECTS: return "Too many objects of the type have already been created";
        case VK_ERROR_FORMAT_NOT_SUPPORTED: return "A requested format is not supported on this device";
        // Only the final full stop is dropped; the full stops between the sentences of
        // multi-sentence texts like this one stay in place.
        case VK_ERROR_FRAGMENTED_POOL:
            return "A pool allocation has failed due to fragmentation of the pool's memory. This must only be "
                   "returned if no attempt to allocate host or device memory was made to accommodate the new "
                   "allocation. This should be returned in preference to VK_ERROR_OUT_OF_POOL_MEMORY, but only if "
                   "the implementation is certain that the pool allocation failure was due to fragmentation";
        // VK_ERROR_UNKNOWN has its own text, so it never reaches the numeric fallback.
        case VK_ERROR_UNKNOWN:
            return "An unknown error has occurred; either the application has provided invalid input, or an "
                   "implementation failure has occurred";
        case VK_ERROR_OUT_OF_POOL_MEMORY:
            return "A pool memory allocation has failed. This must only be returned if no attempt to allocate host "
                   "or device memory was made to accommodate the new allocation. If the failure was definitely due "
                   "to fragmentation of the pool, VK_ERROR_FRAGMENTED_POOL should be returned instead";
        case VK_ERROR_INVALID_EXTERNAL_HANDLE: return "An external handle is not a valid handle of the specified type";
        case VK_ERROR_FRAGMENTATION: return "A descriptor pool creation has failed due to fragmentation";
        case VK_ERROR_INVALID_OPAQUE_CAPTURE_ADDRESS:
            return "A buffer creation or memory allocation failed because the requested address is not available. "
                   "A shader group handle assignment failed because the requested shader group handle information "
                   "is no longer valid";
        // The remaining cases cover extension errors: surfaces and swapchains, validation,
        // shaders, video, format modifiers, queue priorities, full-screen exclusivity and
        // compression.
        case VK_ERROR_SURFACE_LOST_KHR: return "A surface is no longer available";
        case VK_ERROR_NATIVE_WINDOW_IN_USE_KHR:
            return "The requested window is already in use by Vulkan or another API in a manner which prevents it "
                   "from being used again";
        case VK_ERROR_OUT_OF_DATE_KHR:
            return "A surface has changed in such a way that it is no longer compatible with the swapchain, and "
                   "further presentation requests using the swapchain will fail. Applications must query the new "
                   "surface properties and recreate their swapchain if they wish to continue presenting to the "
                   "surface";
        case VK_ERROR_INCOMPATIBLE_DISPLAY_KHR:
            return "The display used by a swapchain does not use the same presentable image layout, or is "
                   "incompatible in a way that prevents sharing an image";
        case VK_ERROR_VALIDATION_FAILED_EXT:
            return "A command failed because invalid usage was detected by the implementation or a "
                   "validation-layer";
        case VK_ERROR_INVALID_SHADER_NV:
            return "One or more shaders failed to compile or link. More details are reported back to the "
                   "application via VK_EXT_debug_report if enabled";
        case VK_ERROR_IMAGE_USAGE_NOT_SUPPORTED_KHR: return "The requested VkImageUsageFlags are not supported";
        case VK_ERROR_VIDEO_PICTURE_LAYOUT_NOT_SUPPORTED_KHR:
            return "The requested video picture layout is not supported";
        case VK_ERROR_VIDEO_PROFILE_OPERATION_NOT_SUPPORTED_KHR:
            return "A video profile operation specified via VkVideoProfileInfoKHR::videoCodecOperation is not "
                   "supported";
        case VK_ERROR_VIDEO_PROFILE_FORMAT_NOT_SUPPORTED_KHR:
            return "Format parameters in a requested VkVideoProfileInfoKHR chain are not supported";
        case VK_ERROR_VIDEO_PROFILE_CODEC_NOT_SUPPORTED_KHR:
            return "Codec-specific parameters in a requested VkVideoProfileInfoKHR chain are not supported";
        case VK_ERROR_VIDEO_STD_VERSION_NOT_SUPPORTED_KHR:
            return "The specified video Std header version is not supported";
        case VK_ERROR_INVALID_DRM_FORMAT_MODIFIER_PLANE_LAYOUT_EXT:
            return "The requested DRM format modifier plane layout is invalid";
        case VK_ERROR_NOT_PERMITTED_KHR:
            return "The driver implementation has denied a request to acquire a priority above the default priority "
                   "(VK_QUEUE_GLOBAL_PRIORITY_MEDIUM_EXT) because the application does not have sufficient privileges";
        case VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT:
            return "An operation on a swapchain created with VK_FULL_SCREEN_EXCLUSIVE_APPLICATION_CONTROLLED_EXT "
                   "failed as it did not have exclusive full-screen access. This may occur due to "
                   "implementation-dependent reasons, outside of the application's control";
        case VK_ERROR_COMPRESSION_EXHAUSTED_EXT:
            return "An image creation failed because internal resources required for compression are exhausted. "
                   "This must only be returned when fixed-rate compression is requested";
        // The empty view is the unknown marker; every case above returns a non-empty text, so the
        // two can never be confused.
        default: return {};
    }
}

}  // namespace

// The result is never empty: it is either a listed description or the numeric fallback.
std::string vk_result_text(VkResult result) {
    const std::string_view text = description(result);
    // An unlisted code prints its signed value, so a result of 12345 gives "Unknown Vulkan result
    // code 12345"; the cast to int lets fmt format the enum as a number.
    if (text.empty()) return fmt::format("Unknown Vulkan result code {}", static_cast<int>(result));
    // The view is copied into an owning string.
    return std::string(text);
}

}  // namespace ilvo

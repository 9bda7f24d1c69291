/*
 * Checks that vk_result_text gives the standard description of a VkResult with the closing full
 * stop removed. A code it does not know gives "Unknown Vulkan result code" followed by the value
 * in decimal. The second check runs over core and extension codes: each must have text that is not
 * empty, does not end in '.', and is not the unknown-code fallback.
 */
#include "vk_context/vk_result.h"

#include <gtest/gtest.h>

namespace ilvo {
namespace {

TEST(VkResultText, StandardDescriptionsWithoutTheFullStop) {
    struct Case {
        VkResult result;
        const char* text;
    };
    // -123456 is not a defined VkResult, so it shows the fallback with a negative number printed
    // in full.
    const Case cases[] = {
        {VK_ERROR_OUT_OF_HOST_MEMORY, "A host memory allocation has failed"},
        {VK_ERROR_OUT_OF_DEVICE_MEMORY, "A device memory allocation has failed"},
        {VK_ERROR_DEVICE_LOST, "The logical or physical device has been lost. See Lost Device"},
        {VK_ERROR_SURFACE_LOST_KHR, "A surface is no longer available"},
        {VK_ERROR_INCOMPATIBLE_DRIVER,
         "The requested version of Vulkan is not supported by the driver or is otherwise incompatible for "
         "implementation-specific reasons"},
        {VK_TIMEOUT, "A wait operation has not completed in the specified time"},
        {static_cast<VkResult>(-123456), "Unknown Vulkan result code -123456"},
    };
    // The cases carry no name, so a failure is identified only by the two texts that EXPECT_EQ
    // prints.
    for (const Case& c : cases) EXPECT_EQ(vk_result_text(c.result), c.text);
}

TEST(VkResultText, NoDescriptionEndsWithAFullStop) {
    // Covers core codes along with KHR, EXT and NV extension codes, so each of these needs its own
    // entry in the table.
    const VkResult results[] = {
        VK_SUCCESS,
        VK_NOT_READY,
        VK_TIMEOUT,
        VK_EVENT_SET,
        VK_EVENT_RESET,
        VK_INCOMPLETE,
        VK_ERROR_OUT_OF_HOST_MEMORY,
        VK_ERROR_OUT_OF_DEVICE_MEMORY,
        VK_ERROR_INITIALIZATION_FAILED,
        VK_ERROR_DEVICE_LOST,
        VK_ERROR_MEMORY_MAP_FAILED,
        VK_ERROR_LAYER_NOT_PRESENT,
        VK_ERROR_EXTENSION_NOT_PRESENT,
        VK_ERROR_FEATURE_NOT_PRESENT,
        VK_ERROR_INCOMPATIBLE_DRIVER,
        VK_ERROR_TOO_MANY_OBJECTS,
        VK_ERROR_FORMAT_NOT_SUPPORTED,
        VK_ERROR_FRAGMENTED_POOL,
        VK_ERROR_UNKNOWN,
        VK_ERROR_OUT_OF_POOL_MEMORY,
        VK_ERROR_INVALID_EXTERNAL_HANDLE,
        VK_ERROR_FRAGMENTATION,
        VK_ERROR_INVALID_OPAQUE_CAPTURE_ADDRESS,
        VK_PIPELINE_COMPILE_REQUIRED,
        VK_ERROR_SURFACE_LOST_KHR,
        VK_ERROR_NATIVE_WINDOW_IN_USE_KHR,
        VK_SUBOPTIMAL_KHR,
        VK_ERROR_OUT_OF_DATE_KHR,
        VK_ERROR_INCOMPATIBLE_DISPLAY_KHR,
        VK_ERROR_VALIDATION_FAILED_EXT,
        VK_ERROR_INVALID_SHADER_NV,
        VK_ERROR_NOT_PERMITTED_KHR,
        VK_ERROR_FULL_SCREEN_EXCLUSIVE_MODE_LOST_EXT,
        VK_THREAD_IDLE_KHR,
        VK_THREAD_DONE_KHR,
        VK_OPERATION_DEFERRED_KHR,
        VK_OPERATION_NOT_DEFERRED_KHR,
        VK_ERROR_COMPRESSION_EXHAUSTED_EXT,
    };
    for (const VkResult result : results) {
        const std::string text = vk_result_text(result);
        // Asserted first, because calling back() on an empty string is undefined behaviour.
        // Streaming the enum prints its integer value.
        ASSERT_FALSE(text.empty()) << result;
        EXPECT_NE(text.back(), '.') << text;
        // A match here means a listed code fell through to the fallback, even though its text has
        // no trailing full stop.
        EXPECT_EQ(text.find("Unknown"), std::string::npos) << result;
    }
}

}  // namespace
}  // namespace ilvo

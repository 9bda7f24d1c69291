/*
 * Feeds vulkan_debug_callback hand-built messages of each severity while the console is captured.
 * Warnings and errors must reach standard error with a "[vulkan] " prefix, and info and verbose
 * messages must print nothing. Nothing may go to standard output, and the callback must return
 * VK_FALSE in every case. A message with a byte that is not valid UTF-8 must come out with that
 * byte replaced.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console.h"
#include "vk_context/vk_context.h"

namespace ilvo {
namespace {

TEST(VulkanDebugCallback, WarningsAndErrorsGoToStandardErrorAndNeverAbortTheCall) {
    struct Case {
        const char* name;
        VkDebugUtilsMessageSeverityFlagBitsEXT severity;
        const char* message;
        std::vector<std::string> printed;
    };
    const Case cases[] = {
        {"error",
         VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT,
         "Validation Error: [ VUID-x ] bad",
         {"[vulkan] Validation Error: [ VUID-x ] bad"}},
        {"warning", VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT, "slow path", {"[vulkan] slow path"}},
        {"info is not shown", VK_DEBUG_UTILS_MESSAGE_SEVERITY_INFO_BIT_EXT, "loaded", {}},
        {"verbose is not shown", VK_DEBUG_UTILS_MESSAGE_SEVERITY_VERBOSE_BIT_EXT, "detail", {}},
        {"bytes that are not UTF-8 are replaced",
         VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT,
         "GPU \xff!",
         {"[vulkan] GPU \xEF\xBF\xBD!"}},
    };
    for (const Case& c : cases) {
        // Only sType and pMessage are filled in; value-initialisation leaves every other field
        // zero or null.
        VkDebugUtilsMessengerCallbackDataEXT data{};
        data.sType = VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CALLBACK_DATA_EXT;
        data.pMessage = c.message;
        // A fresh capture each iteration means each case is compared only with its own output.
        const ConsoleCapture capture;
        // In Vulkan, returning VK_FALSE from a debug messenger callback means the call that raised
        // the message is not aborted, whatever the severity.
        EXPECT_EQ(vulkan_debug_callback(c.severity, VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT, &data, nullptr),
                  VK_FALSE)
            << c.name;
        EXPECT_EQ(capture.texts(Stream::err), c.printed) << c.name;
        EXPECT_TRUE(capture.texts(Stream::out).empty()) << c.name;
    }
}

}  // namespace
}  // namespace ilvo

/*
 * Checks how choose_validation sets the layer, messenger and warning flags from a request flag and
 * from the installed layer and instance-extension names. A messenger needs both the layer and
 * VK_EXT_debug_utils, and the warning is given only when the layer is requested but missing. It
 * also checks that instance_extensions appends VK_EXT_debug_utils to the GLFW list only when a
 * messenger is chosen.
 */
#include "vk_context/validation_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ilvo {
namespace {

TEST(ChooseValidation, LayerAndMessenger) {
    const std::vector<std::string> with_layer{"VK_LAYER_MESA_overlay", "VK_LAYER_KHRONOS_validation"};
    const std::vector<std::string> without_layer{"VK_LAYER_MESA_overlay"};
    const std::vector<std::string> with_utils{"VK_KHR_surface", "VK_EXT_debug_utils"};
    const std::vector<std::string> without_utils{"VK_KHR_surface"};
    // The cases hold references to the vectors above, which live until the end of the test, so the
    // references stay valid while the loop runs.
    struct Case {
        const char* name;
        bool requested;
        const std::vector<std::string>& layers;
        const std::vector<std::string>& extensions;
        bool layer, messenger, warn;
    };
    const Case cases[] = {
        {"not asked for", false, with_layer, with_utils, false, false, false},
        {"asked for and installed", true, with_layer, with_utils, true, true, false},
        {"layer without debug utils: no messenger", true, with_layer, without_utils, true, false, false},
        {"asked for, layer missing: warn, no layer, no debug utils", true, without_layer, with_utils, false, false,
         true},
    };
    for (const Case& c : cases) {
        const ValidationChoice choice = choose_validation(c.requested, c.layers, c.extensions);
        EXPECT_EQ(choice.layer, c.layer) << c.name;
        EXPECT_EQ(choice.messenger, c.messenger) << c.name;
        EXPECT_EQ(choice.warn_missing, c.warn) << c.name;
    }
}

TEST(ChooseValidation, DebugUtilsJoinsGlfwExtensionsOnlyWithTheMessenger) {
    const std::vector<std::string> glfw{"VK_KHR_surface", "VK_KHR_xcb_surface"};
    EXPECT_EQ(instance_extensions(glfw, {.layer = true, .messenger = true}),
              (std::vector<std::string>{"VK_KHR_surface", "VK_KHR_xcb_surface", "VK_EXT_debug_utils"}));
    // Having the layer without a messenger leaves the GLFW list unchanged.
    EXPECT_EQ(instance_extensions(glfw, {.layer = true, .messenger = false}), glfw);
    // A default-constructed choice with an empty list must give an empty list.
    EXPECT_EQ(instance_extensions({}, {}), std::vector<std::string>{}) << "an empty GLFW list is accepted";
}

}  // namespace
}  // namespace ilvo

#pragma once
// Whether the instance gets the validation layer and the debug messenger,
// decided from the names the loader lists, so it is tested without one.

#include <span>
#include <string>
#include <vector>

namespace ilvo {

inline constexpr const char* VALIDATION_LAYER = "VK_LAYER_KHRONOS_validation";
inline constexpr const char* DEBUG_UTILS_EXTENSION = "VK_EXT_debug_utils";

struct ValidationChoice {
    bool layer = false;         // the validation layer is enabled
    bool messenger = false;     // the debug-utils extension and messenger are used
    bool warn_missing = false;  // asked for, but the layer is not installed
};

ValidationChoice choose_validation(bool requested, std::span<const std::string> layers,
                                   std::span<const std::string> extensions);

// GLFW's surface extensions, plus debug utils when the messenger is used.
std::vector<std::string> instance_extensions(std::span<const std::string> glfw_extensions,
                                             const ValidationChoice& validation);

}  // namespace ilvo

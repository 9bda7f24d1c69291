/*
 * Decides from the loader's layer and extension names whether validation and its messenger are
 * used, then builds the instance extension list from GLFW's names plus debug utils when the
 * messenger is on.
 */
#include "vk_context/validation_choice.h"

#include <algorithm>

namespace ilvo {
namespace {

bool contains(std::span<const std::string> names, const char* wanted) {
    return std::find(names.begin(), names.end(), wanted) != names.end();
}

}  // namespace

ValidationChoice choose_validation(bool requested, std::span<const std::string> layers,
                                   std::span<const std::string> extensions) {
    ValidationChoice choice;
    // When validation is not asked for, everything stays off and no warning is raised, even if the
    // layer is installed.
    if (!requested) return choice;
    choice.layer = contains(layers, VALIDATION_LAYER);
    choice.messenger = choice.layer && contains(extensions, DEBUG_UTILS_EXTENSION);
    choice.warn_missing = !choice.layer;
    return choice;
}

std::vector<std::string> instance_extensions(std::span<const std::string> glfw_extensions,
                                             const ValidationChoice& validation) {
    std::vector<std::string> names(glfw_extensions.begin(), glfw_extensions.end());
    if (validation.messenger) names.emplace_back(DEBUG_UTILS_EXTENSION);
    return names;
}

}  // namespace ilvo

#pragma once
// Reading the process environment. The rules that use a variable take its
// value as a parameter, so tests hand in their own.

#include <optional>
#include <string>

namespace ilvo {

// The variable's bytes, or none when it is unset.
std::optional<std::string> environment_value(const char* name);

}  // namespace ilvo

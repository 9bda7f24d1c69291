#pragma once
// Whole files read into memory.

#include "common/result.h"

#include <string>
#include <string_view>

namespace ilvo {

// The file's bytes, or "{path}: {reason}" with the operating system's text.
Result<std::string> read_file_bytes(std::string_view path);

// The same with the operating system's text alone, for callers that name the
// file themselves.
Result<std::string> read_file_bytes_unnamed(std::string_view path);

}  // namespace ilvo

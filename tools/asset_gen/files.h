#pragma once
// Writing generated files: whole files at once, folders made as needed.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "common/result.h"

namespace ilvo::assets {

Status write_file(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
Status write_file(const std::filesystem::path& path, std::string_view text);
Status copy_file_to(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace ilvo::assets

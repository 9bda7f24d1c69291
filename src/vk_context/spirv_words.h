#pragma once
// SPIR-V is handed to Vulkan as 32-bit words; the programs are embedded as bytes.

#include <cstdint>
#include <span>
#include <vector>

namespace ilvo {

// The bytes as little-endian 32-bit words; a trailing partial word is dropped.
std::vector<std::uint32_t> spirv_words(std::span<const std::uint8_t> bytes);

}  // namespace ilvo

#pragma once
// The binary glTF container: a 12-byte header, the JSON chunk padded with
// blanks and the binary chunk padded with zeros to 4 bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace ilvo::assets {

std::vector<std::uint8_t> encode_glb(const std::string& json, const std::vector<std::uint8_t>& binary);

}  // namespace ilvo::assets

/*
 * Packs a JSON string and a binary blob into one GLB byte vector: the header, then each chunk with
 * its padded length and type. Every integer goes through put_u32.
 */
#include "asset_gen/glb.h"

namespace ilvo::assets {
namespace {

constexpr std::uint32_t MAGIC = 0x46546C67u;       // "glTF"
constexpr std::uint32_t JSON_CHUNK = 0x4E4F534Au;  // "JSON"
constexpr std::uint32_t BIN_CHUNK = 0x004E4942u;   // "BIN\0"

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // Writes the lowest byte first, so the output is little-endian on any host.
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Rounds up to a multiple of 4: 5 becomes 8 and 8 stays 8.
std::size_t padded(std::size_t size) { return (size + 3u) & ~std::size_t{3}; }

}  // namespace

std::vector<std::uint8_t> encode_glb(const std::string& json, const std::vector<std::uint8_t>& binary) {
    const std::size_t json_length = padded(json.size());
    const std::size_t bin_length = padded(binary.size());
    std::vector<std::uint8_t> out;
    // 12 bytes of header plus an 8-byte header for each of the two chunks.
    out.reserve(12 + 8 + json_length + 8 + bin_length);
    put_u32(out, MAGIC);
    put_u32(out, 2);
    // The total counts both chunk headers and all padding, which makes it equal to out.size() at
    // the end.
    put_u32(out, static_cast<std::uint32_t>(12 + 8 + json_length + 8 + bin_length));
    put_u32(out, static_cast<std::uint32_t>(json_length));
    put_u32(out, JSON_CHUNK);
    out.insert(out.end(), json.begin(), json.end());
    // The JSON is padded with spaces so the chunk is still valid JSON.
    out.resize(out.size() + json_length - json.size(), ' ');
    put_u32(out, static_cast<std::uint32_t>(bin_length));
    put_u32(out, BIN_CHUNK);
    out.insert(out.end(), binary.begin(), binary.end());
    out.resize(out.size() + bin_length - binary.size(), 0);
    return out;
}

}  // namespace ilvo::assets

#pragma once
// Decoding the scene's texture table on worker threads. Threads take the
// next index from one shared counter, so a slow image holds up only its own
// thread; the results come back sorted by texture index whoever decoded
// what. No device here: the upload records the GPU work afterwards.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "scene/geometry.h"
#include "scene/render_data.h"

namespace ilvo {

struct DecodedTexture {
    std::vector<std::uint8_t> pixels;  // RGBA8, rows packed; empty when there is no image
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::optional<Vec3> average;                  // linear RGB, when the texture wants it
    std::uint32_t color = MISSING_TEXTURE_COLOR;  // RGBA8, red in the lowest byte: used without pixels
};

// The four bytes of an RGBA8 colour held with red in the lowest byte.
std::array<std::uint8_t, 4> color_bytes(std::uint32_t color);

// One texture: from its in-memory bytes, else from its file, else no pixels
// (a solid colour). A read or decoding failure prints
// "Texture load failed: {path} ({reason})" and leaves it without pixels.
DecodedTexture decode_texture(const SceneTexture& texture);

// Decodes textures[i] for each i the counter hands out, until it passes
// `end`; returns them in the order this thread decoded them.
std::vector<std::pair<std::uint32_t, DecodedTexture>> texture_decode_worker(std::atomic<std::uint32_t>& counter,
                                                                            std::uint32_t end,
                                                                            std::span<const SceneTexture> textures);

// Textures first up to end decoded by `workers` threads, in index order.
std::vector<DecodedTexture> decode_textures_parallel(unsigned workers, std::uint32_t first, std::uint32_t end,
                                                     std::span<const SceneTexture> textures);

// One thread per processor, at least 2 (2 when the count is unknown).
unsigned texture_decode_workers(std::optional<unsigned> processors);

// Textures go up in chunks of twice the workers: that bounds the decoded
// pixels and staging memory alive at once.
struct TextureChunk {
    std::uint32_t first = 0;
    std::uint32_t end = 0;
};
std::vector<TextureChunk> texture_chunks(std::uint32_t texture_count, unsigned workers);

}  // namespace ilvo

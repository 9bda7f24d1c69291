/*
 * Turns a scene's texture table into decoded RGBA images on worker threads.
 * decode_textures_parallel starts the threads, each running texture_decode_worker against one
 * shared atomic counter, then merges their lists and sorts them by index. texture_chunks splits
 * the table into ranges of twice the worker count.
 */
#include "renderer/texture_decode.h"

#include <fmt/format.h>

#include <algorithm>
#include <thread>

#include "common/console.h"
#include "common/utf8_text.h"
#include "renderer/image_decode.h"
#include "scene/materials.h"

namespace ilvo {
std::array<std::uint8_t, 4> color_bytes(std::uint32_t color) {
    return {static_cast<std::uint8_t>(color), static_cast<std::uint8_t>(color >> 8),
            static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 24)};
}

DecodedTexture decode_texture(const SceneTexture& texture) {
    DecodedTexture decoded;
    decoded.color = texture.color;
    std::optional<Result<RgbaImage>> image;
    // Embedded bytes win over a path; with neither, no decode is tried and nothing is printed,
    // leaving a solid-colour texture.
    if (texture.embedded) {
        image = decode_image_bytes(*texture.embedded);
    } else if (!texture.path.empty()) {
        image = decode_image_file(texture.path);
    }
    if (image && image->ok()) {
        decoded.width = (*image)->width;
        decoded.height = (*image)->height;
        decoded.pixels = std::move((*image)->pixels);
    } else if (image) {
        console_err(fmt::format("Texture load failed: {} ({})", lossy_utf8(texture.path), image->error()));
    }
    if (texture.wants_average != 0) {
        const std::array<std::uint8_t, 4> color = color_bytes(decoded.color);
        // A texture without pixels averages its solid colour's four bytes instead, so it gets an
        // average either way.
        decoded.average = decoded.pixels.empty() ? average_color(color, texture.srgb != 0)
                                                 : average_color(decoded.pixels, texture.srgb != 0);
    }
    return decoded;
}

std::vector<std::pair<std::uint32_t, DecodedTexture>> texture_decode_worker(std::atomic<std::uint32_t>& counter,
                                                                            std::uint32_t end,
                                                                            std::span<const SceneTexture> textures) {
    std::vector<std::pair<std::uint32_t, DecodedTexture>> decoded;
    // fetch_add hands each index to one thread only; a thread stops at its first index at or past
    // end, leaving the counter beyond end.
    for (std::uint32_t i = counter.fetch_add(1); i < end; i = counter.fetch_add(1)) {
        decoded.emplace_back(i, decode_texture(textures[i]));
    }
    return decoded;
}

std::vector<DecodedTexture> decode_textures_parallel(unsigned workers, std::uint32_t first, std::uint32_t end,
                                                     std::span<const SceneTexture> textures) {
    std::atomic<std::uint32_t> counter{first};
    std::vector<std::vector<std::pair<std::uint32_t, DecodedTexture>>> lists(workers);
    {
        std::vector<std::jthread> threads;
        threads.reserve(workers);
        for (unsigned w = 0; w < workers; ++w) {
            threads.emplace_back([&, w] { lists[w] = texture_decode_worker(counter, end, textures); });
        }
    }
    std::vector<std::pair<std::uint32_t, DecodedTexture>> pairs;
    for (auto& list : lists) std::move(list.begin(), list.end(), std::back_inserter(pairs));
    // Sorting restores table order: element j of the result is texture first + j, failed decodes
    // included.
    std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<DecodedTexture> result;
    result.reserve(pairs.size());
    for (auto& pair : pairs) result.push_back(std::move(pair.second));
    return result;
}

unsigned texture_decode_workers(std::optional<unsigned> processors) { return std::max(processors.value_or(2), 2u); }

std::vector<TextureChunk> texture_chunks(std::uint32_t texture_count, unsigned workers) {
    const std::uint32_t size = 2 * workers;
    std::vector<TextureChunk> chunks;
    // Ranges are half-open: 10 textures with 2 workers give {0,4}, {4,8} and {8,10}, and no
    // textures give no chunks.
    for (std::uint32_t first = 0; first < texture_count; first += size) {
        chunks.push_back({first, std::min(first + size, texture_count)});
    }
    return chunks;
}

}  // namespace ilvo

/*
 * Encodes an 8-bit image to PNG bytes in memory with libspng, returning an Error that carries the
 * library's message on any failure.
 */
#include "asset_gen/png.h"

#include <spng.h>

#include <fmt/format.h>

#include <cstdlib>
#include <memory>

namespace ilvo::assets {
namespace {

struct SpngFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

}  // namespace

Result<std::vector<std::uint8_t>> encode_png(const PngImage& image) {
    // The deleter frees the context on every return path, including the error returns.
    const std::unique_ptr<spng_ctx, SpngFree> context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) return Error{"PNG encoder: out of memory"};
    int status = spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(image.width);
    header.height = static_cast<std::uint32_t>(image.height);
    header.bit_depth = 8;
    // Any channel count other than 3 is written as greyscale.
    header.color_type = image.channels == 3 ? SPNG_COLOR_TYPE_TRUECOLOR : SPNG_COLOR_TYPE_GRAYSCALE;
    // Each step runs only while status is still 0, so the code of the first failing call is the
    // one reported.
    if (status == 0) status = spng_set_ihdr(context.get(), &header);
    if (status == 0) {
        status = spng_encode_image(context.get(), image.pixels.data(), image.pixels.size(), SPNG_FMT_PNG,
                                   SPNG_ENCODE_FINALIZE);
    }
    if (status != 0) return Error{fmt::format("PNG encoder: {}", spng_strerror(status))};
    std::size_t size = 0;
    // The buffer belongs to the caller and is released with std::free once it has been copied into
    // the vector.
    const std::unique_ptr<void, decltype(&std::free)> buffer(spng_get_png_buffer(context.get(), &size, &status),
                                                             &std::free);
    if (!buffer) return Error{fmt::format("PNG encoder: {}", spng_strerror(status))};
    const auto* bytes = static_cast<const std::uint8_t*>(buffer.get());
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

}  // namespace ilvo::assets

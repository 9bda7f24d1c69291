/*
 * Decodes PNG images with libspng and JPEG images with libjpeg-turbo into tightly packed 8-bit
 * RGBA. decode_image_bytes chooses the decoder from the leading signature bytes. decode_image_file
 * chooses it from the path's extension through image_file_kind and never reads the signature, so
 * the decoder that runs is the one the extension names. Each decoder holds its library context in
 * a unique_ptr with a custom deleter, so every early return frees that context.
 */
#include "renderer/image_decode.h"

#include <spng.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "common/file_bytes.h"
#include "swapchain/image_file.h"

namespace ilvo {
namespace {

// The full 8-byte PNG file signature, which must match before libspng sees the bytes.
constexpr std::array<std::uint8_t, 8> PNG_SIGNATURE{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A JPEG stream begins with the FF D8 start-of-image marker followed by the FF of the next marker.
// These three bytes are enough to tell it apart from PNG.
constexpr std::array<std::uint8_t, 3> JPEG_SIGNATURE{0xFF, 0xD8, 0xFF};

struct SpngFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
struct TurboJpegFree {
    void operator()(void* handle) const { tjDestroy(handle); }
};

Result<RgbaImage> decode_png(std::span<const std::uint8_t> bytes) {
    const std::unique_ptr<spng_ctx, SpngFree> context(spng_ctx_new(0));
    if (!context) return Error{"PNG decoder: out of memory"};
    spng_ihdr header{};
    std::size_t size = 0;
    int status = spng_set_png_buffer(context.get(), bytes.data(), bytes.size());
    // Each step runs only if the previous one returned 0, so the error reported is the code of the
    // first failure.
    if (status == 0) status = spng_get_ihdr(context.get(), &header);
    // libspng reports the full RGBA8 buffer size before allocation, so the vector fits exactly. A
    // 640 x 480 image needs 1,228,800 bytes.
    if (status == 0) status = spng_decoded_image_size(context.get(), SPNG_FMT_RGBA8, &size);
    if (status != 0) return Error{spng_strerror(status)};
    RgbaImage image{header.width, header.height, std::vector<std::uint8_t>(size)};
    // Transparency chunks of palette and grey images become real alpha.
    status = spng_decode_image(context.get(), image.pixels.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    if (status != 0) return Error{spng_strerror(status)};
    return image;
}

Result<RgbaImage> decode_jpeg(std::span<const std::uint8_t> bytes) {
    const std::unique_ptr<void, TurboJpegFree> handle(tjInitDecompress());
    // No handle exists yet, so the error string is requested with nullptr, which returns
    // TurboJPEG's global error.
    if (!handle) return Error{tjGetErrorStr2(nullptr)};
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colour_space = 0;
    const unsigned char* data = bytes.data();
    if (tjDecompressHeader3(handle.get(), data, bytes.size(), &width, &height, &subsampling, &colour_space) != 0) {
        return Error{tjGetErrorStr2(handle.get())};
    }
    RgbaImage image{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}};
    // The size is computed in size_t, so width * height * 4 is not limited to 32-bit arithmetic.
    // Four bytes per pixel matches TJPF_RGBA.
    image.pixels.resize(std::size_t{image.width} * image.height * 4);
    // A pitch of 0 tells TurboJPEG that rows are width * 4 bytes with no padding, which matches
    // the packed layout.
    if (tjDecompress2(handle.get(), data, bytes.size(), image.pixels.data(), width, 0, height, TJPF_RGBA, 0) != 0) {
        return Error{tjGetErrorStr2(handle.get())};
    }
    return image;
}

template <std::size_t N>
bool starts_with(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& signature) {
    // The length is checked first, so a short or empty span returns false instead of being read
    // past its end.
    return bytes.size() >= N && std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace

Result<RgbaImage> decode_image_bytes(std::span<const std::uint8_t> bytes) {
    if (starts_with(bytes, PNG_SIGNATURE)) return decode_png(bytes);
    if (starts_with(bytes, JPEG_SIGNATURE)) return decode_jpeg(bytes);
    return Error{"not a PNG or JPEG image"};
}

Result<RgbaImage> decode_image_file(const std::string& path) {
    const std::optional<ImageFileKind> kind = image_file_kind(path);
    if (!kind) return Error{"not a .png, .jpg or .jpeg file"};
    const Result<std::string> file = read_file_bytes_unnamed(path);
    if (!file) return Error{file.error()};
    // The file's chars are viewed as bytes in place, without a copy.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file->data()), file->size());
    return *kind == ImageFileKind::png ? decode_png(bytes) : decode_jpeg(bytes);
}

}  // namespace ilvo

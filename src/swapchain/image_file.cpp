/*
 * Encodes RGBA pixels as PNG through libspng or as JPEG through libjpeg-turbo, then writes the
 * bytes to the path. The checks run before any encoding, and the encoding runs before the file is
 * opened. Every failure becomes an Error that names the path or the encoder.
 */
#include "swapchain/image_file.h"

#include <fmt/format.h>
#include <spng.h>
#include <turbojpeg.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "common/utf8_text.h"

namespace ilvo {
namespace {

constexpr int JPEG_QUALITY = 75;

// These deleters let unique_ptr release each library's objects on every return path.
struct SpngFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
struct TurboJpegFree {
    void operator()(void* handle) const { tjDestroy(handle); }
};
struct TurboJpegBufferFree {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

Result<std::vector<std::uint8_t>> encode_png(std::uint32_t width, std::uint32_t height,
                                             std::span<const std::uint8_t> rgba) {
    const std::unique_ptr<spng_ctx, SpngFree> context(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!context) return Error{"PNG encoder: out of memory"};
    // Each later call runs only while status is still 0, so the first failure is the one reported.
    int status = spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{};
    header.width = width;
    header.height = height;
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    if (status == 0) status = spng_set_ihdr(context.get(), &header);
    if (status == 0) {
        // An 8-bit truecolour-with-alpha header reads 4 bytes per pixel from rgba, row after row.
        status = spng_encode_image(context.get(), rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    }
    if (status != 0) return Error{fmt::format("PNG encoder: {}", spng_strerror(status))};
    std::size_t size = 0;
    // spng_get_png_buffer hands ownership of the encoded bytes to the caller, and they are
    // released with std::free.
    const std::unique_ptr<void, decltype(&std::free)> buffer(spng_get_png_buffer(context.get(), &size, &status),
                                                             &std::free);
    if (!buffer) return Error{fmt::format("PNG encoder: {}", spng_strerror(status))};
    const auto* bytes = static_cast<const std::uint8_t*>(buffer.get());
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

Result<std::vector<std::uint8_t>> encode_jpeg(std::uint32_t width, std::uint32_t height,
                                              std::span<const std::uint8_t> rgba) {
    const std::unique_ptr<void, TurboJpegFree> handle(tjInitCompress());
    // With no handle yet, the error text is asked for with a null handle.
    if (!handle) return Error{fmt::format("JPEG encoder: {}", tjGetErrorStr2(nullptr))};
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    // A pitch of 0 means rows are packed at width × 4 bytes. TJSAMP_420 halves the colour
    // resolution on both axes.
    const int status = tjCompress2(handle.get(), rgba.data(), static_cast<int>(width), 0, static_cast<int>(height),
                                   TJPF_RGBA, &raw, &size, TJSAMP_420, JPEG_QUALITY, 0);
    // Wrapping raw before checking status means a buffer turbojpeg allocated is freed even when
    // compression fails.
    const std::unique_ptr<unsigned char, TurboJpegBufferFree> buffer(raw);
    if (status != 0) return Error{fmt::format("JPEG encoder: {}", tjGetErrorStr2(handle.get()))};
    return std::vector<std::uint8_t>(buffer.get(), buffer.get() + size);
}

Error file_error(const std::string& path, int error) {
    return Error{fmt::format("{}: {}", lossy_utf8(path), std::strerror(error))};
}

Status write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return file_error(path, errno);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        // errno is saved before fclose, which may change it.
        const int error = errno;
        std::fclose(file);
        return file_error(path, error);
    }
    // A failing fclose is reported too, since buffered bytes are flushed there.
    if (std::fclose(file) != 0) return file_error(path, errno);
    return {};
}

}  // namespace

std::optional<ImageFileKind> image_file_kind(const std::string& path) {
    // Lower-casing lets ".PNG" and ".JPG" match. A path without an extension yields an empty text
    // and no kind.
    const std::string extension = lower_case_text(std::filesystem::path(path).extension().string());
    if (extension == ".png") return ImageFileKind::png;
    if (extension == ".jpg" || extension == ".jpeg") return ImageFileKind::jpeg;
    return std::nullopt;
}

Status write_image_file(const std::string& path, std::uint32_t width, std::uint32_t height,
                        std::span<const std::uint8_t> rgba) {
    const std::optional<ImageFileKind> kind = image_file_kind(path);
    if (!kind) {
        return Error{
            fmt::format("{}: no image encoder for this extension (use .png, .jpg or .jpeg)", lossy_utf8(path))};
    }
    // A 2×3 image needs 2 × 3 × 4 = 24 bytes. The product is taken in size_t.
    if (width == 0 || height == 0 || rgba.size() != std::size_t{width} * height * 4) {
        return Error{
            fmt::format("{}: {} bytes are not a {}x{} RGBA image", lossy_utf8(path), rgba.size(), width, height)};
    }
    Result<std::vector<std::uint8_t>> encoded =
        *kind == ImageFileKind::png ? encode_png(width, height, rgba) : encode_jpeg(width, height, rgba);
    if (!encoded) return std::move(encoded).take_error();
    return write_file(path, *encoded);
}

}  // namespace ilvo

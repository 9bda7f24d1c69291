/*
 * Compresses a packed RGB image to JPEG bytes with TurboJPEG. The pixel count is checked first.
 * The compressor handle and the output buffer are held in unique_ptrs, so both are released on
 * every return path.
 */
#include "asset_gen/jpeg.h"

#include <turbojpeg.h>

#include <fmt/format.h>

#include <memory>

namespace ilvo::assets {
namespace {

struct HandleCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
struct BufferFree {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

}  // namespace

Result<std::vector<std::uint8_t>> encode_jpeg(const RgbImage& image, int quality, Chroma chroma) {
    // The byte count must match exactly: a 4x2 image needs 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3u) {
        return Error{
            fmt::format("jpeg: bad image {}x{} with {} bytes", image.width, image.height, image.pixels.size())};
    }
    const std::unique_ptr<void, HandleCloser> handle(tjInitCompress());
    if (!handle) {
        // With no handle there is nothing to ask, so the error text is taken with a null handle.
        return Error{fmt::format("jpeg: {}", tjGetErrorStr2(nullptr))};
    }
    unsigned char* raw = nullptr;
    unsigned long size = 0;
    const int subsampling = chroma == Chroma::full ? TJSAMP_444 : TJSAMP_420;
    // A pitch of 0 makes TurboJPEG take rows as width*3 bytes apart, which matches the packing. It
    // allocates raw itself.
    const int status = tjCompress2(handle.get(), image.pixels.data(), image.width, 0, image.height, TJPF_RGB, &raw,
                                   &size, subsampling, quality, TJFLAG_ACCURATEDCT);
    // Ownership is taken before status is checked, so a buffer allocated on a failed call is freed
    // as well.
    const std::unique_ptr<unsigned char, BufferFree> buffer(raw);
    if (status != 0) {
        return Error{fmt::format("jpeg: {}", tjGetErrorStr2(handle.get()))};
    }
    return std::vector<std::uint8_t>(buffer.get(), buffer.get() + size);
}

}  // namespace ilvo::assets

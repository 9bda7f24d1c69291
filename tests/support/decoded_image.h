/*
 * Each decoder reads the whole file into memory with read_file_bytes and hands the bytes to its
 * library: spng for PNG, TurboJPEG for JPEG. It fills a DecodedImage with the header's size and
 * four bytes per pixel, packed row after row. The library context is freed before success is
 * judged, so it is released on every path. Any failed stage records a non-fatal test failure
 * naming the path and returns an empty optional, so the test goes on running.
 */
#pragma once
// Reads back the PNG and JPEG files the game writes, as 8-bit RGBA, so tests
// can look at their pixels. Decoding failures are test failures.

#include <gtest/gtest.h>
#include <spng.h>
#include <turbojpeg.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace ilvo::test {

struct DecodedImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;

    // The offset is (y * width + x) * 4; for example, in a 3-pixel-wide image, pixel (1, 2) starts
    // at byte 28. Nothing checks that the coordinates lie inside the image.
    const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const {
        return rgba.data() + (std::size_t{y} * width + x) * 4;
    }
};

// A missing or unreadable file gives an empty vector, which each decoder then rejects as not being
// its format.
inline std::vector<std::uint8_t> read_file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::optional<DecodedImage> decode_png_file(const std::string& path) {
    const std::vector<std::uint8_t> bytes = read_file_bytes(path);
    spng_ctx* context = spng_ctx_new(0);
    DecodedImage image;
    spng_ihdr header{};
    std::size_t size = 0;
    // The three calls short-circuit, and `size` becomes the RGBA8 byte count; for example, a 2 x 2
    // image gives 16.
    bool ok = spng_set_png_buffer(context, bytes.data(), bytes.size()) == 0 && spng_get_ihdr(context, &header) == 0 &&
              spng_decoded_image_size(context, SPNG_FMT_RGBA8, &size) == 0;
    if (ok) {
        image.width = header.width;
        image.height = header.height;
        image.rgba.resize(size);
        // Asking for SPNG_FMT_RGBA8 converts any source colour type into four 8-bit channels.
        ok = spng_decode_image(context, image.rgba.data(), size, SPNG_FMT_RGBA8, 0) == 0;
    }
    spng_ctx_free(context);
    if (!ok) {
        ADD_FAILURE() << path << " is not a PNG file";
        return std::nullopt;
    }
    return image;
}

inline std::optional<DecodedImage> decode_jpeg_file(const std::string& path) {
    std::vector<std::uint8_t> bytes = read_file_bytes(path);
    tjhandle handle = tjInitDecompress();
    DecodedImage image;
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colour_space = 0;
    bool ok =
        tjDecompressHeader3(handle, bytes.data(), bytes.size(), &width, &height, &subsampling, &colour_space) == 0;
    if (ok) {
        image.width = static_cast<std::uint32_t>(width);
        image.height = static_cast<std::uint32_t>(height);
        // A pitch of 0 in the call below means rows of width * 4 bytes with no gap, which matches
        // this size; for example, 640 x 480 gives 1,228,800 bytes.
        image.rgba.resize(std::size_t{image.width} * image.height * 4);
        // The header's own width and height are passed as the output size, so the image is decoded
        // at full size.
        ok = tjDecompress2(handle, bytes.data(), bytes.size(), image.rgba.data(), width, 0, height, TJPF_RGBA, 0) == 0;
    }
    tjDestroy(handle);
    if (!ok) {
        ADD_FAILURE() << path << " is not a JPEG file";
        return std::nullopt;
    }
    return image;
}

}  // namespace ilvo::test

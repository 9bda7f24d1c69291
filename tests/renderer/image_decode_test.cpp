/*
 * Tests decode_image_bytes and decode_image_file by writing images with write_image_file into a
 * temporary directory and reading them back. PNG must return every byte, alpha included, while
 * JPEG must come within 3 of each byte. Files pick their decoder by extension in any letter case,
 * and every failure must give a non-empty error, some with exact text.
 */
#include "renderer/image_decode.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "../support/decoded_image.h"
#include "../support/temp_dir.h"
#include "swapchain/image_file.h"

namespace ilvo {
namespace {

using test::read_file_bytes;

// Three by two pixels, each its own colour and alpha.
// clang-format off
const std::vector<std::uint8_t> PIXELS = {
    255, 0, 0, 255,   0, 255, 0, 128,  0, 0, 255, 0,
    10, 20, 30, 255,  40, 50, 60, 255, 70, 80, 90, 1,
};
// clang-format on

class ImageDecode : public testing::Test {
protected:
    // Writes the pixels with the game's own image writer.
    std::string write(const std::string& name, const std::vector<std::uint8_t>& pixels, std::uint32_t width,
                      std::uint32_t height) {
        // The file goes in the fixture's own directory; a failed write is reported but the path is
        // still returned, so the decode that follows fails too.
        const std::string path = (dir_.path() / name).string();
        const Status written = write_image_file(path, width, height, pixels);
        EXPECT_TRUE(written.ok()) << written.error();
        return path;
    }

    // Lives as long as each test, so every file written stays in place until the test ends.
    test::TempDir dir_;
};

TEST_F(ImageDecode, PngFromMemoryKeepsEveryByte) {
    const std::vector<std::uint8_t> bytes = read_file_bytes(write("a.png", PIXELS, 3, 2));
    const Result<RgbaImage> image = decode_image_bytes(bytes);
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(image->width, 3u);
    EXPECT_EQ(image->height, 2u);
    // A byte-for-byte match includes alpha values of 128, 0 and 1, so the decoder must not
    // premultiply or drop alpha.
    EXPECT_EQ(image->pixels, PIXELS);
}

TEST_F(ImageDecode, JpegFromMemoryIsCloseToWhatWasWritten) {
    // Sixteen by eight pixels of one colour with full alpha; every byte may differ by at most 3
    // after the lossy round trip.
    std::vector<std::uint8_t> grey(16 * 8 * 4);
    for (std::size_t i = 0; i < grey.size(); i += 4) {
        grey[i] = 200;
        grey[i + 1] = 100;
        grey[i + 2] = 50;
        grey[i + 3] = 255;
    }
    const std::vector<std::uint8_t> bytes = read_file_bytes(write("a.jpg", grey, 16, 8));
    const Result<RgbaImage> image = decode_image_bytes(bytes);
    ASSERT_TRUE(image.ok()) << image.error();
    EXPECT_EQ(image->width, 16u);
    EXPECT_EQ(image->height, 8u);
    ASSERT_EQ(image->pixels.size(), grey.size());
    for (std::size_t i = 0; i < grey.size(); ++i) EXPECT_NEAR(image->pixels[i], grey[i], 3) << "byte " << i;
}

TEST_F(ImageDecode, FilesFollowTheirExtensionWhateverItsCase) {
    struct Case {
        const char* name;
        const char* file;
    };
    // "d.JpEg" mixes the letter case within one extension.
    const Case cases[] = {{"png", "a.png"}, {"upper-case PNG", "b.PNG"}, {"jpg", "c.jpg"}, {"jpeg", "d.JpEg"}};
    for (const Case& c : cases) {
        const Result<RgbaImage> image = decode_image_file(write(c.file, PIXELS, 3, 2));
        ASSERT_TRUE(image.ok()) << c.name << ": " << image.error();
        EXPECT_EQ(image->width, 3u) << c.name;
        EXPECT_EQ(image->pixels.size(), PIXELS.size()) << c.name;
    }
}

TEST_F(ImageDecode, FailuresSayWhy) {
    const std::string png = write("real.png", PIXELS, 3, 2);
    std::vector<std::uint8_t> truncated = read_file_bytes(png);
    // Half of a valid PNG keeps its signature but loses the data after it.
    truncated.resize(truncated.size() / 2);
    // A PNG named .jpg is read as JPEG: the extension decides for files.
    const std::string misnamed = (dir_.path() / "png.jpg").string();
    std::filesystem::copy_file(png, misnamed);
    const std::string unknown = (dir_.path() / "real.bmp").string();
    std::filesystem::copy_file(png, unknown);

    struct Case {
        const char* name;
        Result<RgbaImage> result;
        std::string error;  // empty: any decoder text
    };
    // Each result is decoded when the array is built. "real" was never written, yet its error
    // names the extension, so the extension is checked before the file is read. A missing file
    // must report the system's text for ENOENT exactly. An empty expected error accepts any
    // non-empty decoder message.
    const Case cases[] = {
        {"missing file", decode_image_file((dir_.path() / "none.png").string()), std::strerror(ENOENT)},
        {"unknown extension", decode_image_file(unknown), "not a .png, .jpg or .jpeg file"},
        {"no extension", decode_image_file((dir_.path() / "real").string()), "not a .png, .jpg or .jpeg file"},
        {"PNG bytes in a .jpg file", decode_image_file(misnamed), ""},
        {"bytes of no known image", decode_image_bytes(std::vector<std::uint8_t>{'G', 'I', 'F', '8'}),
         "not a PNG or JPEG image"},
        {"no bytes at all", decode_image_bytes({}), "not a PNG or JPEG image"},
        {"truncated PNG", decode_image_bytes(truncated), ""},
        {"only a JPEG's start", decode_image_bytes(std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xE0}), ""},
    };
    for (const Case& c : cases) {
        // ASSERT_FALSE stops the loop at the first case that decodes, since calling error() on a
        // success would say nothing useful.
        ASSERT_FALSE(c.result.ok()) << c.name;
        EXPECT_FALSE(c.result.error().empty()) << c.name;
        if (!c.error.empty()) {
            EXPECT_EQ(c.result.error(), c.error) << c.name;
        }
    }
}

}  // namespace
}  // namespace ilvo

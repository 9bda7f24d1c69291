/*
 * Checks the screenshot writer: which file extensions pick an encoder, that PNG output decodes
 * back to the exact RGBA bytes, that JPEG output stays close to a flat colour, and that each
 * refused write reports its message and leaves no file behind. Files are written into a TempDir
 * and read back with the test support decoders.
 */
#include "swapchain/image_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "../support/decoded_image.h"
#include "../support/temp_dir.h"

namespace ilvo {
namespace {

using test::DecodedImage;
using test::TempDir;

// A 3 x 2 image whose every pixel differs, so flips and swaps show.
const std::vector<std::uint8_t> PIXELS{
    255, 0,  0,  255, 0,   255, 0,  255, 0,  0,  255, 255,  //
    10,  20, 30, 255, 200, 100, 50, 255, 90, 90, 90,  255,
};

// Only the final extension of the last path component counts, compared without regard to case:
// "shot.png.bmp" ends in .bmp, "shot.jpg." has an empty extension, and in "shots.png/shot" the
// .png belongs to the folder.
TEST(ImageFileKind, ChosenByTheExtensionWhateverItsCase) {
    struct Case {
        const char* path;
        std::optional<ImageFileKind> kind;
    };
    const Case cases[] = {
        {"shot.png", ImageFileKind::png},
        {"shots/Shot.PNG", ImageFileKind::png},
        {"shot.jpg", ImageFileKind::jpeg},
        {"shot.JPEG", ImageFileKind::jpeg},
        {"shot.Jpeg", ImageFileKind::jpeg},
        {"shot.bmp", std::nullopt},
        {"shot", std::nullopt},
        {"shot.png.bmp", std::nullopt},
        {"shot.jpg.", std::nullopt},
        {"shots.png/shot", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(image_file_kind(c.path), c.kind) << c.path;
}

TEST(WriteImageFile, PngKeepsEveryPixel) {
    const TempDir dir;
    const std::string path = (dir.path() / "shot.PNG").string();
    // PNG is lossless, so the decoded bytes must equal PIXELS exactly; the upper-case ".PNG" also
    // has to reach the PNG encoder here, not only in the extension test.
    ASSERT_TRUE(write_image_file(path, 3, 2, PIXELS).ok());
    const std::optional<DecodedImage> image = test::decode_png_file(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3u);
    EXPECT_EQ(image->height, 2u);
    EXPECT_EQ(image->rgba, PIXELS);
}

// JPEG is lossy, so the test uses one flat colour and allows 3 per channel; alpha must still come
// back as 255, and the pixel checked is the last one, (15, 7).
TEST(WriteImageFile, JpegOfOneColourDecodesToThatColour) {
    const TempDir dir;
    const std::string path = (dir.path() / "shot.jpeg").string();
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 16 * 8; ++i) pixels.insert(pixels.end(), {200, 40, 90, 255});
    ASSERT_TRUE(write_image_file(path, 16, 8, pixels).ok());
    const std::optional<DecodedImage> image = test::decode_jpeg_file(path);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 16u);
    ASSERT_EQ(image->height, 8u);
    const std::uint8_t* corner = image->pixel(15, 7);
    EXPECT_NEAR(corner[0], 200, 3);
    EXPECT_NEAR(corner[1], 40, 3);
    EXPECT_NEAR(corner[2], 90, 3);
    EXPECT_EQ(corner[3], 255);
}

TEST(WriteImageFile, Errors) {
    const TempDir dir;
    struct Case {
        const char* name;
        std::string path;
        std::uint32_t width, height;
        std::string error;
    };
    const std::string bmp = (dir.path() / "shot.bmp").string();
    const std::string missing_dir = (dir.path() / "missing" / "shot.png").string();
    const std::string short_image = (dir.path() / "short.png").string();
    // PIXELS holds 3 x 2 x 4 = 24 bytes while a 3x3 RGBA image needs 36, so the third case fails
    // on size; in every case the path must also stay absent after the failed write.
    const Case cases[] = {
        {"an extension without an encoder", bmp, 3, 2,
         bmp + ": no image encoder for this extension (use .png, .jpg or .jpeg)"},
        {"a folder that does not exist", missing_dir, 3, 2, missing_dir + ": No such file or directory"},
        {"fewer bytes than the size says", short_image, 3, 3, short_image + ": 24 bytes are not a 3x3 RGBA image"},
    };
    for (const Case& c : cases) {
        const Status written = write_image_file(c.path, c.width, c.height, PIXELS);
        ASSERT_FALSE(written.ok()) << c.name;
        EXPECT_EQ(written.error(), c.error) << c.name;
        EXPECT_FALSE(std::filesystem::exists(c.path)) << c.name;
    }
}

}  // namespace
}  // namespace ilvo

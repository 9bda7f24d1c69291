/*
 * Decodes the three JPEG maps in each material folder and checks their size and content
 * statistics. The arm map holds occlusion, roughness and metalness in red, green and blue, and the
 * normal map encodes unit vectors pointing out of the surface. The albedo must stay within a
 * middle band of brightness. Opposite edges of every map must match about as closely as
 * neighbouring texels do, so that the textures tile; channel_mean and line_difference reduce a
 * decoded image to the numbers these checks compare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "asset_gen/generate.h"
#include "assets_fixture.h"

namespace ilvo::assets {
namespace {

double channel_mean(const test::DecodedImage& image, int channel) {
    double sum = 0.0;
    // Starts at the channel's offset and steps 3 bytes, one pixel at a time; callers first assert
    // that the image decoded.
    for (std::size_t i = static_cast<std::size_t>(channel); i < image.rgb.size(); i += 3) sum += image.rgb[i];
    return sum / (static_cast<double>(image.rgb.size()) / 3.0);
}

// Mean absolute difference of all channels between two columns (or rows).
double line_difference(const test::DecodedImage& image, int a, int b, bool rows) {
    double sum = 0.0;
    // With rows set, rows a and b are compared across the width; otherwise columns a and b are
    // compared down the height.
    const int n = rows ? image.width : image.height;
    for (int k = 0; k < n; ++k) {
        const auto* p = rows ? image.pixel(k, a) : image.pixel(a, k);
        const auto* q = rows ? image.pixel(k, b) : image.pixel(b, k);
        for (int c = 0; c < 3; ++c) sum += std::abs(static_cast<int>(p[c]) - static_cast<int>(q[c]));
    }
    // Dividing by 3n gives a per-channel, per-texel difference on the 0–255 scale.
    return sum / (3.0 * n);
}

class MaterialTextures : public ::testing::TestWithParam<std::string> {
protected:
    test::DecodedImage load(const char* file) const {
        return test::decode_jpeg(test::generated_assets() / "textures" / GetParam() / file);
    }
};

TEST_P(MaterialTextures, DecodeAtTheMaterialTextureSize) {
    for (const char* file : {"diff.jpg", "nor_gl.jpg", "arm.jpg"}) {
        const test::DecodedImage image = load(file);
        EXPECT_EQ(image.width, MATERIAL_TEXTURE_SIZE) << file;
        EXPECT_EQ(image.height, MATERIAL_TEXTURE_SIZE) << file;
    }
}

TEST_P(MaterialTextures, ArmMapIsNotMetalNorFullyOccluded) {
    const test::DecodedImage arm = load("arm.jpg");
    ASSERT_GT(arm.width, 0);
    // No city surface is bare metal: blue stays at zero but for a little
    // JPEG ringing next to sharp edges of the other channels.
    EXPECT_LT(channel_mean(arm, 2), 4.0);
    std::size_t metallic = 0;
    for (std::size_t i = 2; i < arm.rgb.size(); i += 3) metallic += arm.rgb[i] > 16 ? 1u : 0u;
    // Allows fewer than one metallic texel per thousand; a 512×512 map, for example, must have
    // fewer than 262 texels with blue above 16.
    EXPECT_LT(metallic, arm.rgb.size() / 3 / 1000);
    EXPECT_GT(channel_mean(arm, 0), 0.6 * 255.0);  // occlusion: mostly open
    EXPECT_GT(channel_mean(arm, 1), 0.4 * 255.0);  // roughness: weathered, not polished
}

TEST_P(MaterialTextures, NormalsPointOutOfTheSurface) {
    const test::DecodedImage normal = load("nor_gl.jpg");
    ASSERT_GT(normal.width, 0);
    double length_error = 0.0;
    double z = 0.0;
    const std::size_t pixels = normal.rgb.size() / 3;
    for (std::size_t i = 0; i < pixels; ++i) {
        // Maps each byte from 0–255 onto −1 to 1, so 255 becomes 1 and 0 becomes −1.
        const double x = normal.rgb[i * 3] / 127.5 - 1.0;
        const double y = normal.rgb[i * 3 + 1] / 127.5 - 1.0;
        const double n = normal.rgb[i * 3 + 2] / 127.5 - 1.0;
        length_error += std::abs(std::sqrt(x * x + y * y + n * n) - 1.0);
        z += n;
    }
    // The average deviation from unit length must stay below 0.03, which absorbs JPEG
    // quantisation.
    EXPECT_LT(length_error / static_cast<double>(pixels), 0.03);
    // A mean z above 0.85 means most normals point out of the surface.
    EXPECT_GT(z / static_cast<double>(pixels), 0.85);
    // Flat on average: no overall tilt in either direction.
    EXPECT_NEAR(channel_mean(normal, 0), 127.5, 6.0);
    EXPECT_NEAR(channel_mean(normal, 1), 127.5, 6.0);
}

TEST_P(MaterialTextures, AlbedoIsNeitherBlackNorWashedOut) {
    const test::DecodedImage diff = load("diff.jpg");
    ASSERT_GT(diff.width, 0);
    const double mean = (channel_mean(diff, 0) + channel_mean(diff, 1) + channel_mean(diff, 2)) / 3.0;
    EXPECT_GT(mean, 30.0);
    EXPECT_LT(mean, 230.0);
}

// The far edge must continue into the near one as smoothly as neighbouring
// texels inside the image continue into each other.
TEST_P(MaterialTextures, RepeatWithoutVisibleSeams) {
    for (const char* file : {"diff.jpg", "nor_gl.jpg", "arm.jpg"}) {
        const test::DecodedImage image = load(file);
        ASSERT_GT(image.width, 0) << file;
        for (const bool rows : {false, true}) {
            const int n = rows ? image.height : image.width;
            double inside = 0.0;
            // Averages the difference over the n − 1 pairs of adjacent lines inside the image.
            for (int k = 1; k < n; ++k) inside += line_difference(image, k - 1, k, rows);
            inside /= (n - 1);
            // The last-to-first pair is the wrap-around seam; the + 1 keeps very smooth maps,
            // where the inside average is near 0, from failing on rounding.
            const double seam = line_difference(image, n - 1, 0, rows);
            EXPECT_LE(seam, 2.0 * inside + 1.0) << file << (rows ? " top to bottom" : " left to right");
        }
    }
}

// Each test instance is named after its material folder.
INSTANTIATE_TEST_SUITE_P(EveryFolder, MaterialTextures, ::testing::ValuesIn(test::material_folders()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace ilvo::assets

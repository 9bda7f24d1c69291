/*
 * Tests decoding scene textures into pixels or a solid colour, both one at a time and across
 * worker threads, along with the chunking and mip-level arithmetic that go with uploading. A
 * fixture writes small one-row PNGs into a temporary directory. Textures come from those files,
 * from their raw bytes held in memory under a cache-key path, or from a solid colour. Console
 * output is captured so that a failing decode can be required to print exactly one error line and
 * fall back to the missing-texture colour. The parallel tests check that results return in index
 * order for any worker count, and that a worker claims indexes from a shared atomic counter.
 */
#include "renderer/texture_decode.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../support/decoded_image.h"
#include "../support/temp_dir.h"
#include "common/console.h"
#include "renderer/mip_chain.h"
#include "swapchain/image_file.h"

namespace ilvo {
namespace {

// Builds a colour-only texture that asks for an average, so tests can read the average the decoder
// gives a plain colour.
SceneTexture solid(std::uint32_t color, bool srgb) {
    SceneTexture texture;
    texture.color = color;
    texture.srgb = srgb ? 1 : 0;
    texture.wants_average = 1;
    return texture;
}

// Leaves wants_average as constructed; OneTextureFromEachSource expects a file decoded this way to
// carry no average.
SceneTexture file(const std::string& path, bool srgb) {
    SceneTexture texture;
    texture.path = path;
    texture.srgb = srgb ? 1 : 0;
    return texture;
}

class TextureDecode : public testing::Test {
protected:
    // A width x 1 PNG whose every pixel is (red, 0, 0, 255).
    std::string write_png(const std::string& name, std::uint32_t width, std::uint8_t red) {
        // Four bytes per pixel in R, G, B, A order, so a width of 4 gives the 16 bytes the first
        // test checks.
        std::vector<std::uint8_t> pixels;
        for (std::uint32_t i = 0; i < width; ++i) pixels.insert(pixels.end(), {red, 0, 0, 255});
        const std::string path = (dir_.path() / name).string();
        // A failed write is only reported; the path is returned either way, so a later decode of
        // it would fail and print its own line.
        const Status written = write_image_file(path, width, 1, pixels);
        EXPECT_TRUE(written.ok()) << written.error();
        return path;
    }

    // Each test gets a new fixture instance from gtest, and with it its own directory object for
    // the PNGs.
    test::TempDir dir_;
};

TEST_F(TextureDecode, OneTextureFromEachSource) {
    const std::string png = write_png("wall.png", 4, 255);
    SceneTexture in_memory;
    in_memory.path = "models/crate.glb#image0";  // only a cache key
    // The path has no image extension, so a successful decode here shows the format is read from
    // the bytes themselves.
    in_memory.embedded = std::make_shared<const std::vector<std::uint8_t>>(test::read_file_bytes(png));
    in_memory.wants_average = 1;
    in_memory.srgb = 1;

    // One capture spans all three decodes, and the final check requires that none of them printed
    // anything.
    const ConsoleCapture console;
    const DecodedTexture from_file = decode_texture(file(png, true));
    EXPECT_EQ(from_file.width, 4u);
    EXPECT_EQ(from_file.height, 1u);
    EXPECT_EQ(from_file.pixels.size(), 16u);
    EXPECT_FALSE(from_file.average) << "files do not want an average";

    const DecodedTexture from_memory = decode_texture(in_memory);
    EXPECT_EQ(from_memory.width, 4u);
    ASSERT_TRUE(from_memory.average);
    // Every pixel is (255, 0, 0, 255), so the averaged red is 1.0 and green 0.0: averages are in
    // 0..1 units, not bytes.
    EXPECT_FLOAT_EQ(from_memory.average->x, 1.0f);
    EXPECT_FLOAT_EQ(from_memory.average->y, 0.0f);

    // A solid colour has no pixels and says nothing: the upload makes its 1 x 1 image.
    const DecodedTexture colour = decode_texture(solid(0xFF0000FFu, true));
    EXPECT_TRUE(colour.pixels.empty());
    EXPECT_EQ(colour.color, 0xFF0000FFu);
    ASSERT_TRUE(colour.average);
    EXPECT_FLOAT_EQ(colour.average->x, 1.0f);
    EXPECT_TRUE(console.lines().empty());
}

// Each failure must give no pixels, MISSING_TEXTURE_COLOR, nothing on standard output and exactly
// one line on standard error naming the path and the reason.
TEST_F(TextureDecode, FailuresPrintALineAndFallBackToTheColour) {
    const std::string missing = (dir_.path() / "gone.jpg").string();
    const std::string unknown = write_png("wall.png", 2, 9);
    const std::string renamed = (dir_.path() / "wall.tga").string();
    // A valid PNG under a .tga name: the file exists and holds a real image, so the only possible
    // failure is the extension check.
    std::filesystem::rename(unknown, renamed);
    SceneTexture broken_memory;
    broken_memory.path = "models/crate.glb#image1";
    // Three bytes can be no image, so the in-memory path reports a content error, not an extension
    // error.
    broken_memory.embedded = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});

    struct Case {
        const char* name;
        SceneTexture texture;
        std::string line;
    };
    // The missing-file line embeds strerror(ENOENT), so the expected text matches whatever wording
    // the C library uses.
    const Case cases[] = {
        {"a missing file", file(missing, true),
         fmt::format("Texture load failed: {} ({})", missing, std::strerror(ENOENT))},
        {"an unknown extension", file(renamed, false),
         fmt::format("Texture load failed: {} (not a .png, .jpg or .jpeg file)", renamed)},
        {"in-memory bytes of no image", broken_memory,
         "Texture load failed: models/crate.glb#image1 (not a PNG or JPEG image)"},
    };
    for (const Case& c : cases) {
        // A fresh capture per case, so each case's output is compared on its own.
        const ConsoleCapture console;
        const DecodedTexture decoded = decode_texture(c.texture);
        EXPECT_TRUE(decoded.pixels.empty()) << c.name;
        EXPECT_EQ(decoded.color, MISSING_TEXTURE_COLOR) << c.name;
        EXPECT_TRUE(console.texts(Stream::out).empty()) << c.name;
        EXPECT_EQ(console.texts(Stream::err), std::vector<std::string>{c.line}) << c.name;
    }
}

// A failed file that wants an average reports the fallback colour's average rather than leaving it
// empty.
TEST_F(TextureDecode, AverageOfAFailedTextureIsItsFallbackColour) {
    SceneTexture texture = file((dir_.path() / "gone.png").string(), true);
    texture.wants_average = 1;
    const ConsoleCapture console;
    const DecodedTexture decoded = decode_texture(texture);
    ASSERT_TRUE(decoded.average);
    // Opaque magenta.
    EXPECT_FLOAT_EQ(decoded.average->x, 1.0f);
    EXPECT_FLOAT_EQ(decoded.average->y, 0.0f);
    EXPECT_FLOAT_EQ(decoded.average->z, 1.0f);
}

TEST_F(TextureDecode, ResultsComeInIndexOrderWhateverTheThreads) {
    // Files and solid colours mixed; each texture is told apart by its
    // width or its colour.
    std::vector<SceneTexture> textures;
    // Indexes divisible by 3 are black files of width i + 1, and the rest are solid colours
    // 0xFF000000 | i, so each result identifies its own index; index 6, for example, is a file of
    // width 7.
    for (std::uint32_t i = 0; i < 23; ++i) {
        if (i % 3 == 0) {
            textures.push_back(file(write_png(fmt::format("t{}.png", i), i + 1, 0), false));
        } else {
            textures.push_back(solid(0xFF000000u | i, false));
        }
    }
    // Worker counts run from one thread up to more threads than there are 23 textures.
    for (const unsigned workers : {1u, 2u, 3u, 8u, 64u}) {
        // Ranges are the whole list, a middle slice, the last texture alone, and an empty range
        // where first equals end, which must return an empty vector.
        for (const auto& [first, end] :
             {std::pair{0u, 23u}, std::pair{5u, 17u}, std::pair{22u, 23u}, std::pair{7u, 7u}}) {
            const std::vector<DecodedTexture> decoded = decode_textures_parallel(workers, first, end, textures);
            ASSERT_EQ(decoded.size(), end - first) << workers << " workers";
            for (std::uint32_t i = first; i < end; ++i) {
                // Results are indexed from first, not from zero: texture i sits at i - first.
                const DecodedTexture& d = decoded[i - first];
                if (i % 3 == 0) {
                    EXPECT_EQ(d.width, i + 1) << workers << " workers, texture " << i;
                } else {
                    EXPECT_EQ(d.color, 0xFF000000u | i) << workers << " workers, texture " << i;
                }
            }
        }
    }
}

// The counter starts at 2 and the end is 5, so this worker decodes 2, 3 and 4 and returns each
// paired with its index. The counter is left at or past 5, so a second call finds nothing.
TEST_F(TextureDecode, AWorkerTakesIndexesUntilTheCounterPassesTheEnd) {
    std::vector<SceneTexture> textures;
    for (std::uint32_t i = 0; i < 6; ++i) textures.push_back(solid(i, false));
    std::atomic<std::uint32_t> counter{2};
    const auto decoded = texture_decode_worker(counter, 5, textures);
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_EQ(decoded[0].first, 2u);
    EXPECT_EQ(decoded[2].first, 4u);
    // solid(i) stored i as the colour, so a colour of 4 confirms that index 4's own texture was
    // decoded.
    EXPECT_EQ(decoded[2].second.color, 4u);
    EXPECT_TRUE(texture_decode_worker(counter, 5, textures).empty()) << "nothing left";
}

// texture_decode_workers turns a processor count into a thread count, and texture_chunks cuts the
// textures into consecutive ranges of twice that many. With 1 processor the count rises to 2
// threads, so chunks hold 4 textures and 9 textures end at 4, 8 and 9.
TEST(TextureChunks, HoldTwiceTheWorkers) {
    struct Case {
        const char* name;
        std::optional<unsigned> processors;
        std::uint32_t textures;
        std::vector<std::uint32_t> ends;
    };
    const Case cases[] = {
        {"8 processors: chunks of 16", 8, 40, {16, 32, 40}},
        {"one processor still decodes on 2 threads", 1, 9, {4, 8, 9}},
        {"an unknown count means 2 threads", std::nullopt, 8, {4, 8}},
        {"no textures, no chunks", 8, 0, {}},
        {"exactly one chunk", 4, 8, {8}},
    };
    for (const Case& c : cases) {
        const unsigned workers = texture_decode_workers(c.processors);
        std::vector<std::uint32_t> ends;
        std::uint32_t next = 0;
        // Each chunk must start where the previous one ended, beginning at 0, so the chunks cover
        // the range with no gap or overlap.
        for (const TextureChunk& chunk : texture_chunks(c.textures, workers)) {
            EXPECT_EQ(chunk.first, next) << c.name;
            ends.push_back(chunk.end);
            next = chunk.end;
        }
        EXPECT_EQ(ends, c.ends) << c.name;
    }
    EXPECT_EQ(texture_decode_workers(8), 8u);
}

// The level count is the number of halvings of the larger side down to 1, plus one. For 3 x 5, the
// side 5 goes to 2 and then 1, giving 3 levels; 1000 needs nine rounded-down halvings, giving 10
// levels.
TEST(MipChain, LevelsHalveDownToOnePixel) {
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        std::uint32_t levels;
    };
    const Case cases[] = {{1, 1, 1}, {2, 1, 2}, {512, 512, 10}, {2048, 1024, 12}, {3, 5, 3}, {1000, 1, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(mip_level_count(c.width, c.height), c.levels) << c.width << " x " << c.height;
    }
    // 2048 >> 10 is 2; 1024 >> 11 would be 0 but is held at 1; 5 at level 1 rounds down to 2.
    EXPECT_EQ(mip_side(2048, 10), 2u);
    EXPECT_EQ(mip_side(1024, 10), 1u);
    EXPECT_EQ(mip_side(1024, 11), 1u) << "never below 1";
    EXPECT_EQ(mip_side(5, 1), 2u);
}

}  // namespace
}  // namespace ilvo

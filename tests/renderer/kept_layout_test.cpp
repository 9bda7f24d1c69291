/*
 * Checks the kept-shadow atlas layout through free functions. kept_atlas_fits decides from a
 * device's image and framebuffer limits whether the atlas can be made. kept_copies lists the
 * rectangle copies that refill one cascade's quadrant after a shift. kept_pieces gives where each
 * cascade's kept areas sit in the atlas. The copy test ties the last two together: each copy must
 * read from inside one stored piece, at the offset the shift implies.
 */
#include "renderer/kept_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace ilvo {
namespace {

// Each case puts one of the three limits a single texel below what fits, so each bound is checked
// alone and inclusively: the image and framebuffer width must reach the atlas's width, the
// framebuffer height its height.
TEST(KeptLayout, TheKeptAtlasIsMadeOnlyWhereTheDeviceMakesAnImageAndAFramebufferOfItsSize) {
    const struct {
        const char* name;
        DeviceExtents extents;
        bool fits;
    } cases[] = {
        {"Vulkan's minimum", {4096, 4096, 4096}, false},
        {"just wide enough", {6656, 6656, 4096}, true},
        {"a texel short in the image", {6655, 6656, 4096}, false},
        {"a texel short in the framebuffer's width", {6656, 6655, 4096}, false},
        {"a texel short in the framebuffer's height", {6656, 6656, 4095}, false},
        {"wide images, minimal framebuffers", {16384, 4096, 4096}, false},
        {"wide framebuffers, minimal images", {4096, 16384, 16384}, false},
        {"the software driver's", {16384, 16384, 16384}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(kept_atlas_fits(c.extents), c.fits) << c.name;
    EXPECT_EQ(KEPT_ATLAS_WIDTH, 6656);
    EXPECT_EQ(KEPT_ATLAS_HEIGHT, 4096);
}

// In the cases the count is one copy plus one for each axis the shift is nonzero on, so (3, 0)
// gives 2 and (-2, 5) gives 3.
TEST(KeptLayout, ACopyFillsTheQuadrantOnceFromTheCascadeAndTheBandsItMovesTowards) {
    const struct {
        const char* name;
        std::uint32_t cascade;
        std::int32_t shift_x, shift_y;
        std::size_t copies;
    } cases[] = {
        {"no shift", 0, 0, 0, 1},
        {"right", 1, 3, 0, 2},
        {"down and left", 2, -2, 5, 3},
        {"up to the far cascade's limit", 3, 0, -SHIFT_LIMITS[3], 2},
        {"to the near cascade's limit", 0, SHIFT_LIMITS[0], SHIFT_LIMITS[0], 3},
    };
    for (const auto& c : cases) {
        const KeptCopies copies = kept_copies(c.cascade, c.shift_x, c.shift_y);
        EXPECT_EQ(copies.count, c.copies) << c.name;
        const TexelRect quadrant = cascade_quadrant(c.cascade);
        const std::array<KeptPiece, 5> pieces = kept_pieces(c.cascade);
        std::int64_t area = 0;
        for (std::size_t i = 0; i < copies.count; ++i) {
            const TexelCopy& copy = copies.copies[i];
            // Summed in 64 bits and compared below with the quadrant's whole area, so copies that
            // miss texels or cover too many fail.
            area += std::int64_t{copy.width} * copy.height;
            EXPECT_GE(copy.to_x, quadrant.x) << c.name;
            EXPECT_LE(copy.to_x + copy.width, quadrant.x + quadrant.width) << c.name;
            EXPECT_GE(copy.to_y, quadrant.y) << c.name;
            EXPECT_LE(copy.to_y + copy.height, quadrant.y + quadrant.height) << c.name;
            // The texel it puts in the quadrant's corner-relative (u, v) is
            // the kept texel (u + margin + shift, v + margin + shift).
            const std::int32_t kept_x = copy.to_x - quadrant.x + SHIFT_LIMITS[c.cascade] + c.shift_x;
            const std::int32_t kept_y = copy.to_y - quadrant.y + SHIFT_LIMITS[c.cascade] + c.shift_y;
            const auto holds = [&](const KeptPiece& p) {
                // The source must be the kept texel moved by the piece's stored offset, and the
                // whole copied rectangle must lie in the piece's area, so no copy straddles two
                // pieces.
                return p.stored_x + kept_x - p.area.x == copy.from_x && p.stored_y + kept_y - p.area.y == copy.from_y &&
                       kept_x >= p.area.x && kept_x + copy.width <= p.area.x + p.area.width && kept_y >= p.area.y &&
                       kept_y + copy.height <= p.area.y + p.area.height;
            };
            EXPECT_TRUE(std::any_of(pieces.begin(), pieces.end(), holds)) << c.name << ", copy " << i;
        }
        EXPECT_EQ(area, std::int64_t{CASCADE_TEXELS} * CASCADE_TEXELS) << c.name;
    }
}

TEST(KeptLayout, ThePiecesOfAllCascadesLieApartInsideTheKeptAtlas) {
    std::vector<TexelRect> stored;
    for (std::uint32_t c = 0; c < CASCADE_COUNT; ++c) {
        for (const KeptPiece& p : kept_pieces(c)) stored.push_back({p.stored_x, p.stored_y, p.area.width, p.area.height});
    }
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const TexelRect& a = stored[i];
        EXPECT_GE(a.x, 0) << i;
        EXPECT_GE(a.y, 0) << i;
        EXPECT_LE(a.x + a.width, KEPT_ATLAS_WIDTH) << i;
        EXPECT_LE(a.y + a.height, KEPT_ATLAS_HEIGHT) << i;
        for (std::size_t j = i + 1; j < stored.size(); ++j) {
            const TexelRect& b = stored[j];
            // Two rectangles are disjoint exactly when one lies wholly to one side of the other on
            // x or on y; the <= lets pieces share an edge.
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                               b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
}

}  // namespace
}  // namespace ilvo

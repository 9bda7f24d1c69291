/*
 * Places rectangles with ShelfPacker on a 1024 texture whose first shelf starts at (6, 0) with
 * height 6. Each rectangle is followed by a 2-pixel gap; one that would run past the right edge
 * opens a new shelf at x 0, below the current shelf's tallest height plus the gap, and one that
 * cannot fit with its gap anywhere is refused.
 */
#include "ui/shelf_packer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace ilvo {
namespace {

struct Placement {
    std::uint32_t w;
    std::uint32_t h;
    std::optional<AtlasSpot> spot;
};

TEST(ShelfPacker, PlacesLeftToRightOnShelves) {
    struct Case {
        const char* what;
        std::vector<Placement> placements;  // on a 1024 texture starting at (6, 0) with a shelf of 6
    };
    // For example 500 x 20 at 6 leaves the next spot at 508; after the second 500 the next is
    // 1010, where 100 + 2 does not fit, so a shelf opens at 20 + 2 = 22.
    const Case cases[] = {
        {"the first rectangle starts right of the solid block", {{10, 12, AtlasSpot{6, 0}}, {5, 3, AtlasSpot{18, 0}}}},
        {"exactly reaching the edge with its gap stays on the shelf", {{1016, 4, AtlasSpot{6, 0}}}},
        {"one pixel wider starts a new shelf below the first one's height", {{1017, 4, AtlasSpot{0, 8}}}},
        {"the shelf is as tall as its tallest rectangle",
         {{500, 20, AtlasSpot{6, 0}}, {500, 3, AtlasSpot{508, 0}}, {100, 5, AtlasSpot{0, 22}}}},
        {"a new shelf starts with the height of the rectangle that opened it",
         {{1016, 1, AtlasSpot{6, 0}},
          {1000, 3, AtlasSpot{0, 8}},
          {10, 9, AtlasSpot{1002, 8}},
          {10, 1, AtlasSpot{0, 19}}}},
        {"empty rectangles still take their gap", {{0, 0, AtlasSpot{6, 0}}, {0, 0, AtlasSpot{8, 0}}}},
        {"reaching the bottom edge with its gap still fits", {{10, 1022, AtlasSpot{6, 0}}}},
        {"one pixel taller does not", {{10, 1023, std::nullopt}}},
        {"wider than any shelf fits nowhere", {{1023, 4, std::nullopt}}},
    };
    for (const Case& c : cases) {
        // A fresh packer for each case, since every spot depends on the rectangles before it.
        ShelfPacker packer(1024, 6, 0, 6);
        int index = 0;
        for (const Placement& p : c.placements) {
            EXPECT_EQ(packer.place(p.w, p.h), p.spot) << c.what << ", rectangle " << index;
            ++index;
        }
    }
}

TEST(ShelfPacker, FullTextureRefusesTheNextShelf) {
    ShelfPacker packer(64, 0, 0, 0);
    for (int shelf = 0; shelf < 4; ++shelf) {
        // 62 plus the gap fills the 64-pixel width, and four shelves of 14 + 2 fill the height,
        // leaving no row for a fifth.
        ASSERT_TRUE(packer.place(62, 14)) << shelf;  // four shelves of 14 + 2
    }
    EXPECT_FALSE(packer.place(62, 1));
}

}  // namespace
}  // namespace ilvo

/*
 * Checks the choices made when building a swapchain: the surface format taken from the surface's
 * list, the extent from the surface limits and the framebuffer size, the number of images, and
 * which formats store blue first. Each test feeds hand-built lists and limits as plain values and
 * compares the chosen result.
 */
#include "swapchain/surface_choice.h"

#include <gtest/gtest.h>

#include <vector>

namespace ilvo {
namespace {

constexpr std::uint32_t DISPLAY_P3_NONLINEAR = 1000104001;  // any colour space other than sRGB
constexpr std::uint32_t FORMAT_A2B10G10R10_UNORM = 64;

TEST(ChooseSurfaceFormat, Cases) {
    struct Case {
        const char* name;
        std::vector<SurfaceFormat> formats;
        SurfaceFormat expected;
    };
    // An 8-bit sRGB format in the sRGB colour space wins in either channel order, the earliest
    // such entry in the list; when there is none, the first entry is returned unchanged, colour
    // space included.
    const Case cases[] = {
        {"UNORM formats listed before an sRGB B8G8R8A8 one",
         {{FORMAT_B8G8R8A8_UNORM, COLOUR_SPACE_SRGB_NONLINEAR},
          {FORMAT_R8G8B8A8_UNORM, COLOUR_SPACE_SRGB_NONLINEAR},
          {FORMAT_B8G8R8A8_SRGB, COLOUR_SPACE_SRGB_NONLINEAR}},
         {FORMAT_B8G8R8A8_SRGB, COLOUR_SPACE_SRGB_NONLINEAR}},
        {"sRGB R8G8B8A8 counts as well",
         {{FORMAT_A2B10G10R10_UNORM, COLOUR_SPACE_SRGB_NONLINEAR},
          {FORMAT_R8G8B8A8_SRGB, COLOUR_SPACE_SRGB_NONLINEAR},
          {FORMAT_B8G8R8A8_SRGB, COLOUR_SPACE_SRGB_NONLINEAR}},
         {FORMAT_R8G8B8A8_SRGB, COLOUR_SPACE_SRGB_NONLINEAR}},
        {"the only sRGB format is in another colour space: the first entry as it is",
         {{FORMAT_B8G8R8A8_SRGB, DISPLAY_P3_NONLINEAR}},
         {FORMAT_B8G8R8A8_SRGB, DISPLAY_P3_NONLINEAR}},
        {"no sRGB format at all: the first entry",
         {{FORMAT_A2B10G10R10_UNORM, DISPLAY_P3_NONLINEAR}, {FORMAT_B8G8R8A8_UNORM, COLOUR_SPACE_SRGB_NONLINEAR}},
         {FORMAT_A2B10G10R10_UNORM, DISPLAY_P3_NONLINEAR}},
    };
    for (const Case& c : cases) {
        const Result<SurfaceFormat> chosen = choose_surface_format(c.formats);
        ASSERT_TRUE(chosen.ok()) << c.name;
        EXPECT_EQ(*chosen, c.expected) << c.name;
    }
}

// An empty list has no first entry to fall back to, so the choice fails with this message.
TEST(ChooseSurfaceFormat, ASurfaceWithoutFormatsIsAnError) {
    const Result<SurfaceFormat> chosen = choose_surface_format({});
    ASSERT_FALSE(chosen.ok());
    EXPECT_EQ(chosen.error(), "The window surface reports no formats");
}

TEST(ChooseExtent, Cases) {
    struct Case {
        const char* name;
        SurfaceLimits limits;
        Extent framebuffer;
        Extent expected;
    };
    // Only a current width of EXTENT_FROM_SWAPCHAIN hands the choice to the framebuffer size,
    // which is then clamped axis by axis: 1920 x 1080 against a maximum of 1024 x 4096 gives 1024
    // x 1080, and 0 x 10 against a minimum of 64 x 64 gives 64 x 64.
    const Case cases[] = {
        {"the surface's current extent",
         {.current = {1920, 1080}, .min = {1, 1}, .max = {4096, 4096}},
         {1280, 720},
         {1920, 1080}},
        {"a current width of all ones: the framebuffer size",
         {.current = {EXTENT_FROM_SWAPCHAIN, EXTENT_FROM_SWAPCHAIN}, .min = {1, 1}, .max = {4096, 4096}},
         {1280, 720},
         {1280, 720}},
        {"only the width decides, not the height",
         {.current = {EXTENT_FROM_SWAPCHAIN, 600}, .min = {1, 1}, .max = {4096, 4096}},
         {1280, 720},
         {1280, 720}},
        {"a height of all ones alone is a real extent",
         {.current = {800, EXTENT_FROM_SWAPCHAIN}, .min = {1, 1}, .max = {4096, 4096}},
         {1280, 720},
         {800, EXTENT_FROM_SWAPCHAIN}},
        {"clamped into the maximum, each axis on its own",
         {.current = {EXTENT_FROM_SWAPCHAIN, 0}, .min = {1, 1}, .max = {1024, 4096}},
         {1920, 1080},
         {1024, 1080}},
        {"clamped up to the minimum",
         {.current = {EXTENT_FROM_SWAPCHAIN, 0}, .min = {64, 64}, .max = {4096, 4096}},
         {0, 10},
         {64, 64}},
        {"a minimum above the maximum: the minimum",
         {.current = {EXTENT_FROM_SWAPCHAIN, 0}, .min = {800, 600}, .max = {640, 480}},
         {1920, 1080},
         {800, 600}},
    };
    // When the minimum exceeds the maximum the minimum wins: 1920 x 1080 ends at 800 x 600, above
    // the maximum of 640 x 480.
    for (const Case& c : cases) EXPECT_EQ(choose_extent(c.limits, c.framebuffer), c.expected) << c.name;
}

TEST(ChooseImageCount, Cases) {
    struct Case {
        const char* name;
        std::uint32_t min_images, max_images, expected;
    };
    // One image more than the minimum, capped by the maximum unless that is 0, meaning no limit:
    // minimum 2 gives 3, but with a maximum of 2 it stays 2.
    const Case cases[] = {
        {"minimum 2, no maximum", 2, 0, 3},
        {"minimum 2, maximum 2", 2, 2, 2},
        {"minimum 3, no maximum (lavapipe on X11)", 3, 0, 4},
        {"maximum above the wish", 2, 8, 3},
        {"maximum equal to the wish", 2, 3, 3},
    };
    for (const Case& c : cases) {
        SurfaceLimits limits;
        limits.min_images = c.min_images;
        limits.max_images = c.max_images;
        EXPECT_EQ(choose_image_count(limits), c.expected) << c.name;
    }
}

// Both the sRGB and UNORM variants of B8G8R8A8 count; R8G8B8A8 and the packed 10-bit format do
// not.
TEST(IsBgraFormat, OnlyTheBlueFirstEightBitFormats) {
    EXPECT_TRUE(is_bgra_format(FORMAT_B8G8R8A8_SRGB));
    EXPECT_TRUE(is_bgra_format(FORMAT_B8G8R8A8_UNORM));
    EXPECT_FALSE(is_bgra_format(FORMAT_R8G8B8A8_SRGB));
    EXPECT_FALSE(is_bgra_format(FORMAT_R8G8B8A8_UNORM));
    EXPECT_FALSE(is_bgra_format(FORMAT_A2B10G10R10_UNORM));
}

}  // namespace
}  // namespace ilvo

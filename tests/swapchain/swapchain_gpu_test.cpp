// The swapchain, its rebuild and screenshots on a real device (lavapipe under
// Xvfb's 1920 x 1080 screen), with validation on: any validation error fails
// the run. Frame counts stay small: lavapipe is slow.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../support/clear_frames.h"
#include "../support/decoded_image.h"
#include "../support/gpu_window.h"
#include "../support/temp_dir.h"
#include "swapchain/screenshot.h"
#include "swapchain/swapchain.h"
#include "vk_context/vk_context.h"

namespace ilvo {
namespace {

using test::ClearFrames;
using test::DecodedImage;
using test::FrameOutcome;
using test::GpuWindow;
using test::printed_by;
using test::texts_on;
using test::WindowMode;

// Pure red with alpha 0: sRGB leaves 0 and 1 alone, a blue/red mix-up shows,
// and the file must still say alpha 255.
constexpr VkClearColorValue RED{{1.0f, 0.0f, 0.0f, 0.0f}};

// Each piece is an optional so that a test stopped partway through start() leaves only what was
// built, and TearDown destroys exactly those pieces; TearDown runs before the members are
// destroyed, so the window is still open while the Vulkan objects go.
class SwapchainGpu : public testing::Test {
protected:
    // Window, context, swapchain and the clearing frames; the swapchain's
    // console lines are kept. Use under ASSERT_NO_FATAL_FAILURE.
    void start(WindowMode mode) {
        window_.emplace(mode);
        ASSERT_NE(window_->get(), nullptr);
        // ASSERT_TRUE inside the lambda returns only from the lambda, which is why start() checks
        // context_ again after it; the context's own console lines are dropped.
        printed_by([&] {
            Result<VkContext> created = create_vk_context(window_->get(), true);
            ASSERT_TRUE(created.ok()) << created.error();
            context_ = *created;
        });
        ASSERT_TRUE(context_);
        const std::vector<ConsoleLine> lines = printed_by([&] {
            // The swapchain takes its size from the window's framebuffer, and only its printed
            // lines are kept, for the tests that compare the logged line.
            Result<Swapchain> created = create_swapchain(*context_, wait_for_framebuffer_size(window_->get()));
            ASSERT_TRUE(created.ok()) << created.error();
            swapchain_ = std::move(*created);
        });
        ASSERT_TRUE(swapchain_);
        swapchain_lines_ = texts_on(lines, Stream::out);
        // The clearing frames come last because they are created against this swapchain; every
        // frame clears to RED.
        frames_.emplace(*context_, RED);
        const Status created = frames_->create(*swapchain_);
        ASSERT_TRUE(created.ok()) << created.error();
    }

    void TearDown() override {
        if (!context_) return;
        // Waits for work still on the device before freeing what it uses, then destroys in reverse
        // order of creation: frames, swapchain, context.
        vkDeviceWaitIdle(context_->device);
        frames_.reset();
        if (swapchain_) destroy_swapchain(*context_, *swapchain_);
        destroy_vk_context(*context_);
    }

    // A failed frame is recorded as a non-fatal failure and yields a default-built FrameOutcome,
    // so the caller goes on without reading an error as a value.
    FrameOutcome draw(const std::string& screenshot = {}) {
        Result<FrameOutcome> outcome = frames_->draw(window_->get(), *swapchain_, screenshot);
        EXPECT_TRUE(outcome.ok()) << outcome.error();
        return outcome.ok() ? *outcome : FrameOutcome{};
    }

    std::optional<GpuWindow> window_;
    std::optional<VkContext> context_;
    std::optional<Swapchain> swapchain_;
    std::vector<std::string> swapchain_lines_;
    std::optional<ClearFrames> frames_;
};

// A pixel passes when red is at least 255 - tolerance, green and blue at most tolerance and alpha
// exactly 255; with tolerance 3, 252 0 3 255 passes and 251 0 0 255 fails.
void expect_every_pixel_red(const DecodedImage& image, int tolerance) {
    ASSERT_EQ(image.width, 1920u);
    ASSERT_EQ(image.height, 1080u);
    int wrong = 0;
    for (std::uint32_t y = 0; y < image.height; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint8_t* p = image.pixel(x, y);
            const bool red = p[0] >= 255 - tolerance && p[1] <= tolerance && p[2] <= tolerance && p[3] == 255;
            // The post-increment lets only the first wrong pixel print its values, so a wholly
            // wrong image gives one message rather than about two million, while wrong still
            // counts every one.
            if (!red && wrong++ == 0) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(p[0]) << " " << int(p[1]) << " "
                              << int(p[2]) << " " << int(p[3]);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(SwapchainGpu, AClearedFrameIsSavedAsPngAndJpeg) {
    ASSERT_NO_FATAL_FAILURE(start(WindowMode::windowed));
    EXPECT_EQ(swapchain_lines_, std::vector<std::string>{"Swapchain: 1920x1080, 4 images, FIFO"});
    // save_screenshot refuses a swapchain without transfer-source images, so without this the rest
    // of the test could not pass.
    ASSERT_TRUE(swapchain_->transfer_source);

    const test::TempDir dir;
    const std::string png = (dir.path() / "frame.png").string();
    const std::string jpeg = (dir.path() / "frame.JPG").string();
    const std::vector<ConsoleLine> lines = printed_by([&] {
        EXPECT_TRUE(draw(png).presented);
        EXPECT_TRUE(draw(jpeg).presented);
    });
    EXPECT_EQ(texts_on(lines, Stream::out),
              (std::vector<std::string>{"Screenshot saved: " + png, "Screenshot saved: " + jpeg}));

    const std::optional<DecodedImage> png_image = test::decode_png_file(png);
    ASSERT_TRUE(png_image);
    expect_every_pixel_red(*png_image, 0);
    const std::optional<DecodedImage> jpeg_image = test::decode_jpeg_file(jpeg);
    ASSERT_TRUE(jpeg_image);
    // JPEG is lossy, so its pixels get a tolerance of 3 where the PNG must match exactly.
    expect_every_pixel_red(*jpeg_image, 3);
}

TEST_F(SwapchainGpu, AScreenshotWithAnUnknownExtensionIsAnError) {
    ASSERT_NO_FATAL_FAILURE(start(WindowMode::windowed));
    const test::TempDir dir;
    const std::string bmp = (dir.path() / "frame.bmp").string();
    // Calls frames_->draw directly rather than the draw helper, whose EXPECT would turn this
    // expected error into a failure.
    const Result<FrameOutcome> outcome = frames_->draw(window_->get(), *swapchain_, bmp);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), bmp + ": no image encoder for this extension (use .png, .jpg or .jpeg)");
    EXPECT_FALSE(std::filesystem::exists(bmp));
}

TEST_F(SwapchainGpu, AScreenshotNeedsTransferSourceImages) {
    ASSERT_NO_FATAL_FAILURE(start(WindowMode::windowed));
    // A surface that does not offer transfer-source usage: the copy would be
    // invalid, so nothing is recorded and the error names what is missing.
    Swapchain without_transfer = *swapchain_;
    // Only the flag differs from the real swapchain; the copy is never passed to
    // destroy_swapchain, which TearDown calls on swapchain_ alone.
    without_transfer.transfer_source = false;
    const test::TempDir dir;
    const std::string png = (dir.path() / "frame.png").string();
    const Status saved = save_screenshot(*context_, without_transfer, without_transfer.images[0], png);
    ASSERT_FALSE(saved.ok());
    EXPECT_EQ(saved.error(),
              "Cannot take a screenshot: the surface does not offer TRANSFER_SRC usage for swapchain images");
    EXPECT_FALSE(std::filesystem::exists(png));
}

TEST_F(SwapchainGpu, AResizedWindowGetsANewSwapchain) {
    ASSERT_NO_FATAL_FAILURE(start(WindowMode::resizable));
    EXPECT_TRUE(draw().presented);

    // The X server applies the resize in its own time, so events are pumped for at most 100 x 0.05
    // s, about five seconds, until the framebuffer reports the new width.
    glfwSetWindowSize(window_->get(), 1280, 720);
    int width = 0;
    int height = 0;
    for (int events = 0; events < 100 && width != 1280; ++events) {
        glfwWaitEventsTimeout(0.05);
        glfwGetFramebufferSize(window_->get(), &width, &height);
    }
    ASSERT_EQ(width, 1280) << "the X server never resized the window";

    bool rebuilt = false;
    const std::vector<ConsoleLine> lines = printed_by([&] {
        // Up to three frames are drawn, stopping at the first that reports a rebuild, since the
        // old swapchain need not be reported out of date on the first draw after the resize.
        for (int frame = 0; frame < 3 && !rebuilt; ++frame) rebuilt = draw().rebuilt;
    });
    ASSERT_TRUE(rebuilt) << "acquire and present never reported the old swapchain out of date";
    // One logged line means exactly one rebuild, at the new size.
    EXPECT_EQ(texts_on(lines, Stream::out), std::vector<std::string>{"Swapchain: 1280x720, 4 images, FIFO"});
    EXPECT_EQ(swapchain_->extent, (Extent{1280, 720}));
    const FrameOutcome after = draw();
    EXPECT_TRUE(after.presented);
    EXPECT_FALSE(after.rebuilt);
}

// Xvfb's monitor reports a refresh rate of 0 Hz: FIFO presentation paces the
// frames and nothing divides by the rate.
TEST_F(SwapchainGpu, FifoFramesOnAFullScreenWindow) {
    ASSERT_NO_FATAL_FAILURE(start(WindowMode::fullscreen));
    const GLFWvidmode* mode = glfwGetVideoMode(glfwGetPrimaryMonitor());
    ASSERT_NE(mode, nullptr);
    // The claimed rate goes into the test report alongside the result.
    RecordProperty("monitor_refresh_hz", mode->refreshRate);
    EXPECT_EQ(swapchain_lines_, std::vector<std::string>{"Swapchain: 1920x1080, 4 images, FIFO"});
    for (int frame = 0; frame < 3; ++frame) EXPECT_TRUE(draw().presented);
}

}  // namespace
}  // namespace ilvo

// The renderer on a real device (lavapipe under Xvfb) with validation on:
// creation and teardown, swapchain rebuilds, and pictures of the generated
// city and of the user-interface overlay. The window is small: lavapipe
// draws on the processor.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "../support/decoded_image.h"
#include "../support/gpu_window.h"
#include "../support/temp_dir.h"
#include "atmosphere/sky_types.h"
#include "renderer/renderer.h"
#include "scene/assembly.h"

namespace ilvo {
namespace {

using test::DecodedImage;
using test::printed_by;
using test::texts_on;

constexpr float DEGREES = 3.14159265358979f / 180.0f;
constexpr int WIDTH = 240;
constexpr int HEIGHT = 136;

float luminance(const std::uint8_t* p) { return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2]; }

float mean_luminance(const DecodedImage& image, std::uint32_t y0, std::uint32_t y1, std::uint32_t x0,
                     std::uint32_t x1) {
    float sum = 0.0f;
    for (std::uint32_t y = y0; y < y1; ++y) {
        for (std::uint32_t x = x0; x < x1; ++x) sum += luminance(image.pixel(x, y));
    }
    return sum / static_cast<float>((y1 - y0) * (x1 - x0));
}

// A row of sky: no pixel redder than blue, and blue on the whole.
bool sky_row(const DecodedImage& image, std::uint32_t y) {
    int blue_excess = 0;
    for (std::uint32_t x = 0; x < image.width; ++x) {
        const std::uint8_t* p = image.pixel(x, y);
        if (p[0] > p[2] + 2) return false;
        blue_excess += p[2] - p[0];
    }
    return blue_excess > 10 * static_cast<int>(image.width);
}

// One small window, context and uploaded city for the whole program.
class RendererGpu : public testing::Test {
protected:
    static void SetUpTestSuite() {
        window_ = new test::GpuWindow(test::WindowMode::windowed, WIDTH, HEIGHT);
        printed_by([] {
            Result<VkContext> context = create_vk_context(window_->get(), true);
            if (!context) {
                ADD_FAILURE() << context.error();
                return;
            }
            context_ = *context;
            city_ = new Scene(build_scene(ILVO_BUILT_ASSETS));
            SkinnedGeometry skinned;
            Result<SceneGpu> gpu = upload_scene(*context_, *city_, skinned, std::nullopt);
            if (!gpu) {
                ADD_FAILURE() << gpu.error();
                return;
            }
            city_gpu_ = std::move(*gpu);
        });
    }
    static void TearDownTestSuite() {
        if (city_gpu_) destroy_scene_gpu(*context_, *city_gpu_);
        city_gpu_.reset();
        delete city_;
        city_ = nullptr;
        if (context_) destroy_vk_context(*context_);
        context_.reset();
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(city_gpu_) << "no uploaded city"; }
    void TearDown() override {
        if (renderer_) destroy_renderer(*renderer_, *context_);
        renderer_.reset();
        if (empty_gpu_) destroy_scene_gpu(*context_, *empty_gpu_);
        empty_gpu_.reset();
    }

    const VkContext& context() const { return *context_; }
    GLFWwindow* window() const { return window_->get(); }

    // A renderer of the city; false when it could not be made.
    bool make_city_renderer() { return make_renderer(*city_, *city_gpu_, context()); }

    // The same, made as on a device whose images and framebuffers are at
    // most `largest` texels each way.
    bool make_city_renderer_within(std::uint32_t largest) {
        VkContext smaller = context();
        VkPhysicalDeviceLimits& limits = smaller.properties.limits;
        limits.maxImageDimension2D = largest;
        limits.maxFramebufferWidth = largest;
        limits.maxFramebufferHeight = largest;
        return make_renderer(*city_, *city_gpu_, smaller);
    }

    // A renderer of a scene with nothing in it but the sky.
    bool make_empty_renderer() {
        SkinnedGeometry skinned;
        Result<SceneGpu> gpu = upload_scene(context(), empty_, skinned, std::nullopt);
        if (!gpu) {
            ADD_FAILURE() << gpu.error();
            return false;
        }
        empty_gpu_ = std::move(*gpu);
        return make_renderer(empty_, *empty_gpu_, context());
    }

    // Draws `frames` frames of the renderer's scene and returns the last as
    // the screenshot file holds it.
    std::optional<DecodedImage> draw(FrameInput input, int frames = 1) {
        const test::TempDir dir;
        const std::string path = (dir.path() / "frame.png").string();
        for (int frame = 1; frame <= frames; ++frame) {
            if (frame == frames) input.screenshot_path = path;
            Result<bool> presented = draw_one(input);
            if (!presented) {
                ADD_FAILURE() << presented.error();
                return std::nullopt;
            }
        }
        return test::decode_png_file(path);
    }

    // One frame of the renderer's scene: whether it was presented.
    Result<bool> draw_one(const FrameInput& input) {
        return draw_frame(*renderer_, context(), window(), *scene_, *gpu_, input);
    }

    const Scene& city() const { return *city_; }

    // The city's start pose looking a little down.
    CameraPose start_pose() const {
        return {{city_->start_pose.x, city_->start_pose.y, city_->start_pose.z}, city_->start_pose.yaw, -0.08f};
    }

    // South-east of a ruined house, looking at it across the shadow it casts.
    static constexpr CameraPose BY_THE_HOUSE{{582.0f, 1.7f, 288.0f}, -45.0f * DEGREES, -10.0f * DEGREES};

    std::optional<Renderer> renderer_;
    static inline std::optional<SceneGpu> city_gpu_;

private:
    bool make_renderer(const SceneRenderData& scene, SceneGpu& gpu, const VkContext& made_with) {
        std::optional<Result<Renderer>> made;
        printed_by([&] { made.emplace(create_renderer(made_with, window(), scene, gpu)); });
        if (!*made) {
            ADD_FAILURE() << made->error();
            return false;
        }
        renderer_ = std::move(**made);
        scene_ = &scene;
        gpu_ = &gpu;
        return true;
    }

    static inline test::GpuWindow* window_ = nullptr;
    static inline std::optional<VkContext> context_;
    static inline Scene* city_ = nullptr;
    SceneRenderData empty_;
    std::optional<SceneGpu> empty_gpu_;
    const SceneRenderData* scene_ = nullptr;
    const SceneGpu* gpu_ = nullptr;
};

TEST_F(RendererGpu, CreatesEverythingAndRebuildsTheSizeDependentTargets) {
    ASSERT_TRUE(make_empty_renderer());
    Renderer& r = *renderer_;
    EXPECT_EQ(r.swapchain.extent, (Extent{WIDTH, HEIGHT}));
    EXPECT_NE(r.passes.shadow, r.passes.depth) << "two passes of one description";
    for (const VkPipeline pipeline : r.pipelines) EXPECT_NE(pipeline, VK_NULL_HANDLE);
    EXPECT_EQ(r.targets.main_framebuffers.size(), r.swapchain.images.size());
    EXPECT_EQ(r.targets.render_finished.size(), r.swapchain.images.size());
    for (const FrameResources& frame : r.frames) {
        EXPECT_NE(frame.frame_set, VK_NULL_HANDLE);
        EXPECT_NE(frame.uniforms.mapped, nullptr);
        EXPECT_EQ(frame.joints.size, 2097152u);
    }
    EXPECT_EQ(r.frame_index, 0u);
    EXPECT_FALSE(r.overlay);

    std::optional<Status> rebuilt;
    printed_by([&] { rebuilt.emplace(recreate_swapchain(r, context(), window())); });
    ASSERT_TRUE(rebuilt->ok()) << rebuilt->error();
    EXPECT_EQ(r.targets.main_framebuffers.size(), r.swapchain.images.size());
    // Both frames in flight read the new targets: validation fails any that
    // still points at a destroyed one.
    FrameInput input;
    input.camera = start_pose();
    for (int frame = 0; frame < 2; ++frame) {
        Result<bool> drawn = draw_frame(r, context(), window(), SceneRenderData{}, *city_gpu_, input);
        ASSERT_TRUE(drawn.ok()) << drawn.error();
    }
    EXPECT_EQ(r.frame_index, 0u) << "alternates 0, 1, 0";
    EXPECT_EQ(r.draw_count, 0u);
}

TEST_F(RendererGpu, TheCityBesideAHouse) {
    ASSERT_TRUE(make_city_renderer());
    FrameInput input;
    input.camera = BY_THE_HOUSE;
    const std::optional<DecodedImage> image = draw(input);
    ASSERT_TRUE(image);
    EXPECT_GT(renderer_->draw_count, 0u);

    // The upper rows are sky (blue, with white clouds), brightening toward the horizon.
    for (const std::uint32_t y : {0u, 2u}) EXPECT_TRUE(sky_row(*image, y)) << "row " << y;
    EXPECT_LT(mean_luminance(*image, 0, 4, 0, 60), mean_luminance(*image, 30, 34, 0, 60) - 4.0f);

    // Every texture decoded: nothing shows the magenta of a missing one.
    for (std::uint32_t y = 0; y < HEIGHT; ++y) {
        for (std::uint32_t x = 0; x < WIDTH; ++x) {
            const std::uint8_t* p = image->pixel(x, y);
            ASSERT_FALSE(p[0] > 200 && p[2] > 200 && p[1] < 60) << "magenta at " << x << ", " << y;
        }
    }

    // The ground in front of the house is lit and shadowed: its pixels span
    // bright and dark.
    std::vector<float> ground;
    for (std::uint32_t y = HEIGHT * 11 / 20; y < HEIGHT * 4 / 5; ++y) {
        for (std::uint32_t x = 0; x < WIDTH; ++x) ground.push_back(luminance(image->pixel(x, y)));
    }
    std::sort(ground.begin(), ground.end());
    const float dark = ground[ground.size() / 20];
    const float bright = ground[ground.size() * 19 / 20];
    EXPECT_GT(bright, 1.6f * dark) << "darkest 5 % " << dark << ", brightest 5 % " << bright;
}

TEST_F(RendererGpu, LookingAtTheSunTheCentreIsNearWhiteAndBrighterThanAroundIt) {
    ASSERT_TRUE(make_city_renderer());
    FrameInput input;
    input.camera = {{0.0f, 1.7f, 30.0f}, std::atan2(SUN_DIRECTION.x, -SUN_DIRECTION.z), std::asin(SUN_DIRECTION.y)};
    const std::optional<DecodedImage> image = draw(input);
    ASSERT_TRUE(image);
    const std::uint8_t* centre = image->pixel(WIDTH / 2, HEIGHT / 2);
    for (int c = 0; c < 3; ++c) EXPECT_GE(centre[c], 235) << "channel " << c;
    const float ring_radius = HEIGHT / 4.0f;
    for (int step = 0; step < 8; ++step) {
        const float angle = static_cast<float>(step) * 3.14159265f / 4.0f;
        const auto x = static_cast<std::uint32_t>(WIDTH / 2 + ring_radius * std::cos(angle));
        const auto y = static_cast<std::uint32_t>(HEIGHT / 2 + ring_radius * std::sin(angle));
        EXPECT_LT(luminance(image->pixel(x, y)) + 10.0f, luminance(centre)) << "ring at " << x << ", " << y;
    }
}

TEST_F(RendererGpu, TheAoDebugViewShowsGeometryGreyAndKeepsTheSky) {
    ASSERT_TRUE(make_city_renderer());
    renderer_->ao_debug = true;
    FrameInput input;
    input.camera = BY_THE_HOUSE;
    const std::optional<DecodedImage> image = draw(input);
    ASSERT_TRUE(image);
    for (std::uint32_t y = HEIGHT * 3 / 4; y < HEIGHT; y += 3) {
        for (std::uint32_t x = 0; x < WIDTH; x += 3) {
            const std::uint8_t* p = image->pixel(x, y);
            ASSERT_TRUE(p[0] == p[1] && p[1] == p[2]) << "grey ground at " << x << ", " << y;
            EXPECT_GT(p[0], 100) << "open ground is barely occluded, at " << x << ", " << y;
        }
    }
    EXPECT_TRUE(sky_row(*image, 0));
}

TEST_F(RendererGpu, TwoRunsOfTheSameFrameAreIdentical) {
    ASSERT_TRUE(make_city_renderer());
    FrameInput input;
    input.camera = BY_THE_HOUSE;
    const std::optional<DecodedImage> first = draw(input);
    const std::optional<DecodedImage> second = draw(input);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(renderer_->frame_index, 0u) << "the two frames used both frames in flight";
    EXPECT_TRUE(first->rgba == second->rgba);
}

// A copy of the city's draw nearest to `point`, moved `offset` along x: it
// casts and receives as the moving figures of a frame do.
SceneDraw moved_copy(const Scene& city, Vec3 point, float offset) {
    const auto distance = [&](const SceneDraw& d) {
        const Vec3 centre = (d.world_bounds.min + d.world_bounds.max) * 0.5f;
        const Vec3 to = centre - point;
        return dot(to, to);
    };
    const auto key = [&](const SceneDraw& d) { return std::pair{d.no_shadow != 0, distance(d)}; };
    SceneDraw draw = *std::min_element(city.draws.begin(), city.draws.end(),
                                       [&](const SceneDraw& a, const SceneDraw& b) { return key(a) < key(b); });
    draw.transform[12] += offset;
    draw.world_bounds.min.x += offset;
    draw.world_bounds.max.x += offset;
    return draw;
}

// At most one level apart in at most one byte in 2000.
bool nearly_same(const DecodedImage& a, const DecodedImage& b) {
    if (a.rgba.size() != b.rgba.size()) return false;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.rgba.size(); ++i) {
        const int d = std::abs(static_cast<int>(a.rgba[i]) - static_cast<int>(b.rgba[i]));
        if (d > 1) return false;
        if (d == 1) ++differing;
    }
    return differing * 2000 <= a.rgba.size();
}

TEST_F(RendererGpu, KeptShadowsGiveThePictureOfAFullRedraw) {
    ASSERT_TRUE(make_city_renderer());
    // Every cascade with a figure in it takes the copy of its kept depth.
    renderer_->keep_shadows_from = 0;
    const Vec3 ahead = BY_THE_HOUSE.position + camera_forward(BY_THE_HOUSE.yaw, 0.0f) * 6.0f;
    const std::vector<SceneDraw> figure_before{moved_copy(city(), ahead, -1.0f)};
    const std::vector<SceneDraw> figure_now{moved_copy(city(), ahead, 1.0f)};
    const auto steps_back = [](float steps) {
        CameraPose pose = BY_THE_HOUSE;
        pose.position = pose.position - camera_forward(BY_THE_HOUSE.yaw, 0.0f) * (0.7f * steps);
        return pose;
    };
    CameraPose turned = BY_THE_HOUSE;
    turned.yaw -= 2.0f * DEGREES;

    enum class Shadows { kept, shifted, redrawn };
    const struct {
        const char* name;
        std::vector<CameraPose> before;
        std::span<const SceneDraw> extra_before;
        std::span<const SceneDraw> extra_now;
        Shadows last;  // how the last frame's still depth came about
    } cases[] = {
        {"a still camera", {BY_THE_HOUSE}, {}, {}, Shadows::kept},
        {"a figure moving over the kept depth", {BY_THE_HOUSE}, figure_before, figure_now, Shadows::kept},
        {"a figure that has gone", {BY_THE_HOUSE}, figure_now, {}, Shadows::kept},
        {"a step forward", {steps_back(1.0f)}, figure_before, figure_now, Shadows::shifted},
        {"three steps forward", {steps_back(3.0f), steps_back(2.0f), steps_back(1.0f)}, {}, {}, Shadows::shifted},
        {"a step and a small turn", {steps_back(1.0f), turned}, {}, {}, Shadows::shifted},
        // The margin's bands drawn in an earlier frame, and in this one.
        {"two steps past and two back", {steps_back(2.0f), steps_back(-2.0f)}, {}, {}, Shadows::shifted},
        {"a step back and two forward", {steps_back(1.0f), steps_back(2.0f)}, {}, {}, Shadows::shifted},
        {"a stride past the shift limit", {steps_back(40.0f)}, {}, {}, Shadows::redrawn},
    };
    for (const auto& c : cases) {
        forget_shadows(renderer_->shadow_cache);
        FrameInput input;
        input.extra_draws = c.extra_before;
        for (const CameraPose& pose : c.before) {
            input.camera = pose;
            ASSERT_TRUE(draw(input)) << c.name;
        }
        input.camera = BY_THE_HOUSE;
        input.extra_draws = c.extra_now;
        const std::optional<DecodedImage> kept = draw(input);
        ASSERT_TRUE(kept) << c.name;
        const ShadowPlan& plan = renderer_->shadow_plan;
        const bool shifted = std::any_of(plan.cascades.begin(), plan.cascades.end(),
                                         [](const CascadeWork& w) { return w.draw_added && w.shift_x != 0; });
        EXPECT_EQ(plan.any_redraw(), c.last == Shadows::redrawn) << c.name;
        EXPECT_EQ(shifted, c.last == Shadows::shifted) << c.name;

        forget_shadows(renderer_->shadow_cache);
        const std::optional<DecodedImage> redrawn = draw(input);
        ASSERT_TRUE(redrawn) << c.name;
        EXPECT_TRUE(renderer_->shadow_plan.any_redraw()) << c.name;
        if (c.last == Shadows::shifted) {
            // The depth range stays where the kept depth was drawn: the
            // comparisons round otherwise in a few texels.
            EXPECT_TRUE(nearly_same(*kept, *redrawn)) << c.name;
        } else {
            EXPECT_TRUE(kept->rgba == redrawn->rgba) << c.name;
        }
    }
}

// Vulkan promises images and framebuffers of 4096 texels each way, too few
// for the kept atlas: such a device draws afresh every cascade the sampled
// atlas does not hold, with the depth ranges the kept atlas would hold. A
// still camera gets the kept path's pictures exactly. While the camera
// walks, the kept path copies depth drawn through an earlier light matrix,
// which rounds in a few texels as a fresh drawing does not.
TEST_F(RendererGpu, ADeviceTooSmallForTheKeptAtlasDrawsThePicturesOfTheKeptOne) {
    // Among the ruins south of the city, looking across a house at it.
    constexpr CameraPose STREET{{10.0f, 1.7f, 530.0f}, -35.0f * DEGREES, -3.0f * DEGREES};
    const auto walked_to = [](CameraPose pose, float steps) {
        pose.position = pose.position - camera_forward(pose.yaw, 0.0f) * (0.7f * steps);
        return pose;
    };
    const Vec3 ahead = BY_THE_HOUSE.position + camera_forward(BY_THE_HOUSE.yaw, 0.0f) * 6.0f;
    const std::vector<SceneDraw> figure_before{moved_copy(city(), ahead, -1.0f)};
    const std::vector<SceneDraw> figure_now{moved_copy(city(), ahead, 1.0f)};
    const struct {
        const char* name;
        std::vector<CameraPose> poses;  // the last is drawn
        std::span<const SceneDraw> extra_before;
        std::span<const SceneDraw> extra_now;
        bool ao_debug;
        bool exact;
    } cases[] = {
        {"the start", {start_pose(), start_pose()}, {}, {}, false, true},
        {"the street", {STREET, STREET}, {}, {}, false, true},
        {"a figure walking by the house", {BY_THE_HOUSE, BY_THE_HOUSE}, figure_before, figure_now, false, true},
        {"AO at the start", {start_pose(), start_pose()}, {}, {}, true, true},
        {"walking to the start",
         {walked_to(start_pose(), 3.0f), walked_to(start_pose(), 2.0f), walked_to(start_pose(), 1.0f), start_pose()},
         {},
         {},
         false,
         false},
        {"walking in the street", {walked_to(STREET, 2.0f), walked_to(STREET, -2.0f), STREET}, {}, {}, false, false},
    };
    const auto pictures = [&]() {
        std::vector<std::optional<DecodedImage>> taken;
        for (const auto& c : cases) {
            forget_shadows(renderer_->shadow_cache);
            renderer_->ao_debug = c.ao_debug;
            FrameInput input;
            input.extra_draws = c.extra_before;
            for (std::size_t p = 0; p + 1 < c.poses.size(); ++p) {
                input.camera = c.poses[p];
                Result<bool> drawn = draw_one(input);
                EXPECT_TRUE(drawn.ok()) << c.name << ": " << drawn.error();
            }
            input.camera = c.poses.back();
            input.extra_draws = c.extra_now;
            taken.push_back(draw(input));
        }
        return taken;
    };

    ASSERT_TRUE(make_city_renderer());
    ASSERT_TRUE(renderer_->keeps_shadows) << "lavapipe makes images of 16384 texels";
    const std::vector<std::optional<DecodedImage>> kept = pictures();
    destroy_renderer(*renderer_, context());
    renderer_.reset();

    ASSERT_TRUE(make_city_renderer_within(4096));
    EXPECT_FALSE(renderer_->keeps_shadows);
    EXPECT_EQ(renderer_->kept_shadows.image, VK_NULL_HANDLE);
    const std::vector<std::optional<DecodedImage>> afresh = pictures();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        ASSERT_TRUE(kept[i] && afresh[i]) << cases[i].name;
        if (cases[i].exact) {
            EXPECT_TRUE(kept[i]->rgba == afresh[i]->rgba) << cases[i].name;
        } else {
            EXPECT_TRUE(nearly_same(*kept[i], *afresh[i])) << cases[i].name;
        }
    }
}

// The kept cascades were drawn from the scene's draws: a frame of another
// span of draws, even equal ones, draws them afresh.
TEST_F(RendererGpu, AnotherSpanOfSceneDrawsRedrawsTheKeptCascades) {
    ASSERT_TRUE(make_city_renderer());
    SceneRenderData copied;
    copied.draws = city().draws;
    copied.materials = city().materials;
    FrameInput input;
    input.camera = BY_THE_HOUSE;
    const struct {
        const char* name;
        const SceneRenderData& scene;
        bool redrawn;
    } frames[] = {
        {"the first frame", city(), true},
        {"the same draws", city(), false},
        {"a copy of them", copied, true},
        {"the copy again", copied, false},
        {"the city's own again", city(), true},
    };
    for (const auto& f : frames) {
        Result<bool> drawn = draw_frame(*renderer_, context(), window(), f.scene, *city_gpu_, input);
        ASSERT_TRUE(drawn.ok()) << f.name << ": " << drawn.error();
        EXPECT_EQ(renderer_->shadow_plan.any_redraw(), f.redrawn) << f.name;
    }
}

TEST_F(RendererGpu, DepthOnlyPassesDrawnInBatchesGiveThePictureOfOnePass) {
    ASSERT_TRUE(make_city_renderer());
    FrameInput input;
    input.camera = BY_THE_HOUSE;
    const auto picture = [&](std::uint64_t batch) {
        renderer_->batch_triangles = batch;
        forget_shadows(renderer_->shadow_cache);
        return draw(input);
    };
    const std::optional<DecodedImage> one_pass = picture(UINT64_MAX);
    ASSERT_TRUE(one_pass);
    for (const std::uint64_t batch : {BATCH_TRIANGLES, std::uint64_t{1}}) {
        const std::optional<DecodedImage> batched = picture(batch);
        ASSERT_TRUE(batched) << batch;
        EXPECT_TRUE(batched->rgba == one_pass->rgba) << "batches of " << batch << " triangles";
    }
}

// An atlas whose left half is empty and whose right half is fully covered.
constexpr std::uint32_t ATLAS_SIZE = 8;
std::vector<std::uint8_t> half_covered_atlas() {
    std::vector<std::uint8_t> coverage(ATLAS_SIZE * ATLAS_SIZE, 0);
    for (std::uint32_t y = 0; y < ATLAS_SIZE; ++y) {
        for (std::uint32_t x = ATLAS_SIZE / 2; x < ATLAS_SIZE; ++x) coverage[y * ATLAS_SIZE + x] = 255;
    }
    return coverage;
}

// Two triangles over the pixel rectangle, all at one atlas texel.
void add_quad(std::vector<HudVertex>& vertices, float x0, float y0, float x1, float y1, float u, std::uint32_t colour) {
    const float v = 0.5f;
    for (const auto& [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}}) {
        vertices.push_back({x, y, u, v, colour});
    }
}

TEST_F(RendererGpu, TheOverlayBlendsOverWhatIsBelowIt) {
    ASSERT_TRUE(make_empty_renderer());
    const std::vector<std::uint8_t> coverage = half_covered_atlas();
    std::optional<Status> made;
    printed_by([&] { made.emplace(create_ui_overlay(*renderer_, context(), {ATLAS_SIZE, ATLAS_SIZE, coverage})); });
    ASSERT_TRUE(made->ok()) << made->error();

    constexpr float covered = 0.9375f;  // a texel centre of the right half
    constexpr float empty = 0.0625f;    // one of the left half
    std::vector<HudVertex> vertices;
    add_quad(vertices, 0, 0, WIDTH / 2.0f, HEIGHT, covered, rgba(0, 0, 255, 255));
    add_quad(vertices, 0, 0, WIDTH / 4.0f, HEIGHT / 2.0f, covered, rgba(255, 255, 255, 128));
    add_quad(vertices, 0, HEIGHT / 2.0f, WIDTH / 4.0f, HEIGHT, empty, rgba(255, 255, 255, 255));
    FrameInput input;
    input.camera = start_pose();
    input.ui_vertices = vertices;
    const std::optional<DecodedImage> image = draw(input);
    ASSERT_TRUE(image);

    const auto expect_pixel = [&](std::uint32_t x, std::uint32_t y, std::array<int, 3> expected, const char* what) {
        const std::uint8_t* p = image->pixel(x, y);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], expected[c], 2) << what << ", channel " << c;
    };
    expect_pixel(WIDTH * 3 / 8, HEIGHT / 2, {0, 0, 255}, "the opaque quad");
    // Half-transparent white over blue, blended in linear light: 0.502 of
    // white, which the sRGB target stores as 188.
    expect_pixel(WIDTH / 8, HEIGHT / 4, {188, 188, 255}, "half-transparent white over blue");
    expect_pixel(WIDTH / 8, HEIGHT * 3 / 4, {0, 0, 255}, "zero coverage leaves blue");
    const std::uint8_t* sky = image->pixel(WIDTH * 3 / 4, 0);
    EXPECT_GT(sky[2], sky[0] + 10) << "beside the quads the sky shows";
}

TEST_F(RendererGpu, TheOverlayDropsVerticesBeyondItsBuffer) {
    ASSERT_TRUE(make_empty_renderer());
    const std::vector<std::uint8_t> coverage = half_covered_atlas();
    std::optional<Status> made;
    printed_by([&] { made.emplace(create_ui_overlay(*renderer_, context(), {ATLAS_SIZE, ATLAS_SIZE, coverage})); });
    ASSERT_TRUE(made->ok()) << made->error();
    // 20,000 quads fill the buffer exactly; one vertex more would overflow it.
    std::vector<HudVertex> vertices;
    for (std::uint32_t q = 0; q < MAX_UI_VERTICES / 6; ++q) add_quad(vertices, 0, 0, 1, 1, 0.9375f, rgba(0, 0, 0, 0));
    add_quad(vertices, 0, 0, WIDTH, HEIGHT, 0.9375f, rgba(255, 0, 0, 255));
    vertices.resize(MAX_UI_VERTICES + 1);
    FrameInput input;
    input.camera = start_pose();
    input.ui_vertices = vertices;
    const std::optional<DecodedImage> image = draw(input);
    ASSERT_TRUE(image);
    const std::uint8_t* p = image->pixel(WIDTH - 2, HEIGHT - 2);
    EXPECT_LT(p[0], 200) << "the broken last quad is not drawn";
}

// The surface changes under the game between two frames: the acquire finds
// the swapchain out of date, and the frame rebuilds it and draws nothing. It
// leaves its frame in flight as it found it: the frame index where it was
// and the fence still signalled, for the next frame with it waits on it.
TEST_F(RendererGpu, AnAcquireOutOfDateSkipsTheFrameAndTheNextIsClean) {
    ASSERT_TRUE(make_empty_renderer());
    FrameInput input;
    input.camera = start_pose();
    ASSERT_TRUE(draw(input)) << "a frame before";
    const std::uint32_t index = renderer_->frame_index;

    renderer_->swapchain.next_acquire_out_of_date = true;
    std::optional<Result<bool>> skipped;
    const std::vector<ConsoleLine> lines = printed_by([&] { skipped.emplace(draw_one(input)); });
    ASSERT_TRUE(skipped->ok()) << skipped->error();
    EXPECT_FALSE(**skipped) << "the skipped frame presents nothing";
    EXPECT_EQ(renderer_->frame_index, index);
    EXPECT_EQ(texts_on(lines, Stream::out),
              std::vector<std::string>{
                  fmt::format("Swapchain: {}x{}, {} images, FIFO", WIDTH, HEIGHT, renderer_->swapchain.images.size())})
        << "the swapchain was rebuilt";
    EXPECT_EQ(renderer_->targets.main_framebuffers.size(), renderer_->swapchain.images.size());
    // A fence reset here would hold the next frame with this index for ever.
    ASSERT_EQ(vkGetFenceStatus(context().device, renderer_->frames[index].in_flight), VK_SUCCESS)
        << "the skipped frame left its fence unsignalled";

    const std::optional<DecodedImage> after = draw(input, FRAMES_IN_FLIGHT);
    ASSERT_TRUE(after) << "the frames after the skipped one";
    EXPECT_EQ(renderer_->frame_index, index) << "each frame in flight drew once";
    EXPECT_TRUE(sky_row(*after, 0)) << "a whole frame of sky";
}

// The window changes size under a running renderer: the swapchain goes out
// of date, the real frame rebuilds it (and its targets) whether acquire or
// present finds it out of date, and the frames after are clean ones of the
// new size. Validation fails any
// frame that waits on a fence or semaphore the skipped frame left behind.
TEST_F(RendererGpu, AFrameThroughAnOutOfDateSwapchainRebuildsAndTheNextIsClean) {
    ASSERT_TRUE(make_empty_renderer());
    FrameInput input;
    input.camera = start_pose();
    ASSERT_TRUE(draw(input, 2)) << "two frames before the change of size";

    constexpr int SMALLER_WIDTH = 200;
    constexpr int SMALLER_HEIGHT = 120;
    const auto resize = [&](int width, int height) {
        glfwSetWindowSize(window(), width, height);
        int w = 0;
        int h = 0;
        for (int events = 0; events < 100 && (w != width || h != height); ++events) {
            glfwWaitEventsTimeout(0.05);
            glfwGetFramebufferSize(window(), &w, &h);
        }
        return w == width && h == height;
    };
    ASSERT_TRUE(resize(SMALLER_WIDTH, SMALLER_HEIGHT)) << "the X server never resized the window";

    const Extent smaller{SMALLER_WIDTH, SMALLER_HEIGHT};
    printed_by([&] {
        for (int frame = 0; frame < 3 && renderer_->swapchain.extent != smaller; ++frame) {
            Result<bool> drawn = draw_one(input);
            ASSERT_TRUE(drawn.ok()) << drawn.error();
        }
    });
    EXPECT_EQ(renderer_->swapchain.extent, smaller) << "no frame went through a rebuild";
    EXPECT_EQ(renderer_->targets.main_framebuffers.size(), renderer_->swapchain.images.size());

    const std::optional<DecodedImage> after = draw(input, 3);
    ASSERT_TRUE(after) << "the frames after the rebuild";
    EXPECT_EQ(after->width, static_cast<std::uint32_t>(SMALLER_WIDTH));
    EXPECT_EQ(after->height, static_cast<std::uint32_t>(SMALLER_HEIGHT));
    EXPECT_TRUE(sky_row(*after, 0)) << "a whole frame of sky at the new size";

    EXPECT_TRUE(resize(WIDTH, HEIGHT)) << "the window back to the size the other tests draw at";
}

}  // namespace
}  // namespace ilvo

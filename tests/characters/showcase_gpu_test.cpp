// The showcase row drawn for real: six animated, tinted characters in
// front of the camera, against the same frame without them.

#include "characters/character_drawing.h"
#include "characters/character_loading.h"
#include "renderer/renderer.h"
#include "renderer/scene_gpu.h"
#include "scene/materials.h"

#include "../support/decoded_image.h"
#include "../support/gpu_suite.h"
#include "../support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace ilvo {
namespace {

// A grey ground of 200 x 200 m around the origin.
void add_ground(Scene& scene) {
    // Sets up one material with a grey base colour over white textures and a flat normal, on a
    // single quad of two triangles at y = 0, drawn by one six-index draw.
    SceneMaterial ground;
    ground.base_color = {0.35f, 0.35f, 0.35f, 1.0f};
    ground.albedo_texture = solid_color_texture(scene, OPAQUE_WHITE, true);
    ground.normal_texture = solid_color_texture(scene, FLAT_NORMAL, false);
    ground.arm_texture = solid_color_texture(scene, OPAQUE_WHITE, false);
    ground.roughness = 0.9f;
    scene.materials.push_back(ground);
    const Vec3 up{0, 1, 0};
    scene.vertices = {{{-100, 0, -100}, up, {0, 0}},
                      {{-100, 0, 100}, up, {0, 1}},
                      {{100, 0, 100}, up, {1, 1}},
                      {{100, 0, -100}, up, {1, 0}}};
    scene.indices = {0, 1, 2, 0, 2, 3};
    SceneDraw draw;
    draw.index_count = 6;
    draw.local_bounds = draw.world_bounds = Aabb{{-100, 0, -100}, {100, 0, 100}};
    scene.draws.push_back(draw);
}

// One entry per figure: two standing, two at 1.4 m/s and two at 4.5 m/s.
constexpr std::array<float, 6> SPEEDS{0.0f, 0.0f, 1.4f, 1.4f, 4.5f, 4.5f};
constexpr std::array<std::uint8_t, 6> SKINS{1, 7, 4, 9, 2, 6};
constexpr float ROW_DISTANCE = 4.5f;

// look stays fixed, while state carries each figure's locomotion across the 20 update steps.
struct Figure {
    Appearance look;
    LocomotionState state;
};

std::array<Figure, 6> showcase_figures() {
    std::array<Figure, 6> figures{};
    for (std::size_t i = 0; i < figures.size(); ++i) {
        std::array<std::uint8_t, 16> seed{};
        // All 16 seed bytes share one value per figure, (i x 37 + 5) mod 256; figure 1 gets 42 in
        // every byte, so each seed is fixed per figure.
        for (auto& byte : seed) byte = static_cast<std::uint8_t>((i * 37 + 5) % 256);
        figures[i].look = random_appearance(seed);
        // The model alternates 0, 1 between figures, and the skin comes from SKINS. Both replace
        // what random_appearance chose.
        figures[i].look.model = static_cast<std::uint8_t>(i % 2);
        figures[i].look.skin = SKINS[i];
    }
    return figures;
}

class ShowcaseFrame : public test::GpuSuite {};

TEST_F(ShowcaseFrame, SixTintedPosedFiguresChangeOnlyTheirPartOfTheFrame) {
    Scene scene;
    add_ground(scene);
    CharacterLibrary library;
    load_characters(scene, library, ILVO_BUILT_ASSETS);
    ASSERT_EQ(library.models.size(), 2u);
    Result<SceneGpu> gpu = upload_scene(context(), scene, library.geometry, 2u);
    ASSERT_TRUE(gpu.ok()) << gpu.error();
    Result<Renderer> renderer = create_renderer(context(), window(), scene, *gpu);
    ASSERT_TRUE(renderer.ok()) << renderer.error();

    // Looking along -Z from eye height; the row stands 4.5 m ahead, facing back.
    const CameraPose camera{{0.0f, 1.7f, 0.0f}, 0.0f, -0.12f};
    std::array<Figure, 6> figures = showcase_figures();
    std::vector<SceneDraw> draws;
    std::vector<Mat4> joints;
    // Adding pi turns the figures back towards the camera, and the extra 0.6 rad shows them at an
    // angle.
    const float facing = camera.yaw + std::numbers::pi_v<float> + 0.6f;
    // Twenty steps of 1/30 s move the weights and phases on from their first values. draws and
    // joints are cleared at every step, so only the last step's output reaches the frame.
    for (int step = 0; step < 20; ++step) {
        draws.clear();
        joints.clear();
        for (std::size_t i = 0; i < figures.size(); ++i) {
            // The modulo keeps the index valid whatever model the look holds.
            const CharacterModel& model = library.models[figures[i].look.model % library.models.size()];
            // Velocity points along facing: (sin f, 0, -cos f) at f = 0 is (0, 0, -1), matching a
            // facing of 0 towards -Z.
            const Vec3 velocity{std::sin(facing) * SPEEDS[i], 0.0f, -std::cos(facing) * SPEEDS[i]};
            locomotion_update(model, figures[i].state, velocity, facing, 1.0f / 30.0f);
            // Figures stand 1.1 m apart, centred on x = 0: figure 0 at -2.75 and figure 5 at 2.75.
            const float lateral = (static_cast<float>(i) - 2.5f) * 1.1f;
            draw_character(library, gpu->texture_averages, figures[i].look, {lateral, 0.0f, -ROW_DISTANCE},
                           figures[i].state, camera.position, joints, draws);
        }
    }

    test::TempDir dir;
    const std::string without = (dir.path() / "without.png").string();
    const std::string with = (dir.path() / "with.png").string();
    // Both frames share the scene and camera; the first has no character draws or joints, the
    // second has the row. Each frame is saved as its own PNG.
    const FrameInput empty{{}, {}, {}, camera, without};
    const FrameInput row{draws, joints, {}, camera, with};
    for (const FrameInput* input : {&empty, &row}) {
        const Result<bool> drawn = draw_frame(*renderer, context(), window(), scene, *gpu, *input);
        ASSERT_TRUE(drawn.ok()) << drawn.error();
    }
    // Released in reverse order of creation, before the images are read back.
    destroy_renderer(*renderer, context());
    destroy_scene_gpu(context(), *gpu);

    const std::optional<test::DecodedImage> a = test::decode_png_file(without);
    const std::optional<test::DecodedImage> b = test::decode_png_file(with);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->width, b->width);
    ASSERT_EQ(a->height, b->height);

    // Pixels the row changed, and how colourful they are now.
    std::size_t changed = 0;
    std::size_t colourful = 0;
    std::vector<bool> column_changed(a->width, false);
    const std::uint32_t chest_row = a->height / 2;  // the row's upper bodies cross the middle of the frame
    for (std::uint32_t y = 0; y < a->height; ++y) {
        for (std::uint32_t x = 0; x < a->width; ++x) {
            const std::uint8_t* p = a->pixel(x, y);
            const std::uint8_t* q = b->pixel(x, y);
            int difference = 0;
            for (int c = 0; c < 3; ++c) difference = std::max(difference, std::abs(int{p[c]} - int{q[c]}));
            // A pixel counts as changed when any channel moved by more than 12.
            if (difference <= 12) continue;
            ++changed;
            // Chroma is the spread between the largest and smallest channel, so greys stay near 0.
            const int chroma = std::max({q[0], q[1], q[2]}) - std::min({q[0], q[1], q[2]});
            if (chroma > 25) ++colourful;
            // Only changes within 40 rows of the middle mark columns for the figure count.
            if (y >= chest_row - 40 && y <= chest_row + 40) column_changed[x] = true;
            // Nothing of the row reaches the top of the frame: the sky stays as it was.
            EXPECT_GT(y, a->height / 8) << x;
        }
    }
    // At least 20001 changed pixels are required, and more than one in twenty of them must be
    // clearly coloured.
    EXPECT_GT(changed, 20000u);
    EXPECT_GT(colourful, changed / 20);
    // Across the chest band the six figures stand apart.
    int figures_seen = 0;
    for (std::uint32_t x = 0; x < a->width; ++x) {
        // A changed column whose left neighbour is unchanged starts a new run. Six runs mean six
        // figures with gaps between them.
        if (column_changed[x] && (x == 0 || !column_changed[x - 1])) ++figures_seen;
    }
    EXPECT_EQ(figures_seen, 6);
}

}  // namespace
}  // namespace ilvo

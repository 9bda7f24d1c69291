// Draws the generated city from a given pose and saves a screenshot:
//   city_shot ASSETS_DIR OUTPUT.png X Y Z YAW_DEG PITCH_DEG [WIDTH HEIGHT] [--ao-debug]
// The picture is the third frame, so both frames in flight have been used.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <fmt/format.h>

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "renderer/renderer.h"
#include "scene/assembly.h"
#include "vk_context/vk_context.h"

namespace {

using namespace ilvo;

constexpr float DEGREES = 3.14159265358979f / 180.0f;
constexpr int FRAMES = 3;

struct Options {
    std::string assets;
    std::string output;
    CameraPose camera;
    int width = 1920;
    int height = 1080;
    bool ao_debug = false;
};

// Accepts a float only if from_chars consumes the whole argument, so text such as "1.5m" yields
// nullopt.
std::optional<float> number(std::string_view text) {
    float value = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// --ao-debug may appear anywhere; the rest are positional, must number 7 or 9, and all but the
// first two must parse as numbers.
std::optional<Options> parse(const std::vector<std::string_view>& args) {
    std::vector<std::string_view> positional;
    Options options;
    for (std::string_view arg : args) {
        if (arg == "--ao-debug") {
            options.ao_debug = true;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 7 && positional.size() != 9) return std::nullopt;
    std::vector<float> values;
    for (std::size_t i = 2; i < positional.size(); ++i) {
        const std::optional<float> value = number(positional[i]);
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    options.assets = positional[0];
    options.output = positional[1];
    // values holds 5 or 7 numbers: position, then yaw and pitch converted to radians, then
    // optionally the size; a YAW_DEG of 90 becomes about 1.5708.
    options.camera = {{values[0], values[1], values[2]}, values[3] * DEGREES, values[4] * DEGREES};
    if (values.size() == 7) {
        // The cast truncates, so 1280.9 gives 1280; a size that truncates to 0 or less rejects the
        // whole command line.
        options.width = static_cast<int>(values[5]);
        options.height = static_cast<int>(values[6]);
        if (options.width <= 0 || options.height <= 0) return std::nullopt;
    }
    return options;
}

Status draw_city(GLFWwindow* window, const Options& options) {
    // Teardown runs in reverse order of creation on every path: renderer, then scene GPU data,
    // then context.
    Result<VkContext> context = create_vk_context(window, false);
    if (!context) return std::move(context).take_error();
    Scene scene = build_scene(options.assets);
    SkinnedGeometry skinned;
    Result<SceneGpu> gpu = upload_scene(*context, scene, skinned, std::nullopt);
    if (!gpu) {
        destroy_vk_context(*context);
        return std::move(gpu).take_error();
    }
    Result<Renderer> renderer = create_renderer(*context, window, scene, *gpu);
    Status drawn;
    if (renderer) {
        renderer->ao_debug = options.ao_debug;
        // The loop goes on only while drawn holds no error, so the first failed frame ends it;
        // only the last frame carries a screenshot path.
        for (int frame = 1; frame <= FRAMES && drawn; ++frame) {
            FrameInput input;
            input.camera = options.camera;
            if (frame == FRAMES) input.screenshot_path = options.output;
            Result<bool> presented = draw_frame(*renderer, *context, window, scene, *gpu, input);
            if (!presented) drawn = std::move(presented).take_error();
        }
        destroy_renderer(*renderer, *context);
    } else {
        drawn = std::move(renderer).take_error();
    }
    destroy_scene_gpu(*context, *gpu);
    destroy_vk_context(*context);
    return drawn;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    const std::optional<Options> options = parse(args);
    if (!options) {
        console_err("usage: city_shot ASSETS_DIR OUTPUT.png X Y Z YAW_DEG PITCH_DEG [WIDTH HEIGHT] [--ao-debug]");
        // Exit code 2 marks bad arguments, and 1 a failure to start up or draw.
        return 2;
    }
    if (glfwInit() != GLFW_TRUE) {
        console_err("glfwInit failed");
        return 1;
    }
    // No client API is requested because drawing goes through Vulkan, not an OpenGL context; the
    // window is then fixed at the requested pixel size.
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(options->width, options->height, "Ilvo World", nullptr, nullptr);
    if (window == nullptr) {
        console_err("glfwCreateWindow failed");
        glfwTerminate();
        return 1;
    }
    const Status drawn = draw_city(window, *options);
    // The window is destroyed only after draw_city has released everything it created against it.
    glfwDestroyWindow(window);
    glfwTerminate();
    if (!drawn) {
        console_err(fmt::format("Fatal: {}", drawn.error()));
        return 1;
    }
    return 0;
}

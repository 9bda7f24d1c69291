#include "main/program.h"

#include "characters/character_loading.h"
#include "common/caught.h"
#include "common/console.h"
#include "common/environment.h"
#include "common/processors.h"
#include "items/game_files.h"
#include "main/client_run.h"
#include "main/frame_loop.h"
#include "main/hosted_scene.h"
#include "main/identity.h"
#include "main/process_exit.h"
#include "main/run_mode.h"
#include "main/server_thread.h"
#include "main/startup_choices.h"
#include "main/stop_signals.h"
#include "main/window.h"
#include "net/net_address.h"
#include "renderer/renderer_start.h"
#include "scene/assembly.h"
#include "server/server.h"

#include <fmt/format.h>
#include <vulkan/vulkan.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ilvo {
namespace {

// An error of start-up ends the run at once: nothing made so far is torn
// down, and an embedded server still starting or running is left to the
// process exit.
[[noreturn]] void fail_at_startup(const std::string& error) {
    console_err(fmt::format("Fatal: {}", error));
    leave_process(1);
}

template <class T>
T started(Result<T> result) {
    if (!result) fail_at_startup(result.error());
    return std::move(result).value();
}

void started(Status status) {
    if (!status) fail_at_startup(status.error());
}

// What the GLFW error callback recorded before the window could be made.
void print_glfw_errors() {
    for (const std::string& error : take_glfw_errors()) console_err(fmt::format("GLFW Error: {}", error));
}

// What loading makes before the GPU takes part, with the console lines it
// printed held back.
struct GeneratedWorld {
    Scene scene;
    CollisionWorld collision;
    CharacterLibrary characters;
    std::vector<ConsoleLine> lines;
};

// Loading steps 1 to 3: the scene (a hosted server gets its copy as soon as
// it exists), the collision world and, when wanted, the characters.
GeneratedWorld generate_world(const std::string& assets, SceneHandOff* hand_off, bool with_characters) {
    ConsoleHold hold;
    Scene scene = build_scene(assets);
    if (hand_off != nullptr) hand_off->give(scene);
    CollisionWorld collision = build_collision_world(scene);
    CharacterLibrary characters;
    if (with_characters) load_characters(scene, characters, assets);
    return {std::move(scene), std::move(collision), std::move(characters), hold.take()};
}

// Start-up steps 9 to 13: the GPU, the world, its drawing, the connection
// and the camera. A hosted server gets its world through `hand_off` as soon
// as the scene exists, and says through `hosted_port` where it listens.
ClientRun start_client(const LaunchOptions& options, const Window& window, const std::optional<NetAddress>& server,
                       const std::string& assets, SceneHandOff* hand_off, const BoundPort* hosted_port) {
    // The world's generation needs no GPU: it runs while the Vulkan context
    // is made, and its lines are printed after the context's own.
    std::future<GeneratedWorld> generation = std::async(std::launch::async, generate_world, assets, hand_off,
                                                        server.has_value() || options.showcase);
    VkContext context = started(create_vk_context(window.get(), options.validation));
    const auto load_start = std::chrono::steady_clock::now();
    // The sky bake and the pipelines' compiles run on their own threads
    // while the scene is generated and uploaded.
    RendererStart renderer_start = started(start_renderer(context));
    // The font atlas needs nothing else that loads: it is rasterised beside it.
    std::future<Result<GlyphAtlas>> atlas_build;
    if (server) atlas_build = std::async(std::launch::async, build_glyph_atlas, font_path());

    GeneratedWorld generated = generation.get();
    console_write(generated.lines);
    Scene scene = std::move(generated.scene);
    CharacterLibrary characters = std::move(generated.characters);
    SceneGpu scene_gpu = started(upload_scene(context, scene, characters.geometry, available_processors()));
    Renderer renderer = started(create_renderer(context, window.get(), std::move(renderer_start), scene, scene_gpu));
    renderer.ao_debug = options.ao_debug;
    std::optional<GlyphAtlas> atlas;
    if (server) {
        atlas = started(atlas_build.get());
        started(create_ui_overlay(renderer, context, AtlasPixels{atlas->width, atlas->height, atlas->pixels}));
    }
    started(glfw_status());
    const std::chrono::duration<double> loading = std::chrono::steady_clock::now() - load_start;
    console_out(fmt::format("Loaded in {:.2f} s", loading.count()));

    std::optional<ClientState> session;
    if (server) {
        // Only now: the embedded server binds once it has the scene handed over above.
        const NetAddress address = started(connect_address(options, *server, hosted_port));
        console_out(fmt::format("[net] connecting to {} as \"{}\"", to_string(address), options.name));
        const SigningKey key = started(client_identity(options, address, key_places_from_environment()));
        session.emplace(started(connect_client(address, options.name, key)));
    }

    const StartView view = start_view(options, scene.start_pose);
    ClientRun run{
        .context = context,
        .scene = std::move(scene),
        .characters = std::move(characters),
        .collision = std::move(generated.collision),
        .scene_gpu = std::move(scene_gpu),
        .renderer = std::move(renderer),
        .atlas = std::move(atlas),
        .session = std::move(session),
        .camera = {},
        .body = view.body,
        .body_previous = view.body,
        .ui = initial_ui_state(options.open_inventory, options.build_mode),
        .showcase = showcase_figures(),
        .remote_animation = {},
        .draws = {},
        .joints = {},
        .hud = {},
    };
    run.camera.position = view.position;
    run.camera.yaw = view.yaw;
    run.camera.pitch = view.pitch;
    if (!options.screenshot) set_cursor_mode(window, CursorMode::Captured);
    return run;
}

// Shutdown steps 1 to 5: the GPU objects in reverse order of making.
void release_client(ClientRun& run) {
    if (run.session) disconnect_client(*run.session);
    destroy_renderer(run.renderer, run.context);
    vkDeviceWaitIdle(run.context.device);
    destroy_scene_gpu(run.context, run.scene_gpu);
    destroy_vk_context(run.context);
}

int run_program(std::span<const std::string> args, const RunWatch& watch) {
    const CommandLine command_line =
        parse_command_line(args, default_player_name(environment_value("USERNAME"), environment_value("USER")));
    for (const std::string& warning : command_line.warnings) console_out(warning);
    const LaunchOptions& options = command_line.options;
    catch_stop_signals();

    Result<Window> opened = open_window(options.windowed);
    if (!opened) {
        print_glfw_errors();
        console_err(opened.error());
        return 1;
    }
    const Window window = std::move(opened).value();

    console_out(fmt::format("Game files: {}", game_files_dir().string()));
    const std::string assets = assets_dir();

    const ShutdownFlag shutdown = make_shutdown_flag();
    std::optional<ServerThread> server_thread;
    std::optional<SceneHandOff> hand_off;
    if (options.host) {
        hand_off.emplace();
        ServerDeps deps = system_server_deps();
        deps.generate_scene = hand_off->generator();
        Result<ServerThread> spawned = ServerThread::start(
            hosted_server_config(default_server_config(), options, assets), shutdown, std::move(deps));
        if (!spawned) {
            console_err(spawned.error());
            return 1;
        }
        server_thread.emplace(std::move(spawned).value());
    }

    const std::optional<NetAddress> server = started(server_address(options));
    // An exception from loading, from a frame or from the teardown ends the
    // run as an error of the frame loop does: the hosted server still stops
    // with its final save, and the first error is the run's.
    std::optional<ClientRun> run;
    const Status ended = run_caught([&]() -> Status {
        run.emplace(start_client(options, window, server, assets, hand_off ? &*hand_off : nullptr,
                                 server_thread ? &server_thread->bound_port() : nullptr));
        return run_frame_loop(*run, options, window, watch);
    });
    const Status released = run_caught([&]() -> Status {
        if (watch) watch("teardown");
        if (run) release_client(*run);
        return {};
    });

    shutdown->store(true);
    // A run that ended before its scene was handed over leaves the server
    // waiting for it: dropping the hand-off ends that wait.
    hand_off.reset();
    if (server_thread) server_thread->join();
    const Status& outcome = ended ? released : ended;
    if (!outcome) {
        console_err(fmt::format("Fatal: {}", outcome.error()));
        return 1;
    }
    return 0;
}

}  // namespace

int program_main(std::span<const std::string> args, const RunWatch& watch) {
    int code = 1;
    // What escapes before the run's own guard (the options, the window) still
    // ends with its line rather than an abort.
    const Status ran = run_caught([&]() -> Status {
        code = run_program(args, watch);
        return {};
    });
    if (!ran) {
        console_err(fmt::format("Fatal: {}", ran.error()));
        return 1;
    }
    return code;
}

}  // namespace ilvo

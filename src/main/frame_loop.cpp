/*
 * Runs the client until the window closes, a stop signal arrives, a step fails or the screenshot
 * is taken. Each pass polls events, reads input, turns the view, clears the per-frame lists and
 * then runs either the online pass (network exchange, prediction of the own player, interpolation,
 * targeting, world, HUD and remote-player draws) or the offline pass (walking, free flight or the
 * fixed showcase). Both passes share one StepAccumulator for fixed simulation steps and place the
 * camera by blending the last two steps. The filled lists then go to draw_frame.
 */
#include "main/frame_loop.h"

#include "common/console.h"
#include "hud/draw_ui.h"
#include "main/draws/world_draws.h"
#include "main/frame_text.h"
#include "main/frame_timing.h"
#include "main/key_actions.h"
#include "main/screenshot_attempts.h"
#include "main/stop_signals.h"
#include "main/targeting.h"
#include "session/interpolation.h"
#include "session/message_handling.h"
#include "session/net_stats.h"
#include "session/prediction.h"
#include "session/requests.h"
#include "sim/collision.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace ilvo {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The loop's own state between passes.
struct LoopState {
    // Frame time not yet spent on fixed simulation steps.
    StepAccumulator steps;
    // GLFW time of the previous pass, used for dt and the network step.
    double previous_time = 0.0;
    TitleClock title;
    // Passes drawn so far, compared with options.frames to start the screenshot.
    std::uint32_t frame = 0;
    // Start of the current net-stats interval, on the steady clock.
    SteadyClock::time_point stats_start;
    // Set when a launch position is given: the camera is not moved by walking or by the own
    // player's pose.
    bool fixed_camera = false;
    // A screenshot run ignores input: commands are empty and no key actions or mouse look are
    // taken.
    bool taking_screenshot = false;
    ScreenshotAttempts screenshot;
};

FigureCanvas figure_canvas(ClientRun& run) {
    // The canvas refers to the run's frame lists, so figures are drawn into this frame's draws and
    // joints.
    return {run.characters, run.scene_gpu.texture_averages, run.camera.position, run.joints, run.draws};
}

void offline_pass(ClientRun& run, LoopState& loop, const LaunchOptions& options, const InputSnapshot& input, float dt) {
    CameraController& camera = run.camera;
    if (loop.fixed_camera) {
        // No steps are taken here, so the owed time is dropped to keep it from piling up.
        loop.steps.owed = 0.0f;
        if (options.showcase) draw_showcase(figure_canvas(run), run.showcase, camera.yaw, options.showcase_dist, dt);
        return;
    }
    // During a screenshot F is never read; the body is reset only when the toggle just turned
    // noclip off.
    if (!loop.taking_screenshot && toggle_noclip(camera, input) && !camera.noclip) {
        // Back to walking: the body lands under the camera.
        const float feet = static_ground_height(run.collision, camera.position.x, camera.position.z);
        // The body is placed with its eye EYE_HEIGHT above the ground height under the camera's x
        // and z.
        run.body = MoveState{camera.position.x, feet + EYE_HEIGHT, camera.position.z, feet};
        // Previous equals current, so the blend does not slide the eye from the old body position.
        run.body_previous = run.body;
    }
    if (camera.noclip) {
        // Flight moves by frame time instead of steps; dropping the owed time stops a burst of
        // catch-up steps when walking resumes.
        loop.steps.owed = 0.0f;
        fly_camera(camera, input, dt);
        return;
    }
    // take_step spends owed time one step at a time, so this may run zero or several times in a
    // frame.
    while (take_step(loop.steps)) {
        const InputCommand command = loop.taking_screenshot ? InputCommand{} : sample_input_command(camera, input);
        run.body_previous = run.body;
        run.body = step_movement(run.body, command, run.collision);
    }
    // The leftover fraction of a step blends the eye between the last two bodies.
    camera.position = blend_eye(run.body_previous, run.body, blend_factor(loop.steps));
}

// The network first: a failing socket or a server that ended the
// connection ends the loop. Once the login is refused the session stays as
// it is and nothing more is exchanged.
Status exchange_with_server(ClientState& state, Duration frame_time, CollisionWorld& collision) {
    if (state.phase == SessionPhase::Refused) return {};
    if (Status updated = update_network(state, frame_time, collision); !updated) return updated;
    // update_network may have moved the session to Refused this frame; the disconnect check is
    // then skipped.
    if (state.phase == SessionPhase::Refused) return {};
    if (std::optional<std::string> reason = disconnect_reason_text(state)) {
        return Error{fmt::format("disconnected from server: {}", *reason)};
    }
    return {};
}

void take_input_actions(ClientRun& run, ClientState& state, const InputSnapshot& input, const Window& window) {
    const InputActions actions = handle_input_actions(run.ui, input, state);
    // Closing is only requested; should_close ends the loop on the next pass.
    if (actions.quit) request_close(window);
    if (actions.cursor) {
        set_cursor_mode(window, *actions.cursor);
        // A change of cursor mode may jump the cursor, so mouse_look takes a new reference first.
        run.camera.first_mouse = true;
    }
}

// A piece of the own plot whose type is of `kind`, the first one met; none
// before the plot and its pieces are known.
std::optional<std::uint32_t> own_piece_of_kind(const ClientState& state, PieceKind kind) {
    const std::optional<std::uint16_t> plot = own_plot_slot(state);
    if (!plot) return std::nullopt;
    const auto pieces = state.plot_pieces.find(*plot);
    if (pieces == state.plot_pieces.end()) return std::nullopt;
    for (const auto& [id, piece] : pieces->second) {
        // The type is bounds-checked before the catalogue lookup; the first match in the map's
        // order wins.
        if (piece.type < state.pieces.pieces.size() && state.pieces.pieces[piece.type].kind == kind) return id;
    }
    return std::nullopt;
}

// --open-chest and --open keep their panel open once what it shows is known.
void keep_panels_open(ClientRun& run, ClientState& state, const LaunchOptions& options, const Window& window) {
    UiState& ui = run.ui;
    // While chest_view is set no request is resent; once it is cleared the chest is opened again
    // on the next pass.
    if (options.auto_open_chest && !ui.chest_view) {
        if (const std::optional<std::uint32_t> chest = own_piece_of_kind(state, PieceKind::chest)) {
            send_open_container(state, *chest);
            ui.chest_view = chest;
            set_cursor_mode(window, CursorMode::Free);
        }
    }
    if (options.open) {
        if (*options.open == "kiln" && !ui.kiln_view) {
            if (const std::optional<std::uint32_t> kiln = own_piece_of_kind(state, PieceKind::kiln)) {
                send_open_container(state, *kiln);
                ui.kiln_view = kiln;
            }
        } else if (*options.open == "craft" && !state.recipes.recipes.empty()) {
            ui.work_open = true;
        } else if (*options.open == "skills" && !state.skills.empty()) {
            ui.skills_open = true;
        }
        // Any open panel, not only the one asked for, frees the cursor on every pass.
        if (any_panel_open(ui)) set_cursor_mode(window, CursorMode::Free);
    }
}

Status online_pass(ClientRun& run, ClientState& state, LoopState& loop, const LaunchOptions& options,
                   const InputSnapshot& input, const Window& window, float dt, Duration frame_time) {
    // The network goes first, so prediction and interpolation use this frame's messages.
    if (Status exchanged = exchange_with_server(state, frame_time, run.collision); !exchanged) return exchanged;
    if (!loop.taking_screenshot) take_input_actions(run, state, input, window);

    while (take_step(loop.steps)) {
        InputCommand command = loop.taking_screenshot ? InputCommand{} : sample_input_command(run.camera, input);
        // Keys typed into a panel do not walk.
        if (any_panel_open(run.ui)) command.buttons = 0;
        predict_local_player(state, command, run.collision);
    }
    // After a refused login nothing more is sent.
    if (state.phase != SessionPhase::Refused) flush_network(state);
    update_interpolation(state, dt);

    if (state.own.pose_valid && !loop.fixed_camera) {
        run.camera.position =
            blend_eye(state.own.previous, state.own.current, blend_factor(loop.steps)) + state.own.correction;
    }
    // A plot-relative position overrides the pose, taken from the own plot's corner; nothing
    // changes until that plot is known.
    if (options.plot_pos) {
        if (const std::optional<std::uint16_t> plot = own_plot_slot(state)) {
            const PlotCorner origin = plot_origin(state, *plot);
            run.camera.position = {origin.x + options.plot_pos->x, options.plot_pos->y, origin.z + options.plot_pos->z};
        }
    }

    keep_panels_open(run, state, options, window);

    // The eye is read after every camera placement, so targeting and the HUD use the final
    // position.
    const Vec3 eye = run.camera.position;
    update_targeting(run.ui, run.scene, state, eye, forward_direction(run.camera.yaw, run.camera.pitch));

    add_dropped_items(run.scene, state, run.draws);
    add_plot_pieces(run.scene, state, run.draws);
    const BuildPreview& preview = run.ui.build_preview;
    // The ghost is drawn only while the preview is valid or refused.
    if (preview.state != PreviewState::none) {
        add_build_ghost(run.scene, state, preview.ghost, preview.plot, preview.state == PreviewState::valid, run.draws);
    }
    // Without a glyph atlas the HUD is not drawn.
    if (run.atlas) {
        const Extent extent = run.renderer.swapchain.extent;
        draw_ui(run.ui, run.hud, *run.atlas, state, input, eye, static_cast<float>(extent.width),
                static_cast<float>(extent.height));
    }
    draw_remote_players(figure_canvas(run), state, run.remote_animation, dt);
    return {};
}

OnlineFigures online_figures(ClientState& state) {
    return OnlineFigures{.remote_players = state.remote_players.size(), .stats = network_stats(state)};
}

void refresh_title(ClientRun& run, const LoopState& loop, const Window& window) {
    const TitleFigures figures{.width = run.renderer.swapchain.extent.width,
                               .height = run.renderer.swapchain.extent.height,
                               .frame_rate = loop.title.frame_rate,
                               .draws = run.renderer.draw_count,
                               .camera = run.camera.position,
                               .noclip = run.camera.noclip};
    std::optional<OnlineFigures> online;
    if (run.session) online = online_figures(*run.session);
    set_title(window, window_title(figures, online));
}

void print_net_stats(ClientRun& run, const LoopState& loop) {
    // Dereferences the session, so it is called only when one exists.
    console_out(net_stats_line(loop.title.frame_rate, run.renderer.draw_count, online_figures(*run.session)));
}

}  // namespace

Status run_frame_loop(ClientRun& run, const LaunchOptions& options, const Window& window, const RunWatch& watch) {
    LoopState loop;
    // Starting from the current time keeps the first dt small.
    loop.previous_time = glfw_seconds();
    loop.title.last_refresh = loop.previous_time;
    loop.stats_start = SteadyClock::now();
    loop.fixed_camera = options.pos.has_value() || options.plot_pos.has_value();
    loop.taking_screenshot = options.screenshot.has_value();

    while (!should_close(window) && !stop_signalled()) {
        // The watch callback, when set, is called once per pass with the label "frame".
        if (watch) watch("frame");
        poll_events();
        // A GLFW error ends the loop with that error.
        if (Status glfw = glfw_status(); !glfw) return glfw;
        const InputSnapshot input = read_input(window);
        // Without a session Escape closes the window directly.
        if (!run.session && input.key_held(KEY_ESCAPE)) request_close(window);

        const double now = glfw_seconds();
        const float dt = add_frame_time(loop.steps, now, loop.previous_time);
        // The view does not turn while a panel uses the cursor or during a screenshot.
        if (!loop.taking_screenshot && !any_panel_open(run.ui)) mouse_look(run.camera, input);
        // clear keeps the lists' storage for the next frame.
        run.draws.clear();
        run.joints.clear();
        run.hud.clear();

        if (run.session) {
            const Duration frame_time = network_step(now, loop.previous_time);
            if (Status passed = online_pass(run, *run.session, loop, options, input, window, dt, frame_time); !passed) {
                return passed;
            }
        } else {
            offline_pass(run, loop, options, input, dt);
        }

        // From the frame asked for on, until a frame is drawn.
        const bool screenshot_now = loop.taking_screenshot && loop.frame >= options.frames;
        const FrameInput frame{
            .extra_draws = run.draws,
            .joints = run.joints,
            .ui_vertices = run.hud.vertices,
            .camera = CameraPose{run.camera.position, run.camera.yaw, run.camera.pitch},
            .screenshot_path = screenshot_now ? options.screenshot : std::nullopt,
        };
        Result<bool> drawn = draw_frame(run.renderer, run.context, window.get(), run.scene, run.scene_gpu, frame);
        if (!drawn) return std::move(drawn).take_error();
        if (screenshot_now) {
            Result<bool> taken = screenshot_taken(loop.screenshot, *drawn);
            if (!taken) return std::move(taken).take_error();
            // Once the screenshot is taken the loop ends with success.
            if (*taken) return {};
        }

        // The title is rebuilt only when count_frame reports a refresh is due.
        if (count_frame(loop.title, now)) refresh_title(run, loop, window);
        loop.frame += 1;
        // Updated only after the whole pass, so both dt and the network step of the next pass span
        // this pass.
        loop.previous_time = now;
        // Online, the stats line is printed every NET_STATS_INTERVAL on the steady clock, separate
        // from GLFW time.
        if (run.session && SteadyClock::now() - loop.stats_start >= NET_STATS_INTERVAL) {
            print_net_stats(run, loop);
            loop.stats_start = SteadyClock::now();
        }
    }
    return {};
}

}  // namespace ilvo

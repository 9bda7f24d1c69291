#pragma once
// One pass per frame on the main thread until the window should close, the
// screenshot frame is done, or an error ends the run.

#include "common/result.h"
#include "main/client_run.h"
#include "main/launch_options.h"
#include "main/run_watch.h"
#include "main/window.h"

namespace ilvo {

// Ends without error when the window is asked to close, a stop signal has
// arrived or after the screenshot frame; with the error of a frame step,
// "disconnected from server: {}" when the server ended the connection, or a
// GLFW error. `watch` is told "frame" at the start of every pass.
Status run_frame_loop(ClientRun& run, const LaunchOptions& options, const Window& window, const RunWatch& watch);

}  // namespace ilvo

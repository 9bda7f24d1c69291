/*
 * Derives the embedded server's configuration and the starting camera and body from the launch
 * options, without needing a window or device.
 */
#include "main/startup_choices.h"

#include "main/draws/world_draws.h"

#include <utility>

namespace ilvo {

ServerConfig hosted_server_config(ServerConfig base, const LaunchOptions& options, std::string assets_dir) {
    base.assets_dir = std::move(assets_dir);
    base.max_players = options.max_players;
    base.bots = options.bots;
    base.port = options.port;
    base.test_kit = options.test_kit;
    return base;
}

StartView start_view(const LaunchOptions& options, const StartPose& spawn) {
    StartView view;
    if (options.pos) {
        view.position = *options.pos;
        // The options give degrees and the view takes radians: --yaw 90 becomes about 1.571.
        view.yaw = options.yaw * DEGREES_TO_RADIANS;
    } else {
        view.position = {spawn.x, spawn.y, spawn.z};
        view.yaw = options.yaw_given ? options.yaw * DEGREES_TO_RADIANS : spawn.yaw;
    }
    view.pitch = options.pitch * DEGREES_TO_RADIANS;
    view.body = MoveState{spawn.x, spawn.y, spawn.z, spawn.y - EYE_HEIGHT};
    return view;
}

}  // namespace ilvo

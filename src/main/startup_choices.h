#pragma once
// The decisions of start-up that need no window or device: the embedded
// server's configuration from the options, and where the camera and the
// walking body start.

#include "main/launch_options.h"
#include "scene/layout.h"
#include "server/server_config.h"
#include "sim/movement.h"

#include <string>

namespace ilvo {

// `base` (the defaults) with the assets directory, maximum players, bots,
// port and test kit taken from the options.
ServerConfig hosted_server_config(ServerConfig base, const LaunchOptions& options, std::string assets_dir);

struct StartView {
    Vec3 position;
    float yaw = 0.0f;  // radians
    float pitch = 0.0f;
    MoveState body;  // the walking body, at the spawn point whatever --pos says
};

// --pos fixes the position and takes --yaw (0 when not given); otherwise the
// spawn point with the spawn yaw unless --yaw was given.
StartView start_view(const LaunchOptions& options, const StartPose& spawn);

}  // namespace ilvo

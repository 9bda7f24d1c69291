#pragma once
// The window title, refreshed once a second, and the online statistics line
// printed every 5 s.

#include "scene/geometry.h"
#include "session/net_stats.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace ilvo {

constexpr std::chrono::seconds NET_STATS_INTERVAL{5};

struct TitleFigures {
    std::uint32_t width = 0;  // swapchain extent
    std::uint32_t height = 0;
    double frame_rate = 0.0;
    std::size_t draws = 0;  // the renderer's main list of the last frame
    Vec3 camera;
    bool noclip = false;
};

// Online figures: the remote players known and the session's statistics.
struct OnlineFigures {
    std::size_t remote_players = 0;
    NetStats stats;
};

std::string window_title(const TitleFigures& figures, const std::optional<OnlineFigures>& online);

// "[net] ..." with the frame rate of the last title refresh.
std::string net_stats_line(double frame_rate, std::size_t draws, const OnlineFigures& online);

}  // namespace ilvo

/*
 * Formats the frame loop's status text: the window title, with swapchain size, frame rate, draw
 * count, camera position, the noclip tag and, when online, a network suffix, and the periodic
 * "[net]" console line. Both strings read the same OnlineFigures and its NetStats.
 */
#include "main/frame_text.h"

#include <fmt/format.h>

namespace ilvo {

std::string window_title(const TitleFigures& figures, const std::optional<OnlineFigures>& online) {
    std::string network;
    if (online) {
        const NetStats& s = online->stats;
        // The title counts the local player as well, so two remote players show as "3 players".
        // packet_loss is a fraction, so 0.025 prints as 2.5%.
        network = fmt::format(" - online: {} players, ping {:.0f} ms, loss {:.1f}%, in {:.0f} kbit/s, interp {:.0f} ms",
                              online->remote_players + 1, s.ping_ms, s.packet_loss * 100.0, s.received_kbps,
                              s.interpolation_delay_ms);
    }
    return fmt::format("Ilvo World - {}x{} MSAA 4x FIFO - {:.1f} fps - {} draws - pos {:.1f} {:.1f} {:.1f}{}{}",
                       figures.width, figures.height, figures.frame_rate, figures.draws, figures.camera.x,
                       figures.camera.y, figures.camera.z, figures.noclip ? " [noclip]" : "", network);
}

std::string net_stats_line(double frame_rate, std::size_t draws, const OnlineFigures& online) {
    const NetStats& s = online.stats;
    // Unlike the title, this line counts only the remote players, with no one added for the local
    // player.
    return fmt::format(
        "[net] {:.1f} fps, {} draws | {} players visible | ping {:.0f} ms | loss {:.1f}% | in {:.0f} kbit/s out "
        "{:.0f} kbit/s | {:.1f} snapshots/s | interp {:.0f} ms | mispredictions {} | decode failures {}",
        frame_rate, draws, online.remote_players, s.ping_ms, s.packet_loss * 100.0, s.received_kbps, s.sent_kbps,
        s.snapshots_per_second, s.interpolation_delay_ms, s.mispredictions, s.decode_failures);
}

}  // namespace ilvo

/*
 * Animates and draws the figures of a frame: the offline showcase row placed by showcase_pose and
 * the remote players from the session state. Each figure's LocomotionState is advanced by
 * locomotion_update before draw_character appends its joints and draws to the canvas lists, so the
 * states handed in must be kept by the caller from frame to frame.
 */
#include "main/draws/figure_draws.h"

#include "main/draws/showcase.h"
#include "sim/movement.h"

namespace ilvo {

std::vector<ShowcaseFigure> showcase_figures() {
    std::vector<ShowcaseFigure> figures;
    // Every look from index 0 up to SHOWCASE_COUNT gets a default animation state.
    for (const Appearance& look : showcase_appearances(0, SHOWCASE_COUNT)) figures.push_back({look, {}});
    return figures;
}

void draw_showcase(const FigureCanvas& canvas, std::vector<ShowcaseFigure>& figures, float camera_yaw, float dist,
                   float dt) {
    const std::vector<CharacterModel>& models = canvas.library.models;
    // Without a loaded model there is nothing to pick a model from.
    if (models.empty()) return;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        ShowcaseFigure& figure = figures[i];
        const ShowcasePose pose = showcase_pose(i, canvas.camera, camera_yaw, dist);
        const CharacterModel& model = models[model_index(figure.appearance.model, models.size())];
        locomotion_update(model, figure.locomotion, pose.velocity, pose.facing, dt);
        draw_character(canvas.library, canvas.averages, figure.appearance, pose.feet, figure.locomotion, canvas.camera,
                       canvas.joints, canvas.draws);
    }
}

void draw_remote_players(const FigureCanvas& canvas, const ClientState& state,
                         std::map<std::uint16_t, LocomotionState>& locomotion, float dt) {
    // Erasing comes before the early return, so states of players who left are dropped even while
    // no model is loaded.
    std::erase_if(locomotion, [&](const auto& entry) { return !state.remote_players.contains(entry.first); });
    const std::vector<CharacterModel>& models = canvas.library.models;
    if (models.empty()) return;
    for (const auto& [slot, player] : state.remote_players) {
        if (!player.has_pose) continue;
        // operator[] creates a fresh default state for a slot seen for the first time.
        LocomotionState& animation = locomotion[slot];
        const CharacterModel& model = models[model_index(player.appearance.model, models.size())];
        locomotion_update(model, animation, player.velocity, player.pose.yaw, dt);
        // The pose is the eye, so the feet sit EYE_HEIGHT lower.
        const Vec3 feet{player.pose.x, player.pose.y - EYE_HEIGHT, player.pose.z};
        draw_character(canvas.library, canvas.averages, player.appearance, feet, animation, canvas.camera,
                       canvas.joints, canvas.draws);
    }
}

}  // namespace ilvo

#pragma once
// The animated figures of a frame: the other players where interpolation
// puts them, and offline the showcase row. Each figure carries its own
// animation state from frame to frame.

#include "characters/character_drawing.h"
#include "characters/character_model.h"
#include "characters/locomotion.h"
#include "protocol/appearance.h"
#include "renderer/texture_average.h"
#include "scene/geometry.h"
#include "scene/render_data.h"
#include "session/client_state.h"

#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace ilvo {

struct ShowcaseFigure {
    Appearance appearance;
    LocomotionState locomotion;
};

// The six figures of the row, each with a fresh animation state.
std::vector<ShowcaseFigure> showcase_figures();

// Where every figure is drawn this frame, and what it is drawn into.
struct FigureCanvas {
    const CharacterLibrary& library;
    std::span<const TextureAverage> averages;
    Vec3 camera;
    std::vector<Mat4>& joints;
    std::vector<SceneDraw>& draws;
};

// Nothing is drawn while no character model is loaded.

// The row `dist` metres ahead of the camera looking along `camera_yaw`.
void draw_showcase(const FigureCanvas& canvas, std::vector<ShowcaseFigure>& figures, float camera_yaw, float dist,
                   float dt);

// Every remote player with a sampled pose, feet 1.7 m under its eye. The
// animation states follow the players: a new player starts fresh, one that
// left loses its state.
void draw_remote_players(const FigureCanvas& canvas, const ClientState& state,
                         std::map<std::uint16_t, LocomotionState>& locomotion, float dt);

}  // namespace ilvo

#pragma once
// Everything main owns from the end of start-up to the end of shutdown, in
// the order it is made: the GPU context, the world and its drawing, the
// network session (none offline), the camera and the per-frame lists.

#include "characters/character_model.h"
#include "characters/locomotion.h"
#include "hud/ui_state.h"
#include "main/camera.h"
#include "main/draws/figure_draws.h"
#include "main/launch_options.h"
#include "renderer/renderer.h"
#include "renderer/scene_gpu.h"
#include "scene/scene.h"
#include "session/client_state.h"
#include "sim/collision.h"
#include "sim/movement.h"
#include "ui/glyph_atlas.h"
#include "ui/ui_batch.h"
#include "vk_context/vk_context.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace ilvo {

struct ClientRun {
    VkContext context;
    Scene scene;
    CharacterLibrary characters;  // loaded online and for the showcase
    CollisionWorld collision;
    SceneGpu scene_gpu;
    Renderer renderer;
    std::optional<GlyphAtlas> atlas;  // online only: offline runs show no user interface
    std::optional<ClientState> session;

    CameraController camera;
    MoveState body;  // offline walking: the current and the previous step
    MoveState body_previous;
    UiState ui;

    std::vector<ShowcaseFigure> showcase;
    std::map<std::uint16_t, LocomotionState> remote_animation;  // by player slot

    // Emptied every frame, their storage kept.
    std::vector<SceneDraw> draws;
    std::vector<Mat4> joints;
    UiBatch hud;
};

}  // namespace ilvo

#pragma once
// The whole user interface of one online frame, laid out into the UI batch
// from the UiState and the ClientState: a status box before the game; in
// the game the crosshair and its prompt, the notices, the zone label, the
// build display or the key help, the hand-work progress and at most one
// panel. Reports what lies under the mouse in the panel back into the UiState.

#include "hud/ui_state.h"
#include "scene/geometry.h"
#include "session/client_state.h"
#include "ui/input_snapshot.h"
#include "ui/ui_batch.h"

namespace ilvo {

inline constexpr std::string_view KEY_HELP =
    "E  interagir     Tab  inventário     C  trabalhar     K  habilidades     B  construir     H  ir para o seu lote  "
    "   Y  aceitar aula     Esc  sair";

// `width` and `height` are the frame's pixels; the cursor comes from `input`.
void draw_ui(UiState& ui, UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, const InputSnapshot& input,
             const Vec3& camera, float width, float height);

}  // namespace ilvo

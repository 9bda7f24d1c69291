#pragma once
// Key and mouse presses turned into panel changes and requests to the
// server, once per online frame before the simulation steps. Reads the
// frame's input snapshot; what it wants of the window (the cursor mode, the
// close) comes back to the frame loop.

#include <optional>

#include "hud/ui_state.h"
#include "session/client_state.h"
#include "ui/input_snapshot.h"

namespace ilvo {

// Quantities of a work request: Control wins over Shift.
constexpr std::uint16_t WORK_QUANTITY_CONTROL = 999;
constexpr std::uint16_t WORK_QUANTITY_SHIFT = 10;
constexpr std::int8_t MAX_LEVEL_OFFSET = 3;

struct InputActions {
    bool quit = false;
    // The cursor mode the window must take; set whenever it was chosen, and
    // then the camera takes a fresh mouse reference.
    std::optional<CursorMode> cursor;
};

// Whether the key went down since it was last polled: one press per time it
// goes down, however long it is held, as long as it is polled every call.
bool key_pressed(UiState& ui, const InputSnapshot& input, int key);

// The cursor free over an open panel, captured otherwise.
void update_cursor_mode(const UiState& ui, InputActions& actions);

InputActions handle_input_actions(UiState& ui, const InputSnapshot& input, ClientState& state);

}  // namespace ilvo

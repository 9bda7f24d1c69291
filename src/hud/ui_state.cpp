/*
 * Builds the starting UI state and tells whether any panel is open.
 */
#include "hud/ui_state.h"

namespace ilvo {

UiState initial_ui_state(bool open_inventory, bool build_mode) {
    UiState ui;
    ui.inventory_open = open_inventory;
    ui.build_mode = build_mode;
    return ui;
}

bool any_panel_open(const UiState& ui) {
    // A container view counts as open as soon as it holds a piece id, whatever the three flags
    // say.
    return ui.inventory_open || ui.work_open || ui.skills_open || ui.chest_view || ui.kiln_view;
}

}  // namespace ilvo

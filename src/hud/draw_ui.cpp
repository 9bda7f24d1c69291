/*
 * Lays out one online frame's interface in a fixed order. A status box ends the frame before the
 * game. Otherwise it draws the crosshair only when no panel is open, then the notices, the zone
 * label, the build display or the key help, and the work progress, with at most one panel drawn
 * last. The hover outputs in the UiState are cleared just before that panel draws, so each frame's
 * panel writes fresh values.
 */
#include "hud/draw_ui.h"

#include "hud/build_display.h"
#include "hud/chest_panel.h"
#include "hud/crosshair.h"
#include "hud/inventory_panel.h"
#include "hud/kiln_panel.h"
#include "hud/notices.h"
#include "hud/skills_panel.h"
#include "hud/status_screens.h"
#include "hud/work_panel.h"
#include "hud/work_progress.h"
#include "hud/zone_label.h"
#include "ui/palette.h"

namespace ilvo {
namespace {

// Every hover output is reset each frame. A panel that has closed, or a slot the mouse has left,
// then keeps no stale index; the panel drawn next sets only the ones it shows.
void clear_hover(UiState& ui) {
    ui.hovered_inventory_slot.reset();
    ui.hovered_chest_slot.reset();
    ui.hovered_input_slot.reset();
    ui.hovered_output_slot.reset();
    ui.hovered_recipe.reset();
    ui.hovered_skill.reset();
}

// The first panel that applies, if any.
void draw_panel(UiState& ui, UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, const HudFrame& frame) {
    // The chain sets priority: with a chest view and the inventory both open, only the chest panel
    // draws, and only its hovers are reported.
    if (ui.chest_view) {
        draw_chest_panel(batch, atlas, state, ui, frame);
    } else if (ui.kiln_view) {
        draw_kiln_panel(batch, atlas, state, ui, frame);
    } else if (ui.work_open) {
        draw_work_panel(batch, atlas, state, ui, frame);
    } else if (ui.skills_open) {
        draw_skills_panel(batch, atlas, state, ui, frame);
    } else if (ui.inventory_open) {
        ui.hovered_inventory_slot = draw_inventory_panel(batch, atlas, state, frame);
    }
}

}  // namespace

void draw_ui(UiState& ui, UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, const InputSnapshot& input,
             const Vec3& camera, float width, float height) {
    const HudFrame frame = hud_frame(input, width, height);
    if (draw_status_screen(batch, atlas, state, frame)) return;

    // Computed once so that the crosshair and the build display agree on whether a panel covers
    // the frame.
    const bool panel_open = any_panel_open(ui);
    if (!panel_open) draw_crosshair(batch, atlas, ui, state, frame);
    draw_notices(batch, atlas, state.notices, state.clock());
    draw_zone_label(batch, atlas, state, camera, width);
    // The build display needs build mode with no panel open; in build mode with a panel open, the
    // key help shows instead.
    if (ui.build_mode && !panel_open) {
        draw_build_display(batch, atlas, state, ui, frame);
    } else {
        push_shadowed_text(batch, atlas, 24.0f, height - 40.0f, TEXT_SMALL, KEY_HELP, COLOUR_DIM_TEXT);
    }
    draw_work_progress(batch, atlas, state, frame);
    // Must come before draw_panel, which writes the hovers; in the other order every hover would
    // be wiped before anyone could read it.
    clear_hover(ui);
    draw_panel(ui, batch, atlas, state, frame);
}

}  // namespace ilvo

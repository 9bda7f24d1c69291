/*
 * Names the zone at a world position and draws that name centred at the top of the frame.
 * `zone_at` picks the zone kind. Plots are named from the client's table of plot owners, so the
 * same spot can read as vacant, the player's own plot or another player's plot.
 */
#include "hud/zone_label.h"

#include <fmt/format.h>

#include "scene/zone.h"
#include "ui/palette.h"

namespace ilvo {
namespace {

ZoneLabel plot_label(const ClientState& state, std::uint16_t plot) {
    const auto owner = state.plot_owners.find(plot);
    // A plot missing from the owner table counts as vacant.
    if (owner == state.plot_owners.end()) return {"Lote vago", COLOUR_DIM_TEXT};
    if (state.own.slot && owner->second == *state.own.slot) return {"Seu lote", COLOUR_GOOD};
    // An owner slot without a known player name is shown as "?".
    return {fmt::format("Lote de {}", player_name(state, owner->second).value_or("?")), COLOUR_TEXT};
}

}  // namespace

ZoneLabel zone_label(const ClientState& state, float x, float z) {
    const Zone zone = zone_at(x, z);
    switch (zone.kind) {
        case ZoneKind::plot: return plot_label(state, zone.plot);
        case ZoneKind::central_square: return {"Praça central", COLOUR_TEXT};
        case ZoneKind::street: return {"Rua", COLOUR_DIM_TEXT};
        case ZoneKind::common_land: return {"Terra comum", COLOUR_TEXT};
        case ZoneKind::danger: return {"Zona perigosa", COLOUR_WARNING};
    }
    // Reached only for a kind value outside the listed cases, which then reads as common land.
    return {"Terra comum", COLOUR_TEXT};
}

void draw_zone_label(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, const Vec3& camera,
                     float frame_width) {
    const ZoneLabel label = zone_label(state, camera.x, camera.z);
    const float w = measure_text(atlas, TEXT_NORMAL, label.text);
    const float cx = frame_width / 2.0f;
    // The box is padded by 14 on each side of the measured text.
    push_rect(batch, atlas, cx - w / 2.0f - 14.0f, 14.0f, w + 28.0f, 35.3f, COLOUR_ZONE_LABEL_BOX);
    push_text(batch, atlas, cx - w / 2.0f, 20.0f, TEXT_NORMAL, label.text, label.colour);
}

}  // namespace ilvo

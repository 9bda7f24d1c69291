#pragma once
// The label at the top of the frame naming the zone the camera stands in.

#include <cstdint>
#include <string>

#include "scene/geometry.h"
#include "session/client_state.h"
#include "ui/ui_batch.h"

namespace ilvo {

struct ZoneLabel {
    std::string text;
    std::uint32_t colour = 0;
    bool operator==(const ZoneLabel&) const = default;
};

ZoneLabel zone_label(const ClientState& state, float x, float z);

void draw_zone_label(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, const Vec3& camera,
                     float frame_width);

}  // namespace ilvo

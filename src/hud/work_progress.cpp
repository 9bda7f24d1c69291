/*
 * Draws the progress box for the current hand-work job near the bottom of the frame. The status is
 * taken from the client state, and the remaining time is extrapolated from when it arrived, so the
 * bar keeps moving between updates. The label adds the units left when there is more than one.
 */
#include "hud/work_progress.h"

#include <fmt/format.h>

#include <algorithm>

#include "ui/palette.h"

namespace ilvo {
namespace {

constexpr float TRACK_WIDTH = 520.0f;

}  // namespace

void draw_work_progress(UiBatch& batch, const GlyphAtlas& atlas, const ClientState& state, const HudFrame& frame) {
    // Guards against both a missing status and a recipe index beyond the local catalogue before
    // indexing it.
    if (!state.work_status || state.work_status->job.recipe >= state.recipes.recipes.size()) return;
    const CraftJobStatus& job = state.work_status->job;
    const RecipeDef& recipe = state.recipes.recipes[job.recipe];
    const double since = seconds_between(state.work_status->arrival, state.clock());
    // The status's remaining time is counted down by the seconds elapsed since it arrived,
    // stopping at 0.
    const float remaining = std::max(job.remaining - static_cast<float>(since), 0.0f);
    // With per_unit 4 and 1 second remaining, progress is 0.75; a zero per_unit shows a full bar.
    const float progress = job.per_unit > 0.0f ? 1.0f - remaining / job.per_unit : 1.0f;
    const std::string label =
        job.units_left > 1 ? fmt::format("{}  ·  faltam {}", recipe.name, job.units_left) : recipe.name;

    const float x = (frame.width - TRACK_WIDTH) / 2.0f;
    const float y = frame.height - 210.0f;
    // The box is the 520-wide track plus 12 on each side.
    push_rect(batch, atlas, x - 12.0f, y - 39.3f, 544.0f, 65.3f, COLOUR_PROMPT_BOX);
    const float w = measure_text(atlas, TEXT_NORMAL, label);
    push_text(batch, atlas, (frame.width - w) / 2.0f, y - 31.3f, TEXT_NORMAL, label, COLOUR_TEXT);
    push_rect(batch, atlas, x, y, TRACK_WIDTH, 14.0f, COLOUR_PROGRESS_TRACK);
    // The clamp keeps the fill inside the track when remaining exceeds per_unit.
    push_rect(batch, atlas, x, y, TRACK_WIDTH * std::clamp(progress, 0.0f, 1.0f), 14.0f, COLOUR_HAND_WORK_FILL);
}

}  // namespace ilvo

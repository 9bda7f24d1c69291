#pragma once
// The recent notices in a column at the top left, each shown for five
// seconds and fading out in its last one, coloured by their wording.

#include <deque>
#include <string_view>

#include "session/client_state.h"
#include "ui/ui_batch.h"

namespace ilvo {

constexpr double NOTICE_SECONDS = 5.0;

// Whether the text reads as a refusal or a failure: it begins with one of
// the openings of those texts or holds one of their tell-tale words.
bool classify_notice(std::string_view text);

// Oldest at the top; expired entries take no line. `now` is the session clock.
void draw_notices(UiBatch& batch, const GlyphAtlas& atlas, const std::deque<NoticeEntry>& notices, Duration now);

}  // namespace ilvo

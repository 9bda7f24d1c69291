#pragma once
// Ground items reach the clients near them through reliable messages: the
// tick's changes at once to every client that holds the item or stands
// within ITEM_INTEREST_RADIUS of it, and every ITEM_PASS_PERIOD ticks each
// client's set recomputed from the ground around it.

#include <cstdint>

#include "server/server.h"
#include "server/tick/tick.h"

namespace ilvo {

constexpr float ITEM_INTEREST_RADIUS = 120.0f;
constexpr std::uint32_t ITEM_PASS_PERIOD = 30;

// For every logged-in client with an occupied slot, in the order of
// `logged_in`.
void replicate_ground_items(Server& server, const Tick& tick);

}  // namespace ilvo

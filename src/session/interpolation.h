#pragma once
// Other players are drawn at a render time a little behind the server's
// clock, between the two snapshot samples around it. The delay adapts to how
// regularly snapshots arrive: the offset between the clocks follows the
// earliest-arriving snapshots, the jitter is how late the others come
// against it, and the delay aims at twice the jitter plus one and a half
// snapshot intervals.

#include <cstdint>
#include <span>

#include "protocol/entity_delta.h"
#include "session/client_state.h"

namespace ilvo {

constexpr double DELAY_MIN_SECONDS = 0.035;
constexpr double DELAY_MAX_SECONDS = 0.25;
// A render time this far (seconds) from its target jumps to it.
constexpr double RENDER_SNAP_SECONDS = 0.25;
// A remote player seen moving faster than this (m/s) is taken to have jumped.
constexpr float MAX_REMOTE_SPEED = 12.0f;

// For each accepted snapshot of server tick `tick`, before the reconciliation.
void update_interpolation_clock(ClientState& state, std::int32_t tick);

// A snapshot's changed slots, in message order: a present state adds a
// sample (creating the remote player), an absent one removes the player.
// The own slot is skipped once Welcome has named it.
void apply_entity_changes(ClientState& state, std::span<const EntityChange> changes, std::int32_t tick);

// Once per frame online, after the fixed steps and flush_network: fades the
// own correction, moves the render clock and samples every remote player.
void update_interpolation(ClientState& state, float dt);

}  // namespace ilvo

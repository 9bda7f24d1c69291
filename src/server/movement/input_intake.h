#pragma once
// Movement input as it arrives on channel 0. Every batch acknowledges the
// newest snapshot its client accepted and repeats the client's newest
// commands, so a lost batch costs nothing; only the commands not queued
// before join the slot's queue, which the movement step then empties at a
// bounded rate.

#include <cstddef>
#include <cstdint>

#include "net/connections.h"
#include "protocol/message.h"
#include "server/player_slot.h"

namespace ilvo {

// Commands a slot keeps waiting; a client that sends faster than it is moved
// loses its oldest beyond these.
constexpr std::size_t INPUT_QUEUE_LIMIT = 30;
// The acknowledgement of a client that has accepted no snapshot yet.
constexpr std::uint32_t NO_ACKED_TICK = 0xFFFFFFFF;

// Takes one batch of the slot's client: the acknowledgement when it is newer
// than the one held and not later than `tick_count` (ticks compare as
// unsigned 32-bit numbers), then the new commands, oldest first, at the back
// of the queue. A malformed batch changes nothing.
void take_input_batch(PlayerSlot& slot, Bytes message, std::uint32_t tick_count);

// Every batch the client sent since the last tick, in order of arrival.
void take_input_batches(ServerConnections& connections, ClientId client, PlayerSlot& slot, std::uint32_t tick_count);

}  // namespace ilvo

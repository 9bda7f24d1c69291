#pragma once
// The requests of logged-in players: each tagged channel-1 message reaches
// one world rule under the player's cooldowns; the sender gets its inventory
// and a notice back, and what the other players must see goes into the
// tick's changes. Two-player requests are only queued here.

#include <cstdint>

#include "net/connections.h"
#include "protocol/message.h"

namespace ilvo {

struct Server;
struct Tick;

// The feet of every occupied slot, bots included, for the building rule's
// check that nobody stands where a piece goes.
void gather_feet(Server& server, Tick& tick);

// One message of the player in `slot`. Nothing happens without an account or
// for an empty message; an unknown tag, a server tag or a login message is
// dropped without reply.
void dispatch_request(Server& server, Tick& tick, std::uint16_t slot, Bytes message);

// Every channel-1 message the client holds, in the order it hands them over.
void take_requests(Server& server, Tick& tick, ClientId client, std::uint16_t slot);

}  // namespace ilvo

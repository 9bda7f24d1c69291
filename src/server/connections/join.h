#pragma once
// Accepting a verified login: the account (found again, or created for a
// new name), a player slot, a plot, the spawn on it, the stored inventory
// and skills with the offline-training award, and the join messages to the
// joiner and to everybody else.

#include <cstdint>
#include <optional>
#include <string>

#include "db/accounts.h"
#include "net/net_settings.h"
#include "server/connections/join_sequence.h"

namespace ilvo {

struct Server;
struct Tick;

// A login whose key has been proven for the name.
struct VerifiedLogin {
    std::string name;  // as the client sent it
    PublicKey public_key{};
};

// Puts the connected client into the lowest empty slot with its account and
// returns the slot; the client is logged in from then on. The account is
// read again here, so a name taken or logged in since the challenge is
// refused like at the request. When the login cannot be accepted the
// client's pending entry says when it goes (with a refusal, or at once
// without one) and nothing is returned.
std::optional<std::uint16_t> accept_login(Server& server, Tick& tick, ClientId client, const VerifiedLogin& login);

}  // namespace ilvo

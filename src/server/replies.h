#pragma once
// What the server sends one player on channel 1. Only a slot held by a
// connected human has a client to send to; for any other slot these do
// nothing.

#include <string_view>

#include "protocol/message.h"

namespace ilvo {

struct Server;
struct PlayerSlot;

void send_to_player(Server& server, const PlayerSlot& slot, const Message& message);
void send_notice(Server& server, const PlayerSlot& slot, std::string_view text);
// The slot's inventory, then the notice.
void send_inventory_and_notice(Server& server, const PlayerSlot& slot, std::string_view text);

}  // namespace ilvo

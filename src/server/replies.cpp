/*
 * Wraps the connection's reliable send for one player slot and skips any occupant that is not
 * human. The notice and inventory helpers all go through send_to_player, so they skip the same
 * slots.
 */
#include "server/replies.h"

#include "protocol/server_messages.h"
#include "server/server.h"

namespace ilvo {

void send_to_player(Server& server, const PlayerSlot& slot, const Message& message) {
    if (slot.occupant.kind != OccupantKind::human) return;
    server.connections->send(slot.occupant.client, NetChannel::Reliable, message);
}

void send_notice(Server& server, const PlayerSlot& slot, std::string_view text) {
    send_to_player(server, slot, encode_notice(text));
}

void send_inventory_and_notice(Server& server, const PlayerSlot& slot, std::string_view text) {
    send_to_player(server, slot, encode_inventory(slot.inventory));
    send_notice(server, slot, text);
}

}  // namespace ilvo

#pragma once
// Everything the player asks of the server apart from movement: one tagged
// message each on the reliable channel. The senders check nothing, wait for
// no answer and retry nothing; the answer comes back as ordinary server
// messages. A channel that runs out of room ends the connection, which shows
// as a disconnect reason.

#include <cstdint>
#include <optional>

#include "construction/placement.h"
#include "protocol/client_messages.h"
#include "protocol/fields.h"
#include "session/client_state.h"
#include "skills/skill_set.h"

namespace ilvo {

// Any request record of protocol/client_messages.h; TeleportHome and
// AcceptLesson, which carry nothing, go out through this directly.
template <class Request>
void send_request(ClientState& state, const Request& request) {
    state.connection->send(NetChannel::Reliable, encode_tagged(request));
}

void send_interact(ClientState& state, InteractTarget target, std::uint32_t id);
void send_drop_stack(ClientState& state, std::uint8_t slot);
void send_place_piece(ClientState& state, const BuildRequest& piece);
void send_dismantle_piece(ClientState& state, std::uint32_t piece_id);
void send_repair_piece(ClientState& state, std::uint32_t piece_id);
void send_open_container(ClientState& state, std::uint32_t piece_id);
void send_move_stack(ClientState& state, std::uint32_t piece_id, ContainerArea from, std::uint8_t slot);
// Quantity 0 stops the work in progress.
void send_work(ClientState& state, std::uint16_t recipe, std::uint16_t quantity);
// None switches offline training off.
void send_train_skill(ClientState& state, std::optional<SkillId> skill);
void send_offer_lesson(ClientState& state, std::uint16_t pupil_slot);
void send_toggle_permission(ClientState& state, std::uint16_t guest_slot);
// Closes the kiln view at once, before the server answers.
void send_close_container(ClientState& state);

}  // namespace ilvo

/*
 * Wraps each request's arguments into its protocol record and hands it to send_request, which
 * encodes it with its tag and queues it on the reliable channel. The arguments pass through
 * unchanged. send_close_container is the only sender that also changes local state.
 */
#include "session/requests.h"

namespace ilvo {

void send_interact(ClientState& state, InteractTarget target, std::uint32_t id) {
    send_request(state, Interact{target, id});
}

void send_drop_stack(ClientState& state, std::uint8_t slot) { send_request(state, DropItem{slot}); }

void send_place_piece(ClientState& state, const BuildRequest& piece) { send_request(state, PlacePiece{piece}); }

void send_dismantle_piece(ClientState& state, std::uint32_t piece_id) { send_request(state, DismantlePiece{piece_id}); }

void send_repair_piece(ClientState& state, std::uint32_t piece_id) { send_request(state, RepairPiece{piece_id}); }

void send_open_container(ClientState& state, std::uint32_t piece_id) { send_request(state, OpenContainer{piece_id}); }

void send_move_stack(ClientState& state, std::uint32_t piece_id, ContainerArea from, std::uint8_t slot) {
    send_request(state, ContainerTransfer{piece_id, from, slot});
}

void send_work(ClientState& state, std::uint16_t recipe, std::uint16_t quantity) {
    send_request(state, CraftRequest{recipe, quantity});
}

void send_train_skill(ClientState& state, std::optional<SkillId> skill) {
    send_request(state, SetOfflineTraining{skill});
}

void send_offer_lesson(ClientState& state, std::uint16_t pupil_slot) { send_request(state, OfferLesson{pupil_slot}); }

void send_toggle_permission(ClientState& state, std::uint16_t guest_slot) {
    send_request(state, TogglePermission{guest_slot});
}

void send_close_container(ClientState& state) {
    // The local view is dropped before the message is queued, so the player sees it closed
    // whatever the server answers and however late.
    state.machine_view.reset();
    send_request(state, CloseContainer{});
}

}  // namespace ilvo

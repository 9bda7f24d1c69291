/*
 * Turns one channel-1 message into a ClientRequest by its first byte. The tag decides how a short
 * payload is treated: required answers InvalidRequest, optional_reply drops it, and defaulted
 * fills in default fields. Tags with no fields return their record without reading on. Login tags
 * and unknown bytes are ignored.
 */
#include "protocol/client_messages.h"

#include "protocol/fields.h"

namespace ilvo {
namespace {

// A request whose short form is answered with REQUEST_INVALID.
template <class Request>
ClientRequest required(Bytes message) {
    if (std::optional<Request> request = decode_tagged<Request>(message)) return *request;
    return InvalidRequest{Request::TAG};
}

// A request whose short form is dropped without reply.
template <class Request>
ClientRequest optional_reply(Bytes message) {
    if (std::optional<Request> request = decode_tagged<Request>(message)) return *request;
    return IgnoredMessage{};
}

// A request whose missing fields take their defaults.
template <class Request>
Request defaulted(Bytes message) {
    // E.g. an OpenContainer holding only its tag reads as piece id 0.
    return decode_tagged<Request>(message).value_or(Request{});
}

ClientRequest decode_interact(Bytes message) {
    const std::optional<Interact> request = decode_tagged<Interact>(message);
    if (!request) return InvalidRequest{ClientMsg::Interact};
    // Only the two known targets pass. Any other target byte falls out of the switch into
    // InvalidRequest.
    switch (request->target) {
        case InteractTarget::resource_node:
        case InteractTarget::ground_item: return *request;
    }
    return InvalidRequest{ClientMsg::Interact};
}

}  // namespace

ClientRequest decode_client_request(Bytes message) {
    // An empty message has no tag to dispatch on.
    if (message.empty()) return IgnoredMessage{};
    switch (static_cast<ClientMsg>(message[0])) {
        case ClientMsg::Interact: return decode_interact(message);
        case ClientMsg::DropItem: return required<DropItem>(message);
        // These records have no fields, so bytes after the tag are never read.
        case ClientMsg::TeleportHome: return TeleportHome{};
        case ClientMsg::PlacePiece: return required<PlacePiece>(message);
        case ClientMsg::DismantlePiece: return required<DismantlePiece>(message);
        case ClientMsg::RepairPiece: return required<RepairPiece>(message);
        case ClientMsg::OpenContainer: return defaulted<OpenContainer>(message);
        case ClientMsg::ContainerTransfer: return required<ContainerTransfer>(message);
        case ClientMsg::CraftRequest: return required<CraftRequest>(message);
        case ClientMsg::SetOfflineTraining: return defaulted<SetOfflineTraining>(message);
        case ClientMsg::OfferLesson: return optional_reply<OfferLesson>(message);
        case ClientMsg::AcceptLesson: return AcceptLesson{};
        case ClientMsg::TogglePermission: return optional_reply<TogglePermission>(message);
        case ClientMsg::CloseContainer: return CloseContainer{};
        case ClientMsg::LoginRequest:
        case ClientMsg::LoginProof: break;
    }
    return IgnoredMessage{};
}

}  // namespace ilvo

#pragma once
// The requests a logged-in client sends on channel 1, and the server's reading
// of them. Each record lists its fields once; the client encodes a record with
// encode_tagged (protocol/fields.h) and the server reads it back here. Values
// are not range-checked: an unknown id or a slot beyond the inventory reaches
// the world rule, which refuses it with its own text.

#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <variant>

#include "construction/placement.h"
#include "protocol/groups.h"
#include "protocol/message.h"
#include "protocol/tags.h"

namespace ilvo {

// The answer to a request whose required fields are missing.
inline constexpr std::string_view REQUEST_INVALID = "Pedido inválido";

enum class InteractTarget : std::uint8_t { resource_node = 0, ground_item = 1 };

struct Interact {
    static constexpr ClientMsg TAG = ClientMsg::Interact;
    InteractTarget target = InteractTarget::resource_node;
    std::uint32_t id = 0;
    static auto fields(auto& self) { return std::tie(self.target, self.id); }
    bool operator==(const Interact&) const = default;
};

struct DropItem {
    static constexpr ClientMsg TAG = ClientMsg::DropItem;
    std::uint8_t slot = 0;
    static auto fields(auto& self) { return std::tie(self.slot); }
    bool operator==(const DropItem&) const = default;
};

struct TeleportHome {
    static constexpr ClientMsg TAG = ClientMsg::TeleportHome;
    static auto fields(auto&) { return std::tie(); }
    bool operator==(const TeleportHome&) const = default;
};

// The build request as the building rule takes it: piece type, cell,
// storey, quarter turns.
struct PlacePiece {
    static constexpr ClientMsg TAG = ClientMsg::PlacePiece;
    BuildRequest piece;
    static auto fields(auto& self) {
        return std::tie(self.piece.type, self.piece.ax, self.piece.az, self.piece.level, self.piece.rot);
    }
    bool operator==(const PlacePiece&) const = default;
};

struct DismantlePiece {
    static constexpr ClientMsg TAG = ClientMsg::DismantlePiece;
    std::uint32_t piece_id = 0;
    static auto fields(auto& self) { return std::tie(self.piece_id); }
    bool operator==(const DismantlePiece&) const = default;
};

struct RepairPiece {
    static constexpr ClientMsg TAG = ClientMsg::RepairPiece;
    std::uint32_t piece_id = 0;
    static auto fields(auto& self) { return std::tie(self.piece_id); }
    bool operator==(const RepairPiece&) const = default;
};

// A chest or a kiln. A short message reads as piece id 0, which no piece has.
struct OpenContainer {
    static constexpr ClientMsg TAG = ClientMsg::OpenContainer;
    std::uint32_t piece_id = 0;
    static auto fields(auto& self) { return std::tie(self.piece_id); }
    bool operator==(const OpenContainer&) const = default;
};

// Where a container transfer takes its stack from: an inventory slot into
// the container, a chest or kiln-input slot into the inventory, or a
// kiln-output slot into the inventory. Another byte reaches the rules as it
// came: a chest reads it as a move into the chest, a kiln refuses it.
enum class ContainerArea : std::uint8_t { inventory = 0, store = 1, output = 2 };

// The request the chest and kiln transfer rules take.
struct ContainerTransfer {
    static constexpr ClientMsg TAG = ClientMsg::ContainerTransfer;
    std::uint32_t piece_id = 0;
    ContainerArea area = ContainerArea::inventory;
    std::uint8_t slot = 0;
    static auto fields(auto& self) { return std::tie(self.piece_id, self.area, self.slot); }
    bool operator==(const ContainerTransfer&) const = default;
};

// Quantity 0 stops the job in progress.
struct CraftRequest {
    static constexpr ClientMsg TAG = ClientMsg::CraftRequest;
    std::uint16_t recipe = 0;
    std::uint16_t quantity = 0;
    static auto fields(auto& self) { return std::tie(self.recipe, self.quantity); }
    bool operator==(const CraftRequest&) const = default;
};

// The skill to train while offline, or none to switch training off (255 on
// the wire). The server reads the tag alone, and any byte of 4 or more, as none.
struct SetOfflineTraining {
    static constexpr ClientMsg TAG = ClientMsg::SetOfflineTraining;
    std::optional<SkillId> skill;
    static auto fields(auto& self) { return std::tie(self.skill); }
    bool operator==(const SetOfflineTraining&) const = default;
};

struct OfferLesson {
    static constexpr ClientMsg TAG = ClientMsg::OfferLesson;
    std::uint16_t pupil_slot = 0;
    static auto fields(auto& self) { return std::tie(self.pupil_slot); }
    bool operator==(const OfferLesson&) const = default;
};

struct AcceptLesson {
    static constexpr ClientMsg TAG = ClientMsg::AcceptLesson;
    static auto fields(auto&) { return std::tie(); }
    bool operator==(const AcceptLesson&) const = default;
};

struct TogglePermission {
    static constexpr ClientMsg TAG = ClientMsg::TogglePermission;
    std::uint16_t guest_slot = 0;
    static auto fields(auto& self) { return std::tie(self.guest_slot); }
    bool operator==(const TogglePermission&) const = default;
};

struct CloseContainer {
    static constexpr ClientMsg TAG = ClientMsg::CloseContainer;
    static auto fields(auto&) { return std::tie(); }
    bool operator==(const CloseContainer&) const = default;
};

// A request whose required fields are missing (or an Interact of an unknown
// kind): the server answers REQUEST_INVALID. The tag lets the server start a
// cooldown that applies whatever the payload holds.
struct InvalidRequest {
    ClientMsg tag;
    bool operator==(const InvalidRequest&) const = default;
};

// A message the server drops without reply: an unknown or server tag, a login
// message after login, a short OfferLesson or TogglePermission.
struct IgnoredMessage {
    bool operator==(const IgnoredMessage&) const = default;
};

using ClientRequest = std::variant<IgnoredMessage, InvalidRequest, Interact, DropItem, TeleportHome, PlacePiece,
                                   DismantlePiece, RepairPiece, OpenContainer, ContainerTransfer, CraftRequest,
                                   SetOfflineTraining, OfferLesson, AcceptLesson, TogglePermission, CloseContainer>;

// The server's reading of one channel-1 message of a logged-in player. Bytes
// after the last field are ignored.
ClientRequest decode_client_request(Bytes message);

}  // namespace ilvo

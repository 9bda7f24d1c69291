/*
 * Turns one received server message into the matching record of the ServerMessage variant, or into
 * IgnoredMessage. The first byte picks a decoder. Most records use the generic decode_tagged, and
 * some add checks after it: finite coordinates, a snapshot rate of at least 1, or a lenient
 * appearance. dropped_unless folds the failure of these optional-returning decoders into
 * IgnoredMessage, so the caller sees one variant and never an error.
 */
#include "protocol/server_reader.h"

#include <algorithm>
#include <cmath>

#include "protocol/fields.h"
#include "protocol/groups.h"

namespace ilvo {
namespace {

template <class Record>
ServerMessage dropped_unless(std::optional<Record> record) {
    // A decoder's none becomes IgnoredMessage, so a PlayerLeft that is cut short is dropped and
    // does not remove slot 0.
    if (!record) return IgnoredMessage{};
    return std::move(*record);
}

// A position that is not a number is no place in the world: the message
// is dropped whole, as a short one is.
std::optional<Welcome> decode_welcome(Bytes message) {
    std::optional<Welcome> welcome = decode_tagged<Welcome>(message);
    // The pose is checked after a full decode, so a short message and a non-finite pose both give
    // none.
    if (!welcome || !is_finite(welcome->pose)) return std::nullopt;
    // The client never keeps a rate of 0.
    welcome->snapshot_rate = std::max<std::uint8_t>(welcome->snapshot_rate, 1);
    return welcome;
}

std::optional<WorldItemAdded> decode_world_item_added(Bytes message) {
    std::optional<WorldItemAdded> added = decode_tagged<WorldItemAdded>(message);
    // std::isfinite rejects both NaN and the infinities.
    if (!added || !std::isfinite(added->x) || !std::isfinite(added->y) || !std::isfinite(added->z)) {
        return std::nullopt;
    }
    return added;
}

std::optional<Skills> decode_skills(Bytes message) {
    if (message.empty()) return std::nullopt;
    // Position 1 skips the tag, and the overload that takes a cursor reads the body.
    MessageCursor cursor(message, 1);
    return decode_skills(cursor);
}

}  // namespace

std::optional<PlayerInfo> decode_player_info(Bytes message) {
    if (message.empty()) return std::nullopt;
    MessageCursor cursor(message, 1);
    PlayerInfo info;
    // The slot, name and bot flag are read as one list, so if any of them is missing the message
    // gives none.
    if (!read_field_list(cursor, std::tie(info.slot, info.name, info.bot))) return std::nullopt;
    info.appearance = read_appearance(cursor).value_or(Appearance{});
    return info;
}

ServerMessage decode_server_message(Bytes message, const PieceTable& pieces) {
    // is_server_tag runs before the cast, so the switch sees only tags the client accepts from the
    // server.
    if (message.empty() || !is_server_tag(message[0])) return IgnoredMessage{};
    switch (static_cast<ServerMsg>(message[0])) {
        case ServerMsg::Welcome: return dropped_unless(decode_welcome(message));
        case ServerMsg::PlayerInfo: return dropped_unless(decode_player_info(message));
        case ServerMsg::PlayerLeft: return dropped_unless(decode_tagged<PlayerLeft>(message));
        case ServerMsg::LoginChallenge: return dropped_unless(decode_tagged<LoginChallenge>(message));
        // LoginRefused is never dropped, because decode_login_refused returns the text directly.
        case ServerMsg::LoginRefused: return LoginRefused{decode_login_refused(message)};
        case ServerMsg::ItemNames: return dropped_unless(decode_item_names(message));
        case ServerMsg::Inventory: return dropped_unless(decode_tagged<Inventory>(message));
        case ServerMsg::WorldItemAdded: return dropped_unless(decode_world_item_added(message));
        case ServerMsg::WorldItemRemoved: return dropped_unless(decode_tagged<WorldItemRemoved>(message));
        case ServerMsg::Notice: return dropped_unless(decode_tagged<Notice>(message));
        case ServerMsg::PlotOwner: return dropped_unless(decode_tagged<PlotOwner>(message));
        case ServerMsg::PieceCatalog: return dropped_unless(decode_piece_catalog(message));
        case ServerMsg::PlotPieces: return dropped_unless(decode_plot_pieces(message, pieces));
        case ServerMsg::PieceRemoved: return dropped_unless(decode_tagged<PieceRemoved>(message));
        case ServerMsg::PlotUnloaded: return dropped_unless(decode_tagged<PlotUnloaded>(message));
        case ServerMsg::ChestContents: return dropped_unless(decode_tagged<ChestContents>(message));
        case ServerMsg::RecipeCatalog: return dropped_unless(decode_recipe_catalog(message));
        case ServerMsg::Skills: return dropped_unless(decode_skills(message));
        case ServerMsg::CraftStatus: return dropped_unless(decode_tagged<CraftStatus>(message));
        case ServerMsg::MachineStatus: return dropped_unless(decode_tagged<MachineStatus>(message));
    }
    // This is reached by a tag that passes is_server_tag but has no case above.
    return IgnoredMessage{};
}

}  // namespace ilvo

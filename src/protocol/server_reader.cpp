#include "protocol/server_reader.h"

#include <algorithm>

#include "protocol/fields.h"
#include "protocol/groups.h"

namespace ilvo {
namespace {

template <class Record>
ServerMessage dropped_unless(std::optional<Record> record) {
    if (!record) return IgnoredMessage{};
    return std::move(*record);
}

std::optional<Welcome> read_welcome(Bytes message) {
    std::optional<Welcome> welcome = read_tagged<Welcome>(message);
    if (welcome) welcome->snapshot_rate = std::max<std::uint8_t>(welcome->snapshot_rate, 1);
    return welcome;
}

std::optional<Skills> read_skills(Bytes message) {
    if (message.empty()) return std::nullopt;
    MessageCursor cursor(message, 1);
    return decode_skills(cursor);
}

std::optional<LoginChallenge> read_challenge(Bytes message) {
    const std::optional<LoginChallengeBytes> challenge = read_login_challenge(message);
    if (!challenge) return std::nullopt;
    return LoginChallenge{*challenge};
}

}  // namespace

std::optional<PlayerInfo> read_player_info(Bytes message) {
    if (message.empty()) return std::nullopt;
    MessageCursor cursor(message, 1);
    PlayerInfo info;
    if (!read_field_list(cursor, std::tie(info.slot, info.name, info.bot))) return std::nullopt;
    info.appearance = read_appearance(cursor).value_or(Appearance{});
    return info;
}

ServerMessage read_server_message(Bytes message, const PieceTable& pieces) {
    if (message.empty() || !is_server_tag(message[0])) return IgnoredMessage{};
    switch (static_cast<ServerMsg>(message[0])) {
        case ServerMsg::Welcome: return dropped_unless(read_welcome(message));
        case ServerMsg::PlayerInfo: return dropped_unless(read_player_info(message));
        case ServerMsg::PlayerLeft: return dropped_unless(read_tagged<PlayerLeft>(message));
        case ServerMsg::LoginChallenge: return dropped_unless(read_challenge(message));
        case ServerMsg::LoginRefused: return LoginRefused{read_login_refused(message)};
        case ServerMsg::ItemNames: return dropped_unless(read_item_names(message));
        case ServerMsg::Inventory: return dropped_unless(read_tagged<Inventory>(message));
        case ServerMsg::WorldItemAdded: return dropped_unless(read_tagged<WorldItemAdded>(message));
        case ServerMsg::WorldItemRemoved: return dropped_unless(read_tagged<WorldItemRemoved>(message));
        case ServerMsg::Notice: return dropped_unless(read_tagged<Notice>(message));
        case ServerMsg::PlotOwner: return dropped_unless(read_tagged<PlotOwner>(message));
        case ServerMsg::PieceCatalog: return dropped_unless(read_piece_catalog(message));
        case ServerMsg::PlotPieces: return dropped_unless(read_plot_pieces(message, pieces));
        case ServerMsg::PieceRemoved: return dropped_unless(read_tagged<PieceRemoved>(message));
        case ServerMsg::PlotUnloaded: return dropped_unless(read_tagged<PlotUnloaded>(message));
        case ServerMsg::ChestContents: return dropped_unless(read_tagged<ChestContents>(message));
        case ServerMsg::RecipeCatalog: return dropped_unless(read_recipe_catalog(message));
        case ServerMsg::Skills: return dropped_unless(read_skills(message));
        case ServerMsg::CraftStatus: return dropped_unless(read_tagged<CraftStatus>(message));
        case ServerMsg::MachineStatus: return dropped_unless(read_tagged<MachineStatus>(message));
    }
    return IgnoredMessage{};
}

}  // namespace ilvo

#pragma once
// The client's reading of one channel-1 message from the server: which record
// it is and what of it the client may apply. A message that fails its length
// checks is dropped whole, except PlayerInfo (a short appearance reads as all
// zeros), PlotPieces (applied up to its first short record), ItemNames (the
// names that could be read) and LoginRefused (a missing text reads as empty).
// Bytes after the last field are ignored.

#include <variant>

#include "construction/piece_catalog.h"
#include "protocol/catalog_messages.h"
#include "protocol/client_messages.h"
#include "protocol/login.h"
#include "protocol/message.h"
#include "protocol/plot_pieces.h"
#include "protocol/server_messages.h"

namespace ilvo {

using ServerMessage =
    std::variant<IgnoredMessage, Welcome, PlayerInfo, PlayerLeft, LoginChallenge, LoginRefused, ItemNames, Inventory,
                 WorldItemAdded, WorldItemRemoved, Notice, PlotOwner, PieceCatalog, PlotPieces, PieceRemoved,
                 PlotUnloaded, ChestContents, RecipeCatalog, Skills, CraftStatus, MachineStatus>;

// `pieces` is the client's piece catalogue, which PlotPieces needs to skip
// unknown types and restore hit points. An empty message, a tag outside 1 to
// 36 or a client tag gives IgnoredMessage. Welcome reads a snapshot rate of
// 0 as 1. A Welcome pose or a WorldItemAdded position with a coordinate that
// is NaN or infinite drops the message.
ServerMessage decode_server_message(Bytes message, const PieceTable& pieces);

// The slot, name and bot flag must be complete; a missing or short appearance
// reads as all zeros.
std::optional<PlayerInfo> decode_player_info(Bytes message);

}  // namespace ilvo

#pragma once
// The tag byte that opens every message on channel 1. Channel 0 payloads
// (input batches, snapshots) carry no tag.

#include <cstdint>

namespace ilvo {

enum class ClientMsg : std::uint8_t {
    LoginRequest = 4,
    LoginProof = 6,
    Interact = 13,
    DropItem = 14,
    TeleportHome = 15,
    PlacePiece = 17,
    DismantlePiece = 18,
    RepairPiece = 19,
    OpenContainer = 20,
    ContainerTransfer = 21,
    CraftRequest = 27,
    SetOfflineTraining = 28,
    OfferLesson = 29,
    AcceptLesson = 30,
    TogglePermission = 31,
    CloseContainer = 32,
};

enum class ServerMsg : std::uint8_t {
    Welcome = 1,
    PlayerInfo = 2,
    PlayerLeft = 3,
    LoginChallenge = 5,
    LoginRefused = 7,
    ItemNames = 8,
    Inventory = 9,
    WorldItemAdded = 10,
    WorldItemRemoved = 11,
    Notice = 12,
    PlotOwner = 16,
    PieceCatalog = 22,
    PlotPieces = 23,
    PieceRemoved = 24,
    PlotUnloaded = 25,
    ChestContents = 26,
    RecipeCatalog = 33,
    Skills = 34,
    CraftStatus = 35,
    MachineStatus = 36,
};

constexpr bool is_client_tag(std::uint8_t tag) {
    return tag == 4 || tag == 6 || (tag >= 13 && tag <= 15) || (tag >= 17 && tag <= 21) || (tag >= 27 && tag <= 32);
}

// What the client handles: 1 to 36 without the client's own tags.
constexpr bool is_server_tag(std::uint8_t tag) { return tag >= 1 && tag <= 36 && !is_client_tag(tag); }

constexpr std::uint8_t tag_byte(ClientMsg tag) { return static_cast<std::uint8_t>(tag); }
constexpr std::uint8_t tag_byte(ServerMsg tag) { return static_cast<std::uint8_t>(tag); }

}  // namespace ilvo

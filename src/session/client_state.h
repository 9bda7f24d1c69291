#pragma once
// The client's network session: the connection to the server, the client's
// side of the login, every piece of the world the server replicates to it,
// and the bookkeeping of prediction, interpolation and statistics. One per
// online client, owned by the frame loop and touched only on the main thread.
//
// Each frame the loop calls, in this order: update_network
// (session/message_handling.h), the key actions with the request senders
// (session/requests.h), predict_local_player once per fixed step and
// flush_network (session/prediction.h), update_interpolation
// (session/interpolation.h); network_stats and disconnect_reason_text
// (session/net_stats.h) whenever it shows them.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "construction/piece_catalog.h"
#include "construction/placed_piece.h"
#include "crafting/recipe_catalog.h"
#include "items/item_stack.h"
#include "net/connections.h"
#include "protocol/appearance.h"
#include "protocol/ed25519.h"
#include "protocol/server_messages.h"
#include "protocol/snapshot.h"
#include "scene/geometry.h"
#include "scene/zone.h"
#include "session/input_history.h"
#include "session/remote_player.h"
#include "session/session_clock.h"
#include "sim/movement.h"

namespace ilvo {

// Until Welcome names the server's rate.
constexpr std::uint32_t DEFAULT_SNAPSHOT_RATE = 30;
// A server Notice leaves at most this many on the list.
constexpr std::size_t MAX_NOTICES = 6;
// Before the first snapshot.
constexpr double INITIAL_INTERPOLATION_DELAY = 0.1;

enum class SessionPhase : std::uint8_t {
    Connecting,  // until the connection is up and the login request goes out
    LoggingIn,   // login request sent
    InGame,      // Welcome received
    Refused,     // LoginRefused received; final, the text is in ClientState::refusal
};

struct GroundItem {
    std::int32_t qty = 0;
    std::uint16_t item = 0;
    std::uint8_t quality = 0;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool operator==(const GroundItem&) const = default;
};

struct ChestView {
    std::uint32_t piece_id = 0;
    ItemSlots contents;
    bool operator==(const ChestView&) const = default;
};

struct MachineView {
    std::uint32_t piece_id = 0;
    ItemSlots input;
    ItemSlots output;
    std::string status;
    Duration arrival{};
    std::optional<MachineJobStatus> job;
    bool operator==(const MachineView&) const = default;
};

// The hand-crafting job as the last CraftStatus gave it; the progress is
// animated from its arrival.
struct WorkStatus {
    Duration arrival{};
    CraftJobStatus job;
    bool operator==(const WorkStatus&) const = default;
};

struct NoticeEntry {
    std::string text;
    Duration arrival{};
    bool operator==(const NoticeEntry&) const = default;
};

struct PlayerInfoEntry {
    std::string name;
    Appearance appearance;
    bool operator==(const PlayerInfoEntry&) const = default;
};

// The own player's prediction (session/prediction.h).
struct OwnPlayer {
    std::optional<std::uint16_t> slot;  // from Welcome
    std::uint32_t snapshot_rate = DEFAULT_SNAPSHOT_RATE;
    bool pose_valid = false;  // set by Welcome; nothing is predicted before
    MoveState current;
    MoveState previous;          // before the last step; the camera blends the two
    std::uint32_t sequence = 0;  // of the newest predicted command; the first is 1
    InputHistory history;
    std::vector<InputCommand> unsent;  // newest first, at most INPUT_BATCH_SENT_COMMANDS
    Vec3 correction;                   // added to the drawn position, fading out
    std::uint64_t mispredictions = 0;
};

// Where the server's clock stands against the local one, and how far behind
// it remote players are drawn (session/interpolation.h). Seconds.
struct InterpolationClock {
    bool initialised = false;
    double offset = 0.0;  // server clock minus local clock
    double jitter = 0.0;
    double delay = INITIAL_INTERPOLATION_DELAY;
    bool render_valid = false;
    double render_time = 0.0;  // on the server clock
};

// Accepted snapshots counted over windows of at least a second (session/net_stats.h).
struct SnapshotWindow {
    std::uint32_t received = 0;
    Duration start{};
    double per_second = 0.0;
};

using PlotPieceMap = std::map<std::uint32_t, PlacedPiece>;  // by piece id

struct ClientState {
    // A session over an open connection; the phase is Connecting.
    ClientState(std::unique_ptr<ClientConnection> connection, std::string name, const SigningKey& key,
                SessionClock clock);

    // Connection.
    std::unique_ptr<ClientConnection> connection;
    SessionClock clock;
    Duration start{};  // the local clock counts from here
    bool login_sent = false;
    SessionPhase phase = SessionPhase::Connecting;
    std::string refusal;  // the server's text once the phase is Refused

    // Identity.
    std::string name;
    SigningKey key;

    OwnPlayer own;

    // Catalogues and own data.
    std::vector<std::string> item_names;  // by item index
    ItemSlots inventory;
    std::vector<SkillRow> skills;
    std::optional<SkillId> training;
    PieceTable pieces;
    RecipeTable recipes;

    std::deque<NoticeEntry> notices;  // oldest first

    // Open views.
    std::optional<ChestView> chest_view;
    std::optional<MachineView> machine_view;
    std::optional<WorkStatus> work_status;

    // World copies.
    std::map<std::uint32_t, GroundItem> ground_items;
    std::map<std::uint16_t, std::uint16_t> plot_owners;  // plot -> owner slot
    std::map<std::uint16_t, PlotPieceMap> plot_pieces;   // loaded plots only
    std::map<std::uint16_t, RemotePlayer> remote_players;
    std::map<std::uint16_t, PlayerInfoEntry> player_infos;
    PlotCorners plot_origins;

    SnapshotRing snapshots;
    SnapshotWindow snapshot_window;
    InterpolationClock interpolation;
};

// Connects from 0.0.0.0:0 to the server with a random client id; the
// connection's hello carries the first 24 bytes of the name. The login runs
// in update_network once the server accepts the connection.
Result<ClientState> connect_client(const NetAddress& server, std::string_view name, const SigningKey& key);

// Tells the server the client leaves; what was sent before still arrives.
void disconnect_client(ClientState& state);

// Seconds since the session started.
double local_seconds(const ClientState& state);

// The name the server gave the slot, or none.
std::optional<std::string> player_name(const ClientState& state, std::uint16_t slot);

// The plot the own slot holds; none until Welcome names the slot.
std::optional<std::uint16_t> own_plot_slot(const ClientState& state);

}  // namespace ilvo

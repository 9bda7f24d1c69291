#pragma once
// Everything the server knows about one player, human or bot, in one of
// MAX_PLAYER_SLOTS slots. The slot index is the player's identity on the
// wire; the display names sit beside the slots, in `Players::names`.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "db/accounts.h"
#include "items/item_catalog.h"
#include "items/item_stack.h"
#include "net/net_settings.h"
#include "policy/input_acceptance.h"
#include "protocol/appearance.h"
#include "server/connections/logins.h"
#include "server/movement/wander.h"
#include "server/replication/known_items.h"
#include "server/replication/known_plots.h"
#include "server/requests/cooldowns.h"
#include "server/requests/hand_work.h"
#include "server/requests/social_actions.h"
#include "server/snapshots/snapshot_history.h"
#include "sim/movement.h"
#include "skills/skill_set.h"

namespace ilvo {

enum class OccupantKind : std::uint8_t { bot = 0, human = 1, empty = 2 };

struct Occupant {
    OccupantKind kind = OccupantKind::empty;
    ClientId client = 0;  // the connection of a human

    static Occupant bot() { return Occupant{OccupantKind::bot, 0}; }
    static Occupant human(ClientId client) { return Occupant{OccupantKind::human, client}; }
    bool operator==(const Occupant&) const = default;
};

struct PlayerSlot {
    Occupant occupant;
    // The account of a logged-in human; requests are handled only with one.
    std::optional<std::int64_t> account;
    SkillSet skills;
    MoveState pose;             // y is the eye height
    InputCommand last_command;  // the movement command last applied
    ItemSlots inventory;
    std::optional<WanderState> wander;  // a bot's walk; its presence marks a bot
    Appearance appearance;
    std::uint16_t index = 0;
    // What the client has been sent: ground items not since removed, and the
    // plots whose pieces it holds. `plot_refresh` asks for the plot pass at
    // the next tick whatever its phase.
    KnownItems known_items;
    KnownPlots known_plots;
    bool plot_refresh = false;
    RequestCooldowns cooldowns;
    Instant lesson_rest{};  // no lesson taken before it
    std::optional<LessonOffer> lesson_offer;
    HandWorkJob hand_work;
    std::optional<std::uint32_t> open_machine;  // the kiln whose panel the client shows
    bool skills_changed = false;                // a Skills message is due

    // Movement input as it arrives (server/movement/input_intake.h) and is applied
    // (server/movement/move_bodies.h).
    std::deque<InputQueueEntry> input_queue;  // oldest first
    std::uint32_t last_queued_seq = 0;
    std::uint32_t last_applied_seq = 0;
    float movement_credit = 2.0f;  // commands the next movement step may apply
    // The newest snapshot tick the client reported.
    std::optional<std::uint32_t> last_acked_tick;

    // What the client was sent (server/snapshots/snapshot_build.h): its baselines, and
    // per other slot the priority it has been waiting with.
    SparseSnapshotHistory snapshot_history;
    std::array<float, MAX_PLAYER_SLOTS> snapshot_priorities{};

    bool occupied() const { return occupant.kind != OccupantKind::empty; }
};

// The player slots with what sits beside them. Only slots below max_clients
// are ever occupied.
struct Players {
    std::vector<PlayerSlot> slots;
    // A display name per slot: a bot's from its spawn, a human's from its
    // account. It stays after its player leaves until the slot is used again.
    std::vector<std::string> names;
    // Every logged-in client's connection and slot.
    std::unordered_map<ClientId, std::uint16_t> logged_in;
    // Every connected client that has not logged in yet.
    PendingLogins pending_logins;
};

// MAX_PLAYER_SLOTS empty slots with empty names; nobody logged in.
Players empty_players();

// A slot as it starts: at `spawn`, empty inventory, skills at zero, no
// account yet. `appearance` is drawn by the caller from 16 random bytes.
PlayerSlot new_player_slot(std::uint16_t index, Occupant occupant, const MoveState& spawn,
                           const Appearance& appearance);

// The lowest empty slot below `limit`.
std::optional<std::uint16_t> lowest_empty_slot(const Players& players, std::size_t limit);

// What a save writes back into the account of a slot that has one; none for
// bots and empty slots. The feet height is stored, and the yaw in radians.
std::optional<AccountSaveRow> account_save_row(const PlayerSlot& slot, const ItemTable& items);

// The rows of every slot with an account, in slot order.
std::vector<AccountSaveRow> collect_account_rows(const Players& players, const ItemTable& items);

}  // namespace ilvo

#pragma once
// Who goes into a receiver's snapshot, and in which order. A player enters
// the receiver's view within the interest radius R and leaves it only beyond
// R + INTEREST_REMOVE_MARGIN. Each candidate's priority grows with nearness,
// with being in front of the receiver and, accumulated from snapshot to
// snapshot until it is sent, with waiting; a newcomer counts four times, and
// departures far more than any ordinary candidate.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "protocol/entity_state.h"
#include "scene/geometry.h"
#include "server/player_slot.h"
#include "server/snapshots/player_grid.h"
#include "server/snapshots/snapshot_history.h"

namespace ilvo {

constexpr float INTEREST_REMOVE_MARGIN = 15.0f;
// A known player beyond the removal distance, and a known slot now empty.
constexpr float PRIORITY_OUT_OF_VIEW = 100000.0f;
constexpr float PRIORITY_LEFT = 1000000.0f;
constexpr float NEWCOMER_FACTOR = 4.0f;

// Every slot on a snapshot tick, built once for all receivers: the states as
// snapshots carry them, the unquantised positions (x, eye height, z) for
// distances, and the occupied slots by where they stand.
struct CurrentTable {
    EntityStates states{};  // absent for an empty slot
    std::array<Vec3, MAX_PLAYER_SLOTS> positions{};
    PlayerGrid grid;
    std::vector<std::uint16_t> occupied;  // in slot order; kept for its allocation
};

void build_current_table(const Players& players, CurrentTable& table);

// Where a receiver looks: the sine and cosine of the yaw of its last
// applied command, taken once per snapshot.
struct Facing {
    float sin = 0.0f;
    float cos = 1.0f;
};
Facing facing_of(std::uint16_t yaw);

// The receiver as the candidates are weighed against it.
struct Receiver {
    std::uint16_t slot = 0;
    Vec3 position;  // x, eye height, z
    Facing facing;
};

struct SnapshotCandidate {
    float priority = 0.0f;  // accumulated
    std::uint16_t slot = 0;
    // A known player beyond the removal distance: it leaves the receiver's
    // view although its slot is still occupied.
    bool out_of_view = false;
    bool operator==(const SnapshotCandidate&) const = default;
};

// This snapshot's share of a player at `offset` from the receiver, d away:
// w / (d / 12 + 1), w being 3 at the receiver's own place and otherwise 1 to
// 3 as the player stands more in front of it. The height counts in d only.
float view_priority(const Vec3& offset, float d, const Facing& facing);

// The candidates of one receiver, each slot's accumulator raised by its share
// of this snapshot, sorted by priority. `known` lists the slots of the
// baseline in slot order, and `baseline` holds their states (every other
// slot absent).
void select_candidates(const CurrentTable& current, const Receiver& receiver, std::span<const HeldState> known,
                       const EntityStates& baseline, float interest_radius,
                       std::array<float, MAX_PLAYER_SLOTS>& accumulators, std::vector<SnapshotCandidate>& candidates);

// A stable sort by descending priority in IEEE-754 total order: candidates
// given in ascending slot order keep it among equal priorities.
void sort_by_priority(std::span<SnapshotCandidate> candidates);

}  // namespace ilvo

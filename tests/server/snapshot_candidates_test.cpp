/*
 * Tests for choosing and ordering the players a receiver's snapshot should carry. The first tests
 * check the pieces one by one: quantising slots into a current table, view priority from distance
 * and facing, the interest radius with its removal margin, departures, newcomers and priorities
 * that add up over calls. The sort_by_priority tests compare the result with std::stable_sort
 * under a descending total order. A literal scan of every slot, plain_candidates, restates the
 * selection rules, and on random crowds select_candidates must match it exactly, accumulators
 * included. The helpers build a CurrentTable, a baseline and fresh accumulators for each call.
 */
#include "server/snapshots/snapshot_candidates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "snapshot_fixture.h"

namespace ilvo {
namespace {

using test::place;

// Default interest radius for select; the hysteresis cases place players at R, R + 0.5, R + 10 and
// R + 16 to probe both edges.
constexpr float R = 160.0f;
// Slots of the receiver and of the one other player that most cases use.
constexpr std::uint16_t RECEIVER = 10;
constexpr std::uint16_t OTHER = 20;

// Quarter turns of the 16-bit yaw; yaw 0 looks along -Z, a quarter turn along +X.
constexpr std::uint16_t FACING_MINUS_Z = 0;
constexpr std::uint16_t FACING_PLUS_X = 16384;

// Heap-allocates a table and fills it from every slot through build_current_table; the caller owns
// it.
std::unique_ptr<CurrentTable> table_of(const Players& players) {
    auto table = std::make_unique<CurrentTable>();
    build_current_table(players, *table);
    return table;
}

// Takes the same inputs plain_candidates reads, the pose as a Vec3 and the yaw of the last command
// as a Facing, so the two paths see one receiver.
Receiver receiver_of(const PlayerSlot& slot) {
    return Receiver{slot.index, Vec3{slot.pose.x, slot.pose.y, slot.pose.z}, facing_of(slot.last_command.yaw)};
}

// The accumulators start at zero, so after a single call each priority equals that call's share.
struct Selection {
    std::vector<SnapshotCandidate> candidates;
    std::array<float, MAX_PLAYER_SLOTS> accumulators{};
};

// The candidates of the receiver in RECEIVER against a baseline of `known`.
Selection select(const Players& players, const std::vector<HeldState>& known, float radius = R) {
    // The baseline and `known` come from the same held states, so select_candidates gets two
    // consistent views of what the receiver holds; slots not listed keep a default EntityState,
    // which reads as absent.
    const std::unique_ptr<CurrentTable> current = table_of(players);
    auto baseline = std::make_unique<EntityStates>();
    for (const HeldState& held : known) (*baseline)[held.slot] = held.state;
    Selection selection;
    select_candidates(*current, receiver_of(players.slots[RECEIVER]), known, *baseline, radius, selection.accumulators,
                      selection.candidates);
    return selection;
}

// The held state equals the slot's current quantised state, so the slot counts as unmoved until a
// case edits it.
HeldState known_as_now(const Players& players, std::uint16_t index) {
    return HeldState{index, table_of(players)->states[index]};
}

// Worked numbers for slot 3: x 10 m is 400 steps of 2.5 cm, plus an offset of 32800, which gives
// 33200; z -20 m gives 32800 - 800 = 32000; eye 1.7 m is 68 steps plus 800, which gives 868. A
// pitch of -1000 is about -3.9 in 1/256 units and is expected as -3.
TEST(CurrentTable, QuantisesEveryOccupiedSlotFromItsPoseAndLastCommand) {
    Players players = empty_players();
    PlayerSlot& walker = place(players, 3, 10.0f, -20.0f, 40000);
    walker.last_command.pitch = -1000;
    place(players, 4, -900.0f, 900.0f, 0, 0, 1700.0f);
    const std::unique_ptr<CurrentTable> table = table_of(players);
    struct Case {
        const char* what;
        std::uint16_t slot;
        EntityState state;
    };
    // Slot 4 clamps at both ends: x -900 m falls below step 0, while z 900 m and eye 1700 m go
    // past 65535.
    const Case cases[] = {
        {"x, eye height and z in 2.5 cm steps; yaw and pitch byte of the last command", 3,
         EntityState{1, 33200, 868, 32000, 40000, -3}},
        {"beyond the range: clamped", 4, EntityState{1, 0, 65535, 65535, 0, 0}},
        {"an empty slot is absent", 6, EntityState{}},
    };
    for (const Case& c : cases) EXPECT_EQ(table->states[c.slot], c.state) << c.what;
    // Positions keep the unquantised eye position, with y holding the eye height.
    EXPECT_EQ(table->positions[3], (Vec3{10.0f, 1.7f, -20.0f}));
}

TEST(ViewPriority, GrowsWithNearnessAndBeingInFront) {
    struct Case {
        const char* what;
        Vec3 offset;
        std::uint16_t yaw;
        float priority;
    };
    // The expected values follow weight / (d / 12 + 1). The weight runs from 1 beside or behind up
    // to 3 straight ahead, so 12 m ahead gives 3 / 2 = 1.5. In the height case the facing share is
    // 12/13 because the offset is divided by the full 13 m distance.
    const Case cases[] = {
        {"12 m straight ahead: weight 3, halved by the distance", {0.0f, 0.0f, -12.0f}, FACING_MINUS_Z, 1.5f},
        {"12 m behind: weight 1", {0.0f, 0.0f, 12.0f}, FACING_MINUS_Z, 0.5f},
        {"24 m abeam: weight 1, a third", {24.0f, 0.0f, 0.0f}, FACING_MINUS_Z, 1.0f / 3.0f},
        {"24 m ahead when facing +X", {24.0f, 0.0f, 0.0f}, FACING_PLUS_X, 1.0f},
        {"at the receiver's own place: weight 3", {0.0f, 0.0f, 0.0f}, FACING_MINUS_Z, 3.0f},
        {"within a millimetre: weight 3, no division by zero",
         {0.0005f, 0.0f, 0.0005f},
         FACING_MINUS_Z,
         3.0f / (std::sqrt(0.0005f * 0.0005f * 2.0f) / 12.0f + 1.0f)},
        {"the height counts in the distance only",
         {0.0f, 5.0f, -12.0f},
         FACING_MINUS_Z,
         (1.0f + 2.0f * (12.0f / 13.0f)) / (13.0f / 12.0f + 1.0f)},
    };
    for (const Case& c : cases) {
        // The distance includes height and is handed to view_priority, which does not compute it
        // itself.
        const float d = std::sqrt(c.offset.x * c.offset.x + c.offset.y * c.offset.y + c.offset.z * c.offset.z);
        const float priority = view_priority(c.offset, d, facing_of(c.yaw));
        EXPECT_NEAR(priority, c.priority, 1e-6f) << c.what;
        // A zero-length offset must not turn into NaN through a division by the distance.
        EXPECT_FALSE(std::isnan(priority)) << c.what;
    }
}

// Newcomers are taken only within R and get four times their share. Known players stay until R +
// 15 m and then get PRIORITY_OUT_OF_VIEW with out_of_view set. A known player whose state is
// unchanged within that range yields nothing.
TEST(SelectCandidates, InterestRadiusWithHysteresis) {
    struct Case {
        const char* what;
        float distance;  // along -Z, straight ahead of the receiver
        bool known;
        bool moved_since;  // the baseline holds an older state
        std::optional<SnapshotCandidate> candidate;
    };
    // Priority of a player straight ahead at distance d; for d = 100, 3 / (100 / 12 + 1) is about
    // 0.321, so a newcomer there scores about 1.29.
    const auto ahead = [](float d) { return 3.0f / (d / 12.0f + 1.0f); };
    const Case cases[] = {
        {"a newcomer within R: four times its share", 100.0f, false, false,
         SnapshotCandidate{4.0f * ahead(100.0f), OTHER, false}},
        {"a newcomer at exactly R is taken", R, false, false, SnapshotCandidate{4.0f * ahead(R), OTHER, false}},
        {"a newcomer just beyond R is not", R + 0.5f, false, false, std::nullopt},
        {"a known player at R + 10 that moved stays, with its ordinary share", R + 10.0f, true, true,
         SnapshotCandidate{ahead(R + 10.0f), OTHER, false}},
        {"a known player at R + 10 that did not move costs nothing", R + 10.0f, true, false, std::nullopt},
        {"a known player at R + 16 leaves the view", R + 16.0f, true, false,
         SnapshotCandidate{PRIORITY_OUT_OF_VIEW, OTHER, true}},
        {"a known idle player nearby is not re-sent", 5.0f, true, false, std::nullopt},
        {"a known player nearby that moved is re-sent", 5.0f, true, true, SnapshotCandidate{ahead(5.0f), OTHER, false}},
    };
    for (const Case& c : cases) {
        Players players = empty_players();
        // With the default yaw the receiver faces -Z, so OTHER at z = 50 - distance stands
        // straight ahead.
        place(players, RECEIVER, 100.0f, 50.0f);
        place(players, OTHER, 100.0f, 50.0f - c.distance);
        std::vector<HeldState> known;
        if (c.known) {
            HeldState held = known_as_now(players, OTHER);
            // Moving x by three steps (7.5 cm) makes the held state differ from now, which counts
            // as moved.
            if (c.moved_since) held.state.x += 3;
            known.push_back(held);
        }
        const Selection selection = select(players, known);
        const std::vector<SnapshotCandidate> expected =
            c.candidate ? std::vector<SnapshotCandidate>{*c.candidate} : std::vector<SnapshotCandidate>{};
        ASSERT_EQ(selection.candidates.size(), expected.size()) << c.what;
        if (expected.empty()) continue;
        EXPECT_EQ(selection.candidates[0].slot, expected[0].slot) << c.what;
        EXPECT_EQ(selection.candidates[0].out_of_view, expected[0].out_of_view) << c.what;
        EXPECT_NEAR(selection.candidates[0].priority, expected[0].priority, 1e-6f) << c.what;
        // The accumulator started at zero, so it must equal the reported priority exactly.
        EXPECT_EQ(selection.accumulators[OTHER], selection.candidates[0].priority) << c.what;
    }
}

// The slot is empty in players, so only the held state marks it as known; an empty known slot
// yields PRIORITY_LEFT.
TEST(SelectCandidates, AKnownSlotNowEmptyHasLeft) {
    Players players = empty_players();
    place(players, RECEIVER, 0.0f, 0.0f);
    const HeldState gone{OTHER, EntityState{1, 100, 100, 100, 0, 0}};
    const Selection selection = select(players, {gone});
    EXPECT_EQ(selection.candidates, (std::vector<SnapshotCandidate>{{PRIORITY_LEFT, OTHER, false}}));
}

// Newcomers are looked for unless every other occupied slot is known and
// still there.
TEST(SelectCandidates, ANewcomerIsFoundWhateverElseTheReceiverKnows) {
    constexpr std::uint16_t NEWCOMER = 30;
    constexpr std::uint16_t GONE = 40;
    struct Case {
        const char* what;
        bool newcomer_known;
        bool knows_one_gone;  // a slot it held is empty now
        bool newcomer_is_candidate;
    };
    // In the second case `known` has two entries for two other occupied slots, yet the newcomer
    // must still be found, so counting known slots alone cannot settle whether to look.
    const Case cases[] = {
        {"one other unknown", false, false, true},
        {"as many slots known as there are others, one of them gone", false, true, true},
        {"every other known", true, false, false},
    };
    for (const Case& c : cases) {
        Players players = empty_players();
        place(players, RECEIVER, 0.0f, 0.0f);
        place(players, OTHER, 0.0f, -10.0f);
        place(players, NEWCOMER, 0.0f, -20.0f);
        std::vector<HeldState> known{known_as_now(players, OTHER)};
        if (c.newcomer_known) known.push_back(known_as_now(players, NEWCOMER));
        if (c.knows_one_gone) known.push_back(HeldState{GONE, EntityState{1, 100, 100, 100, 0, 0}});
        const Selection selection = select(players, known);
        const bool found = std::any_of(selection.candidates.begin(), selection.candidates.end(),
                                       [](const SnapshotCandidate& candidate) { return candidate.slot == NEWCOMER; });
        EXPECT_EQ(found, c.newcomer_is_candidate) << c.what;
    }
}

TEST(SelectCandidates, PrioritiesAccumulateWhileTheyWait) {
    Players players = empty_players();
    place(players, RECEIVER, 0.0f, 0.0f);
    place(players, OTHER, 0.0f, -12.0f);
    const std::unique_ptr<CurrentTable> current = table_of(players);
    const auto baseline = std::make_unique<EntityStates>();
    std::array<float, MAX_PLAYER_SLOTS> accumulators{};
    std::vector<SnapshotCandidate> candidates;
    for (const float expected : {6.0f, 12.0f, 18.0f}) {
        // The same vector is passed each time and ends with one entry, so each call replaces the
        // list rather than appending to it.
        select_candidates(*current, receiver_of(players.slots[RECEIVER]), {}, *baseline, R, accumulators, candidates);
        ASSERT_EQ(candidates.size(), 1u);
        EXPECT_EQ(candidates[0].priority, expected);
    }
    // The receiver itself is never a candidate.
    EXPECT_EQ(accumulators[RECEIVER], 0.0f);
}

// The order is descending priority under a total order, with ties left in input order. The removal
// priorities rank above any ordinary share; plain_candidates uses 1000000 for a departure and
// 100000 for out of view.
TEST(SortByPriority, HighestFirstAndEqualPrioritiesInTheOrderTheyCame) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<SnapshotCandidate> given;
        std::vector<std::uint16_t> order;
    };
    const Case cases[] = {
        {"descending priority", {{1.0f, 4}, {3.0f, 2}, {2.0f, 9}}, {2, 9, 4}},
        {"ties keep ascending slot order", {{2.0f, 3}, {2.0f, 5}, {5.0f, 7}, {2.0f, 9}}, {7, 3, 5, 9}},
        {"a removal before any ordinary share",
         {{11.9f, 1}, {PRIORITY_OUT_OF_VIEW, 8}, {PRIORITY_LEFT, 30}},
         {30, 8, 1}},
        {"total order: +0 above -0, NaN above infinity", {{-0.0f, 1}, {0.0f, 2}, {inf, 3}, {nan, 4}}, {4, 3, 2, 1}},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<SnapshotCandidate> candidates = c.given;
        sort_by_priority(candidates);
        std::vector<std::uint16_t> order;
        for (const SnapshotCandidate& candidate : candidates) order.push_back(candidate.slot);
        EXPECT_EQ(order, c.order) << c.what;
    }
}

// Sizes run 0 to 29 one by one, then 30, 67, 104 and so on up to 289, so both small and large
// inputs are compared with std::stable_sort.
TEST(SortByPriority, SortsAsTheGeneralStableSortAtEverySize) {
    std::mt19937 random(3);
    // Few distinct priorities, so that ties are common; some beyond ordinary numbers.
    const float priorities[] = {0.25f,
                                1.5f,
                                1.5000001f,
                                12.0f,
                                -0.0f,
                                0.0f,
                                PRIORITY_OUT_OF_VIEW,
                                std::numeric_limits<float>::infinity(),
                                std::numeric_limits<float>::quiet_NaN()};
    for (std::size_t size = 0; size <= 300; size += size < 30 ? 1 : 37) {
        std::vector<SnapshotCandidate> candidates;
        for (std::size_t i = 0; i < size; ++i) {
            // One priority in four comes from a spread of k / 7 for k in 0..999; the rest come
            // from the short table, so ties are frequent.
            const float priority = random() % 4 == 0 ? static_cast<float>(random() % 1000) / 7.0f
                                                     : priorities[random() % std::size(priorities)];
            candidates.push_back(
                SnapshotCandidate{priority, static_cast<std::uint16_t>(random() % 512), random() % 3 == 0});
        }
        std::vector<SnapshotCandidate> expected = candidates;
        std::stable_sort(expected.begin(), expected.end(), [](const SnapshotCandidate& a, const SnapshotCandidate& b) {
            return std::strong_order(a.priority, b.priority) > 0;
        });
        sort_by_priority(candidates);
        ASSERT_EQ(candidates.size(), expected.size());
        for (std::size_t i = 0; i < size; ++i) {
            EXPECT_EQ(candidates[i].slot, expected[i].slot) << "size " << size << ", place " << i;
            // The sorted candidates are the given ones to the bit.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(candidates[i].priority),
                      std::bit_cast<std::uint32_t>(expected[i].priority))
                << "size " << size << ", place " << i;
            EXPECT_EQ(candidates[i].out_of_view, expected[i].out_of_view) << "size " << size << ", place " << i;
        }
    }
}

// Priorities that differ only in their lower bits, as a crowd's shares do,
// are sorted over those bits alone, in fewer or narrower digits.
TEST(SortByPriority, ClosePrioritiesSortAsTheGeneralStableSort) {
    // All priorities here are positive numbers without NaN, so the reference sort can use a plain
    // greater-than.
    struct Case {
        const char* what;
        float lowest;
        float highest;
        float outlier;  // one candidate far above the rest, or 0
    };
    const Case cases[] = {
        {"a few ulps apart", 1.0f, 1.0000005f, 0.0f},
        {"within one per cent", 2.0f, 2.02f, 0.0f},
        {"a crowd's shares", 0.1f, 6.0f, 0.0f},
        {"a crowd's shares and one departure", 0.1f, 6.0f, PRIORITY_LEFT},
        {"across the ordinary and removal priorities", 0.01f, PRIORITY_OUT_OF_VIEW, 0.0f},
    };
    std::mt19937 random(41);
    for (const Case& c : cases) {
        for (const std::size_t size : {21u, 22u, 64u, 215u, 511u}) {
            std::uniform_real_distribution<float> share(c.lowest, c.highest);
            std::vector<SnapshotCandidate> candidates;
            for (std::size_t i = 0; i < size; ++i) {
                // Ties among neighbours now and then.
                const float priority = i > 0 && random() % 5 == 0 ? candidates.back().priority : share(random);
                candidates.push_back(SnapshotCandidate{priority, static_cast<std::uint16_t>(i), random() % 3 == 0});
            }
            // A single outlier widens the spread of values far beyond the rest of the crowd.
            if (c.outlier != 0.0f) candidates[random() % size].priority = c.outlier;
            std::vector<SnapshotCandidate> expected = candidates;
            std::stable_sort(expected.begin(), expected.end(),
                             [](const SnapshotCandidate& a, const SnapshotCandidate& b) { return a.priority > b.priority; });
            sort_by_priority(candidates);
            // The whole candidates are compared, so slot order and out_of_view must match as well.
            EXPECT_EQ(candidates, expected) << c.what << ", " << size << " candidates";
        }
    }
}

// The rules read literally: every slot below the used range against the
// receiver, then a stable sort of the candidates in ascending slot order.
void plain_candidates(const Players& players, const PlayerSlot& receiver, const EntityStates& baseline, float radius,
                      std::array<float, MAX_PLAYER_SLOTS>& accumulators, std::vector<SnapshotCandidate>& candidates) {
    candidates.clear();
    // n ends one past the highest slot that is occupied or held in the baseline; no slot beyond it
    // can yield a share. The slots are scanned in index order, so the last occupied one sets n.
    std::size_t n = 0;
    for (const PlayerSlot& slot : players.slots) {
        if (slot.occupied()) n = slot.index + 1u;
    }
    for (std::size_t i = 0; i < MAX_PLAYER_SLOTS; ++i) {
        if (baseline[i].is_present()) n = std::max(n, i + 1);
    }
    const Vec3 at{receiver.pose.x, receiver.pose.y, receiver.pose.z};
    const Facing facing = facing_of(receiver.last_command.yaw);
    for (std::size_t i = 0; i < n; ++i) {
        if (i == receiver.index) continue;
        const PlayerSlot& other = players.slots[i];
        const bool known = baseline[i].is_present();
        std::optional<float> share;
        bool out_of_view = false;
        if (other.occupied()) {
            const Vec3 offset = Vec3{other.pose.x, other.pose.y, other.pose.z} - at;
            const float d = std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z);
            const EntityState now = quantise_entity(other.pose.x, other.pose.y, other.pose.z, other.last_command.yaw,
                                                    other.last_command.pitch);
            // A distance of exactly radius is still inside, since only a greater distance is
            // skipped.
            if (!known && d > radius) continue;
            // Beyond the 15 m margin a known player is removed even when its state is unchanged.
            if (known && d > radius + 15.0f) {
                share = 100000.0f;
                out_of_view = true;
            } else if (known && now == baseline[i]) {
                continue;
            } else {
                share = view_priority(offset, d, facing) * (known ? 1.0f : 4.0f);
            }
        } else if (known) {
            share = 1000000.0f;
        }
        if (!share) continue;
        // The candidate carries the accumulated total, not the share; slots without a share leave
        // their accumulator untouched.
        accumulators[i] += *share;
        candidates.push_back(SnapshotCandidate{accumulators[i], static_cast<std::uint16_t>(i), out_of_view});
    }
    // Candidates were pushed in ascending slot order, so the stable sort leaves ties in slot
    // order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const SnapshotCandidate& a, const SnapshotCandidate& b) {
        return std::strong_order(a.priority, b.priority) > 0;
    });
}

// Each of 300 rounds builds a random crowd, baseline and set of accumulators, then requires
// select_candidates and the literal scan to agree exactly.
TEST(SelectCandidates, TheGridFindsWhatAScanOfEverySlotFinds) {
    std::mt19937 random(19);
    const auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
    for (int round = 0; round < 300; ++round) {
        Players players = empty_players();
        // Crowds and stragglers, some past the edge of the quantised range,
        // some standing exactly on one another.
        const float spread = round % 3 == 0 ? 900.0f : round % 3 == 1 ? 200.0f : 20.0f;
        const Vec3 centre{uniform(-700.0f, 700.0f), 0.0f, uniform(-700.0f, 700.0f)};
        const int count = 1 + static_cast<int>(random() % 300);
        for (int k = 0; k < count; ++k) {
            const auto index = static_cast<std::uint16_t>(random() % MAX_PLAYER_SLOTS);
            // A twin copies the previous slot's pose and yaw, giving equal distances and equal
            // states.
            if (k % 7 == 3 && index > 0 && players.slots[index - 1].occupied()) {
                const PlayerSlot& twin = players.slots[index - 1];
                place(players, index, twin.pose.x, twin.pose.z, twin.last_command.yaw);
                continue;
            }
            place(players, index, centre.x + uniform(-spread, spread), centre.z + uniform(-spread, spread),
                  static_cast<std::uint16_t>(random()), 0, uniform(0.0f, 30.0f));
        }
        const auto receiver_index = static_cast<std::uint16_t>(random() % MAX_PLAYER_SLOTS);
        // The receiver is placed last and may take over a slot the crowd already used.
        place(players, receiver_index, centre.x + uniform(-spread, spread), centre.z + uniform(-spread, spread),
              static_cast<std::uint16_t>(random()));
        const float radius = round % 5 == 0 ? 1000.0f : R;

        // A baseline of some slots, as they are now or as they were, and
        // some now empty.
        const std::unique_ptr<CurrentTable> current = table_of(players);
        auto baseline = std::make_unique<EntityStates>();
        std::vector<HeldState> known;
        for (std::uint16_t i = 0; i < MAX_PLAYER_SLOTS; ++i) {
            // About a third of the other slots become known. Empty ones get a fixed present state,
            // so they count as departed, and half of the known ones get z + 7, so they count as
            // moved.
            if (i == receiver_index || random() % 3 != 0) continue;
            EntityState state = current->states[i].is_present() ? current->states[i] : EntityState{1, 5, 5, 5, 0, 0};
            if (random() % 2 == 0) state.z += 7;
            (*baseline)[i] = state;
            known.push_back(HeldState{i, state});
        }

        std::array<float, MAX_PLAYER_SLOTS> fast_accumulators{};
        // A quarter of the accumulators start above zero, so both paths must add shares to
        // existing totals in the same way.
        for (float& a : fast_accumulators) a = random() % 4 == 0 ? uniform(0.0f, 20.0f) : 0.0f;
        std::array<float, MAX_PLAYER_SLOTS> plain_accumulators = fast_accumulators;
        std::vector<SnapshotCandidate> fast;
        std::vector<SnapshotCandidate> plain;
        select_candidates(*current, receiver_of(players.slots[receiver_index]), known, *baseline, radius,
                          fast_accumulators, fast);
        plain_candidates(players, players.slots[receiver_index], *baseline, radius, plain_accumulators, plain);
        // Float priorities are compared exactly, so both paths must compute each share
        // identically.
        ASSERT_EQ(fast, plain) << "round " << round;
        ASSERT_EQ(fast_accumulators, plain_accumulators) << "round " << round;
    }
}

}  // namespace
}  // namespace ilvo

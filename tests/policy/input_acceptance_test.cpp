/*
 * Checks accept_new_inputs, which treats position p of a batch as sequence newest minus p. It
 * returns, oldest first, the entries between positions lo and hi that are newer than last_applied,
 * not above upper and not zero. The second test feeds each result back as last_applied, as a
 * caller applying batches in turn would.
 */
#include "policy/input_acceptance.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace ilvo {
namespace {

// Commands told apart by their yaw; position 0 is the newest.
std::vector<InputCommand> batch(std::uint32_t count) {
    std::vector<InputCommand> commands;
    for (std::uint32_t j = 0; j < count; ++j) {
        // The first field repeats every 32 commands, but the other two differ for each j.
        commands.push_back(InputCommand{static_cast<std::uint8_t>(j % 32), static_cast<std::uint16_t>(1000 + j),
                                        static_cast<std::int16_t>(-static_cast<int>(j))});
    }
    return commands;
}

struct Accepted {
    std::uint32_t sequence;
    std::uint32_t position;  // where the command stood in the batch
};

TEST(AcceptNewInputs, Table) {
    struct Case {
        const char* name;
        std::uint32_t newest;
        std::uint32_t count;
        std::uint32_t lo, hi;
        std::uint32_t last_applied;
        std::uint32_t upper;
        std::vector<Accepted> expected;
    };
    // In the gap row, newest 12 with 8 commands gives sequences 12 down to 5, all above 3, so 5 to
    // 12 are taken although 4 never arrived. In the last row, positions 0 to 2 are sequences
    // 0xFFFFFFFF down to 0xFFFFFFFD, and only the two above last_applied are taken.
    const Case cases[] = {
        {"oldest first, above the last applied", 8, 4, 0, 4, 5, 8, {{6, 2}, {7, 1}, {8, 0}}},
        {"the same batch again after it was applied", 8, 4, 0, 4, 8, 8, {}},
        {"a batch older than the last applied", 4, 4, 0, 4, 8, 4, {}},
        {"a gap after a loss is skipped over",
         12,
         8,
         0,
         8,
         3,
         12,
         {{5, 7}, {6, 6}, {7, 5}, {8, 4}, {9, 3}, {10, 2}, {11, 1}, {12, 0}}},
        {"positions past the newest wrap and are rejected", 2, 5, 0, 5, 0, 2, {{1, 1}, {2, 0}}},
        {"sequence 0 is never applied", 2, 3, 0, 3, 0, 2, {{1, 1}, {2, 0}}},
        {"an empty batch", 9, 0, 0, 0, 0, 9, {}},
        {"the upper bound cuts the newest", 8, 4, 0, 4, 0, 6, {{5, 3}, {6, 2}}},
        {"only the range is looked at", 8, 8, 2, 5, 0, 8, {{4, 4}, {5, 3}, {6, 2}}},
        {"an inverted range", 8, 8, 5, 2, 0, 8, {}},
        {"a range past the batch stops at its end", 8, 3, 0, 1000, 0, 8, {{6, 2}, {7, 1}, {8, 0}}},
        {"the newest at the top of the range",
         0xFFFFFFFFu,
         3,
         0,
         3,
         0xFFFFFFFDu,
         0xFFFFFFFFu,
         {{0xFFFFFFFEu, 1}, {0xFFFFFFFFu, 0}}},
    };
    for (const Case& c : cases) {
        const std::vector<InputCommand> commands = batch(c.count);
        std::vector<InputQueueEntry> expected;
        // Each expected entry holds the command at the row's position, so a wrong mapping from
        // position to sequence shows as a wrong command.
        for (const Accepted& a : c.expected) expected.push_back({a.sequence, commands[a.position]});
        EXPECT_EQ(accept_new_inputs(c.newest, commands, c.lo, c.hi, c.last_applied, c.upper), expected) << c.name;
    }
}

TEST(AcceptNewInputs, ApplyingBatchesInTurnTakesEachSequenceOnce) {
    // Batches of the newest 4 commands, one arriving twice and one lost.
    std::uint32_t last_applied = 0;
    std::vector<std::uint32_t> applied;
    // Batch 3 gives 1 to 3, since its fourth position would be 0. Then 4 gives 4, the repeated 4
    // gives nothing, 7 gives 5 to 7, the older 6 gives nothing, and 8 gives 8.
    for (const std::uint32_t newest : {3u, 4u, 4u, 7u, 6u, 8u}) {
        const std::vector<InputCommand> commands = batch(4);
        for (const InputQueueEntry& entry : accept_new_inputs(newest, commands, 0, 4, last_applied, newest)) {
            applied.push_back(entry.sequence);
            // Updating after each entry relies on the oldest-first order, so the next batch starts
            // above the newest sequence taken.
            last_applied = entry.sequence;
        }
    }
    EXPECT_EQ(applied, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

}  // namespace
}  // namespace ilvo

// Snapshot coding with 216 players in view, the server's share of the wire
// work per receiver and snapshot tick.

#include <benchmark/benchmark.h>

#include "protocol/input_batch.h"
#include "protocol/snapshot.h"

namespace ilvo {
namespace {

constexpr std::uint16_t PLAYERS_IN_VIEW = 216;
const MoveState POSE{10.0f, 1.7f, -20.0f, 0.0f};

EntityStates players_in_view() {
    EntityStates states{};
    for (std::uint16_t slot = 0; slot < PLAYERS_IN_VIEW; ++slot) {
        states[slot] =
            quantise_entity(static_cast<float>(slot) * 1.5f - 160.0f, 1.7f, static_cast<float>(slot % 17) * 9.0f,
                            static_cast<std::uint16_t>(slot * 300), static_cast<std::int16_t>(slot * 50));
    }
    return states;
}

// Every player moved a little and turned since the acknowledged snapshot.
void BM_SnapshotEncodeMovingAgainstBaseline(benchmark::State& state) {
    const EntityStates baseline = players_in_view();
    EntityStates current = baseline;
    for (EntityState& entity : current) {
        if (!entity.is_present()) continue;
        entity.x = static_cast<std::uint16_t>(entity.x + 12);
        entity.yaw = static_cast<std::uint16_t>(entity.yaw + 40);
    }
    SnapshotHistory acknowledged;
    acknowledged.push(1, baseline);
    SnapshotHistory sent;
    std::int32_t tick = 2;
    std::size_t bytes = 0;
    for (auto _ : state) {
        SnapshotBuilder builder(acknowledged, 1, tick++, 7, POSE);
        for (std::uint16_t slot = 0; slot < PLAYERS_IN_VIEW; ++slot) {
            if (!builder.add(slot, current[slot])) break;
        }
        const Message message = builder.finish(sent);
        bytes += message.size();
        benchmark::DoNotOptimize(message.data());
    }
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SnapshotEncodeMovingAgainstBaseline);

// A receiver that has acknowledged nothing: every player is new and the byte
// budget cuts the list.
void BM_SnapshotEncodeAllNew(benchmark::State& state) {
    const EntityStates current = players_in_view();
    SnapshotHistory history;
    std::int32_t tick = 1;
    for (auto _ : state) {
        SnapshotBuilder builder(history, std::nullopt, tick++, 7, POSE);
        for (std::uint16_t slot = 0; slot < PLAYERS_IN_VIEW; ++slot) {
            if (!builder.add(slot, current[slot])) break;
        }
        const Message message = builder.finish(history);
        benchmark::DoNotOptimize(message.data());
    }
}
BENCHMARK(BM_SnapshotEncodeAllNew);

// The client's side of the same: a full snapshot without baseline.
void BM_SnapshotDecode(benchmark::State& state) {
    const EntityStates current = players_in_view();
    SnapshotHistory history;
    SnapshotBuilder builder(history, std::nullopt, 1, 7, POSE);
    for (std::uint16_t slot = 0; slot < PLAYERS_IN_VIEW; ++slot) {
        if (!builder.add(slot, current[slot])) break;
    }
    Message message = builder.finish(history);
    SnapshotRing ring;
    std::int32_t tick = 1;
    for (auto _ : state) {
        // A newer tick each time, or the ring would drop it as a repeat.
        for (std::size_t i = 0; i < 4; ++i)
            message[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(tick) >> (8 * i));
        ++tick;
        const std::optional<DecodedSnapshot> decoded = decode_snapshot(ring, message);
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(BM_SnapshotDecode);

void BM_InputBatchDecode(benchmark::State& state) {
    const std::vector<InputCommand> commands(INPUT_BATCH_SENT_COMMANDS, InputCommand{1, 2, 3});
    const Message message = encode_client_input(100, 1000, commands);
    for (auto _ : state) {
        const std::optional<InputBatch> batch = decode_client_input(message);
        benchmark::DoNotOptimize(batch);
    }
}
BENCHMARK(BM_InputBatchDecode);

}  // namespace
}  // namespace ilvo

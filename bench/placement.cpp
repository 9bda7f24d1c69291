// The placement rule on a full plot of 1500 pieces: the client's per-frame
// check of one candidate, and the rest check before a piece is dismantled,
// through the index by slot and, for comparison, as one support scan of the
// list per piece.

#include "construction/placement.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace ilvo;

constexpr std::size_t FULL_PLOT = 1500;

PieceTable one_type_per_kind() {
    PieceTable table;
    for (int kind = 0; kind <= static_cast<int>(PieceKind::kiln); ++kind) {
        table.pieces.push_back(PieceDef{"p", "P", static_cast<PieceKind>(kind), PieceMaterial::stone, 100.0f, 0, {}});
    }
    return table;
}

PlacedPiece piece(std::uint32_t id, PieceKind kind, int ax, int az, int level, int rot) {
    return PlacedPiece{id,
                       100.0f,
                       static_cast<std::uint16_t>(kind),
                       static_cast<std::uint8_t>(ax),
                       static_cast<std::uint8_t>(az),
                       static_cast<std::uint8_t>(level),
                       static_cast<std::uint8_t>(rot),
                       50};
}

// Storeys of floors over a wall on the lower-x edge of every fourth column,
// so that many floors hang from a neighbour; the last piece is a chest on
// the ground floor, which nothing rests on.
std::vector<PlacedPiece> full_plot(const PieceTable& table) {
    std::vector<PlacedPiece> pieces;
    std::uint32_t next_id = 1;
    const auto add = [&](const PlacedPiece& candidate) {
        if (pieces.size() + 1 < FULL_PLOT && validate_placement(table, pieces, candidate)) {
            pieces.push_back(candidate);
            ++next_id;
        }
    };
    for (int level = 0; level < MAX_LEVELS; ++level) {
        for (int j = 0; j < 20; ++j) {
            for (int i = 0; i < 20; ++i) {
                if (i % 4 == 0) add(piece(next_id, PieceKind::wall, 2 * i, 2 * j + 1, level, 1));
                add(piece(next_id, PieceKind::floor, 2 * i + 1, 2 * j + 1, level, 0));
            }
        }
    }
    pieces.push_back(piece(next_id, PieceKind::chest, 1, 1, 0, 0));
    return pieces;
}

void BM_CheckNothingRestsOn(benchmark::State& state) {
    const PieceTable table = one_type_per_kind();
    const std::vector<PlacedPiece> pieces = full_plot(table);
    if (pieces.size() != FULL_PLOT || !check_nothing_rests_on(table, pieces, pieces.back().id)) {
        state.SkipWithError("the plot is not a full plot that allows the removal");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(check_nothing_rests_on(table, pieces, pieces.back().id).ok());
    }
}
BENCHMARK(BM_CheckNothingRestsOn)->Unit(benchmark::kMicrosecond);

// The same question asked by scanning the list for every piece.
void BM_CheckNothingRestsOnByScans(benchmark::State& state) {
    const PieceTable table = one_type_per_kind();
    const std::vector<PlacedPiece> pieces = full_plot(table);
    const std::uint32_t removed = pieces.back().id;
    for (auto _ : state) {
        std::vector<PlacedPiece> remaining;
        for (const PlacedPiece& p : pieces) {
            if (p.id != removed) remaining.push_back(p);
        }
        bool all = true;
        for (const PlacedPiece& p : remaining) {
            if (!check_piece_support(table, remaining, p)) {
                all = false;
                break;
            }
        }
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(BM_CheckNothingRestsOnByScans)->Unit(benchmark::kMillisecond);

// A free top-level cell whose floor must look at its neighbours.
void BM_ValidatePlacement(benchmark::State& state) {
    const PieceTable table = one_type_per_kind();
    const std::vector<PlacedPiece> pieces = full_plot(table);
    const PlacedPiece candidate = piece(0, PieceKind::floor, 39, 39, 3, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(validate_placement(table, pieces, candidate).ok());
    }
}
BENCHMARK(BM_ValidatePlacement)->Unit(benchmark::kMicrosecond);

}  // namespace

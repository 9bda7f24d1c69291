#pragma once
// One building piece standing on a plot, as memory, the placement rule,
// piece geometry and the PlotPieces message all see it.

#include "construction/piece_catalog.h"

#include <cstdint>

namespace ilvo {

struct PlacedPiece {
    std::uint32_t id = 0;    // plot_pieces row id, from 1; 0 for a candidate not stored yet
    float hp = 0.0f;         // at most piece_max_hp
    std::uint16_t type = 0;  // index into the PieceTable
    std::uint8_t ax = 0;     // slot on the plot, 0 to 40
    std::uint8_t az = 0;
    std::uint8_t level = 0;    // 0 to 3
    std::uint8_t rot = 0;      // quarter-turns, 0 to 3
    std::uint8_t quality = 0;  // 1 to 100

    bool operator==(const PlacedPiece&) const = default;
};

// The type's hit points scaled by the piece's quality; a new piece starts here.
float piece_max_hp(const PieceDef& def, const PlacedPiece& piece);

// Hit points as the whole percentage PlotPieces carries, 1 to 100; 100 for a
// type outside the table.
std::uint8_t hp_percent(const PieceTable& table, const PlacedPiece& piece);

// hp_percent of `hp` out of a maximum already worked out. Inline: the piece
// check asks it twice for every piece of a full world.
inline std::uint8_t hp_percent_of(float hp, float max_hp) {
    const float share = hp / max_hp;
    const float percent = share * 100.0f;
    // Rounded half away from zero and clamped to 1 to 100, without a call to
    // round: whatever rounds to 1 or less (NaN included) gives 1, whatever
    // rounds to 100 or more gives 100, and in between the fraction above the
    // truncated value is exact.
    if (!(percent >= 1.5f)) return 1;
    if (percent >= 99.5f) return 100;
    const auto whole = static_cast<std::uint8_t>(percent);
    return percent - static_cast<float>(whole) >= 0.5f ? whole + 1 : whole;
}

}  // namespace ilvo

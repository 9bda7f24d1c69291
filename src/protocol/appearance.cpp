/*
 * Draws a character look from a 128-bit seed with a linear congruential generator. The two seed
 * words are mixed into one 64-bit state. Six draws in a fixed order then pick the model, the skin,
 * a top and a bottom palette row, and a brightness offset for each garment, so one seed always
 * gives one look.
 */
#include "protocol/appearance.h"

#include <algorithm>
#include <bit>

#include "scene/random.h"

namespace ilvo {
namespace {

// The generator of the world's streams, read from its top 31 bits as integers.
struct AppearanceDraws {
    std::uint64_t state;

    std::uint64_t next() {
        state = state * LCG_MULTIPLIER + LCG_INCREMENT;
        // Keeps bits 33 to 63 of the new state.
        return state >> 33;
    }
};

// One signed offset brightens or darkens all three channels alike.
std::array<std::uint8_t, 3> shade(const std::array<std::uint8_t, 3>& colour, int offset) {
    std::array<std::uint8_t, 3> shaded{};
    for (std::size_t c = 0; c < shaded.size(); ++c) {
        // Clamped per channel, e.g. 250 + 10 gives 255 and 5 - 10 gives 0.
        shaded[c] = static_cast<std::uint8_t>(std::clamp(colour[c] + offset, 0, 255));
    }
    return shaded;
}

std::uint64_t little_endian_word(const std::array<std::uint8_t, 16>& bytes, std::size_t first) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8; ++i) word |= static_cast<std::uint64_t>(bytes[first + i]) << (8 * i);
    return word;
}

}  // namespace

Appearance random_appearance(std::uint64_t s0, std::uint64_t s1) {
    AppearanceDraws draws{std::rotl(s1, 17) ^ s0};
    const auto model = static_cast<std::uint8_t>(draws.next() & 1);
    const auto skin = static_cast<std::uint8_t>(draws.next() % 10);
    // The mask 15 picks one of the 16 top rows; % 10 picks one of the 10 bottom rows.
    const std::uint64_t top_row = draws.next() & 15;
    const std::uint64_t bottom_row = draws.next() % 10;
    // % 21 - 10 gives an offset from -10 to 10.
    const int top_offset = static_cast<int>(draws.next() % 21) - 10;
    const int bottom_offset = static_cast<int>(draws.next() % 21) - 10;
    return Appearance{model, skin, shade(TOP_COLOURS[top_row], top_offset),
                      shade(BOTTOM_COLOURS[bottom_row], bottom_offset)};
}

Appearance random_appearance(const std::array<std::uint8_t, 16>& seed) {
    return random_appearance(little_endian_word(seed, 0), little_endian_word(seed, 8));
}

}  // namespace ilvo

#pragma once
// Surfaces of the prop models. The tileable ones repeat over `metres`; the
// picture ones (manhole cover, fan grille, sack print) fill the unit square
// once and are mapped onto one face.

#include <cstdint>

#include "asset_gen/surface.h"

namespace ilvo::assets {

// Paint over steel, chipped in places (more with `wear`, 0..1) down to rust.
Surface painted_metal(int size, Rgb paint, float wear, std::uint32_t seed);
Surface galvanised_steel(int size, std::uint32_t seed);
Surface rusted_steel(int size, std::uint32_t seed);
Surface tyre_rubber(int size, std::uint32_t seed);
Surface tarpaulin(int size, Rgb colour, std::uint32_t seed);
Surface cast_concrete(int size, std::uint32_t seed);
// Concrete painted with worn diagonal red and white bands.
Surface striped_concrete(int size, std::uint32_t seed);
Surface cardboard(int size, std::uint32_t seed);
Surface black_plastic(int size, std::uint32_t seed);
Surface bark(int size, std::uint32_t seed);
Surface dead_wood(int size, std::uint32_t seed);
// One colour with a faint mottle, for tape, glass and small fittings.
Surface plain(int size, Rgb colour, float roughness, float metalness, std::uint32_t seed);

Surface cement_sack_print(int size, std::uint32_t seed);
Surface manhole_cover_pattern(int size, std::uint32_t seed);
Surface fan_grille(int size, std::uint32_t seed);

}  // namespace ilvo::assets

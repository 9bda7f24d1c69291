#pragma once
// Irradiance from a latitude-longitude map of the sky: the plain sum for an
// upward surface, and nine spherical-harmonic coefficients from which the
// renderer reads the irradiance for any surface normal.

#include <array>

#include "atmosphere/rgb.h"
#include "atmosphere/sky_types.h"
#include "scene/geometry.h"

namespace ilvo {

// Sum over the texels of colour x max(cos theta, 0) x solid angle.
Rgb upward_irradiance(const SkyLevel& map);

// The first nine real spherical harmonics at a unit direction; the renderer
// evaluates the same functions on a surface normal.
std::array<float, 9> sh_basis(Vec3 direction);

// The map's irradiance divided by pi, as coefficients of `sh_basis`: for a
// normal n, the sum of coefficient k x sh_basis(n)[k].
std::array<Rgb, 9> sh_irradiance(const SkyLevel& map);

}  // namespace ilvo

#pragma once
// The atmosphere the sky is baked from: a planet of radius 6360 km under a
// 100 km shell of air (Rayleigh), aerosols (Mie) and an ozone layer, with
// the sun's transmittance and the multiple-scattered light precomputed at
// 128 altitudes. Lengths in kilometres, coefficients per kilometre.

#include <array>
#include <cstddef>
#include <optional>

#include "atmosphere/rgb.h"
#include "atmosphere/sky_types.h"
#include "scene/geometry.h"

namespace ilvo {

constexpr float GROUND_RADIUS = 6360.0f;
constexpr float TOP_RADIUS = 6460.0f;
// The viewer stands 2 m above the ground.
constexpr float VIEWER_RADIUS = 6360.002f;
constexpr float VIEWER_ALTITUDE = 0.002f;

constexpr float PI = 3.14159265f;

constexpr std::size_t ALTITUDE_ENTRIES = 128;
constexpr std::size_t SPHERE_DIRECTIONS = 64;

// Entry i holds the value at altitude 100 (i/127)^2 km: denser near the ground.
using AltitudeTable = std::array<Rgb, ALTITUDE_ENTRIES>;

float table_altitude(std::size_t entry);

// Linear interpolation between the two entries around `altitude`.
Rgb lookup_altitude(const AltitudeTable& table, float altitude);

// What the air does to light at one altitude.
struct AirMedia {
    Rgb rayleigh;          // scattering, equal to its extinction
    float mie_scattering;  // aerosols
    Rgb extinction;        // Rayleigh + Mie extinction + ozone absorption
};

AirMedia air_media(float altitude, float haze);

float rayleigh_phase(float mu);
float mie_phase(float mu);

// The air is the same all around the vertical axis, so a ray from
// (0, r, 0) is known by r and the cosine of its angle from the zenith.

// Distance to the ground when the ray meets it in front of its start (0
// for a ray that starts on the ground and points down).
std::optional<float> ground_distance(float r, float cos_zenith);

// Distance at which the ray leaves the atmosphere; 0 when it never meets the top.
float top_distance(float r, float cos_zenith);

// Altitude of the point at distance t along the ray, never below 0.
float altitude_along(float r, float cos_zenith, float t);

// Transmittance toward the sun, per table altitude; zero where the sun's ray
// meets the ground.
AltitudeTable atmosphere_altitudes(const SkyParams& params);

// Evenly spread unit directions over the sphere (a golden-angle spiral).
std::array<Vec3, SPHERE_DIRECTIONS> sphere_directions();

// The light scattered more than once, per table altitude.
AltitudeTable multiple_scattering_table(const SkyParams& params, const AltitudeTable& transmittance,
                                        const std::array<Vec3, SPHERE_DIRECTIONS>& directions);

// The factor that gives the sun's light at the viewer the luminance
// `sun_illuminance`; every radiance of the bake is multiplied by it.
float sun_scale(const SkyParams& params, const AltitudeTable& transmittance);

}  // namespace ilvo

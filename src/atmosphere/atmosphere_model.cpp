/*
 * Bakes a simple planetary atmosphere into per-altitude tables. air_media gives Rayleigh, Mie and
 * ozone coefficients at an altitude. atmosphere_altitudes marches toward the sun from each table
 * altitude to get transmittance, and multiple_scattering_table uses that transmittance over a set
 * of sphere directions to estimate light scattered many times. Both tables share the quadratic
 * altitude spacing of table_altitude, and lookup_altitude reads them back with linear
 * interpolation. The transmittance table must be baked first, since the multiple-scattering bake
 * and sun_scale both read it.
 */
#include "atmosphere/atmosphere_model.h"

#include <algorithm>
#include <cmath>

namespace ilvo {
namespace {

constexpr float LAST_ENTRY = static_cast<float>(ALTITUDE_ENTRIES - 1);
constexpr float ATMOSPHERE_HEIGHT = 100.0f;
constexpr int TRANSMITTANCE_STEPS = 40;
constexpr int SCATTERING_STEPS = 20;
// Wherever the bake divides by an extinction it is kept above this.
constexpr float MIN_EXTINCTION = 1e-9f;

constexpr Rgb RAYLEIGH_AT_GROUND{5.802e-3f, 13.558e-3f, 33.1e-3f};
constexpr float MIE_SCATTERING_AT_GROUND = 3.996e-3f;
constexpr float MIE_EXTINCTION_AT_GROUND = 4.44e-3f;
constexpr Rgb OZONE_PEAK{0.650e-3f, 1.881e-3f, 0.085e-3f};

Rgb scattering(const AirMedia& media) {
    return media.rayleigh + Rgb{media.mie_scattering, media.mie_scattering, media.mie_scattering};
}

}  // namespace

float table_altitude(std::size_t entry) {
    const float x = static_cast<float>(entry) / LAST_ENTRY;
    return ATMOSPHERE_HEIGHT * (x * x);
}

Rgb lookup_altitude(const AltitudeTable& table, float altitude) {
    // Inverts table_altitude, so altitude 25 gives x = 0.5 × LAST_ENTRY. The clamp keeps i at most
    // 126, so table[i + 1] reads no further than entry 127, and altitudes above the top use the
    // last pair.
    const float x = std::min(std::sqrt(altitude / ATMOSPHERE_HEIGHT) * LAST_ENTRY, 126.999f);
    const float whole = std::floor(x);
    const float f = x - whole;
    const auto i = static_cast<std::size_t>(whole);
    return table[i] * (1.0f - f) + table[i + 1] * f;
}

AirMedia air_media(float altitude, float haze) {
    const float rayleigh_density = std::exp(-altitude / 8.0f);
    const float mie_density = std::exp(-altitude / 1.2f);
    // Ozone density is a tent that peaks at altitude 25 and is zero outside 10 to 40; at 31 it is
    // 1 − 6/15 = 0.6.
    const float ozone_density = std::max(1.0f - std::abs(altitude - 25.0f) / 15.0f, 0.0f);
    AirMedia media;
    media.rayleigh = RAYLEIGH_AT_GROUND * rayleigh_density;
    media.mie_scattering = MIE_SCATTERING_AT_GROUND * haze * mie_density;
    const float mie_extinction = MIE_EXTINCTION_AT_GROUND * haze * mie_density;
    media.extinction =
        media.rayleigh + Rgb{mie_extinction, mie_extinction, mie_extinction} + OZONE_PEAK * ozone_density;
    return media;
}

// 0.0596831 is 3/(16π), the normalised Rayleigh phase function.
float rayleigh_phase(float mu) { return 0.0596831f * (1.0f + mu * mu); }

// Cornette-Shanks with g = 0.8.
float mie_phase(float mu) {
    // The constants follow from g = 0.8: 0.0429718 is 3/(8π) × (1 − g²), 2.64 is 2 + g², 1.64 is 1
    // + g² and 1.6 is 2g.
    return 0.0429718f * (1.0f + mu * mu) / (2.6400001f * std::pow(1.6400001f - 1.6f * mu, 1.5f));
}

// Nearest root of a ray from radius r against the ground sphere; a miss or a hit behind the start
// gives no distance.
std::optional<float> ground_distance(float r, float cos_zenith) {
    const float b = r * cos_zenith;
    const float discriminant = GROUND_RADIUS * GROUND_RADIUS - r * r + b * b;
    if (discriminant < 0.0f) return std::nullopt;
    const float distance = -b - std::sqrt(discriminant);
    if (distance > 0.0f) return distance;
    // A ray that starts on the ground and points into it is already there;
    // without this the sun's ray from altitude 0 with the sun below the
    // horizon would march through the planet and come out lit.
    if (distance == 0.0f && cos_zenith < 0.0f) return 0.0f;
    return std::nullopt;
}

float top_distance(float r, float cos_zenith) {
    const float b = r * cos_zenith;
    const float discriminant = TOP_RADIUS * TOP_RADIUS - r * r + b * b;
    // Far root against the top sphere; a miss gives 0, so the march takes no length.
    if (discriminant < 0.0f) return 0.0f;
    return std::max(std::sqrt(discriminant) - b, 0.0f);
}

float altitude_along(float r, float cos_zenith, float t) {
    const float across = std::sqrt(std::max(1.0f - cos_zenith * cos_zenith, 0.0f)) * t;
    // The point splits into a part along the start radius and a part across it; their length is
    // the distance from the centre, clamped so it never reads below the ground.
    const float up = r + cos_zenith * t;
    return std::max(std::sqrt(across * across + up * up) - GROUND_RADIUS, 0.0f);
}

AltitudeTable atmosphere_altitudes(const SkyParams& params) {
    AltitudeTable table{};
    for (std::size_t i = 0; i < ALTITUDE_ENTRIES; ++i) {
        const float r = GROUND_RADIUS + table_altitude(i);
        const float sun_cos = params.sun_direction.y;
        // Entries where the sun is below the horizon keep the table's initial value.
        if (ground_distance(r, sun_cos)) continue;  // the planet hides the sun
        const float step = top_distance(r, sun_cos) / static_cast<float>(TRANSMITTANCE_STEPS);
        Rgb depth;
        for (int s = 0; s < TRANSMITTANCE_STEPS; ++s) {
            // Each step is sampled at its midpoint, and the summed optical depth becomes
            // transmittance as exp(−depth).
            const float t = (static_cast<float>(s) + 0.5f) * step;
            const float altitude = altitude_along(r, sun_cos, t);
            depth += air_media(altitude, params.haze).extinction * step;
        }
        table[i] = exp(Rgb{} - depth);
    }
    return table;
}

std::array<Vec3, SPHERE_DIRECTIONS> sphere_directions() {
    constexpr float GOLDEN_ANGLE = 2.3999631f;
    constexpr float COUNT = static_cast<float>(SPHERE_DIRECTIONS);
    std::array<Vec3, SPHERE_DIRECTIONS> directions;
    for (std::size_t i = 0; i < SPHERE_DIRECTIONS; ++i) {
        // y takes COUNT evenly spaced values strictly inside −1..1, and each point turns by the
        // golden angle; for example, i = 0 has y = 1 − 1/COUNT.
        const float y = 1.0f - (2.0f * static_cast<float>(i) + 1.0f) / COUNT;
        const float rho = std::sqrt(1.0f - y * y);
        const float phi = GOLDEN_ANGLE * static_cast<float>(i);
        directions[i] = {rho * std::cos(phi), y, rho * std::sin(phi)};
    }
    return directions;
}

AltitudeTable multiple_scattering_table(const SkyParams& params, const AltitudeTable& transmittance,
                                        const std::array<Vec3, SPHERE_DIRECTIONS>& directions) {
    constexpr float FOUR_PI = 4.0f * PI;
    const Rgb ground_light = params.ground_albedo / PI * std::max(params.sun_direction.y, 0.0f);
    AltitudeTable table{};
    for (std::size_t i = 0; i < ALTITUDE_ENTRIES; ++i) {
        // Lifted to 0.001 so that downward rays from the lowest entry start above the ground and
        // get a positive length.
        const float r = GROUND_RADIUS + std::max(table_altitude(i), 0.001f);
        Rgb second_order;  // light scattered twice, summed over the directions
        Rgb transfer;      // fraction of light scattered along the rays
        for (const Vec3& d : directions) {
            const std::optional<float> ground = ground_distance(r, d.y);
            const float length = ground ? *ground : top_distance(r, d.y);
            const float step = length / static_cast<float>(SCATTERING_STEPS);
            Rgb through{1.0f, 1.0f, 1.0f};
            for (int s = 0; s < SCATTERING_STEPS; ++s) {
                const float altitude = altitude_along(r, d.y, (static_cast<float>(s) + 0.5f) * step);
                const AirMedia media = air_media(altitude, params.haze);
                const Rgb segment = exp(Rgb{} - media.extinction * step);
                // Light scattered within the segment, in closed form σs(1 − e^(−σt·step))/σt,
                // times what survived the earlier segments.
                const Rgb scattered = scattering(media) * (Rgb{1.0f, 1.0f, 1.0f} - segment) * through /
                                      max(media.extinction, MIN_EXTINCTION);
                // Sunlight reaching the sample, scattered once more with the isotropic phase
                // 1/(4π).
                second_order += lookup_altitude(transmittance, altitude) * scattered / FOUR_PI;
                transfer += scattered;
                through *= segment;
            }
            // Rays that hit the ground add Lambertian ground light, lit by sunlight at entry 0.
            if (ground) second_order += ground_light * through * transmittance[0];
        }
        const Rgb mean_second = second_order / static_cast<float>(SPHERE_DIRECTIONS);
        const Rgb mean_transfer = transfer / static_cast<float>(SPHERE_DIRECTIONS);
        // The series second × (1 + f + f² + …) sums to second/(1 − f); the 0.001 floor keeps it
        // finite as f nears 1.
        table[i] = mean_second / max(Rgb{1.0f, 1.0f, 1.0f} - mean_transfer, 0.001f);
    }
    return table;
}

float sun_scale(const SkyParams& params, const AltitudeTable& transmittance) {
    const Rgb at_viewer = lookup_altitude(transmittance, VIEWER_ALTITUDE);
    // Scales so that the sun's luminance after the atmosphere at the viewer equals
    // sun_illuminance; the 1e-6 floor avoids dividing by a dark entry.
    return params.sun_illuminance / std::max(luminance(at_viewer), 1e-6f);
}

}  // namespace ilvo

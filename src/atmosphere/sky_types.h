#pragma once
// What the sky bake starts from and what it yields: a latitude-longitude
// environment map in several levels (the sky itself, a half-size reduction
// and prefilters of growing roughness), the irradiance as nine spherical-
// harmonic coefficients, and the sun's colour at the viewer.

#include <array>
#include <cstdint>
#include <vector>

#include "atmosphere/rgb.h"
#include "scene/geometry.h"

namespace ilvo {

struct SkyParams {
    Vec3 sun_direction;  // unit vector from the ground toward the sun, Y up
    float haze = 1.0f;   // multiplies the aerosol (Mie) coefficients
    Rgb ground_albedo;
    float sun_illuminance = 1.0f;  // luminance of the sun's light at the viewer; scales every radiance
};

// The one sun of the game; the frame uniforms carry the same direction.
constexpr Vec3 SUN_DIRECTION{-0.66728413f, 0.59194565f, -0.45203117f};

constexpr SkyParams GAME_SKY{SUN_DIRECTION, 2.2f, {0.34f, 0.29f, 0.23f}, 7.5f};

// The width the game bakes at: level 0 is 512 x 256.
constexpr std::uint32_t GAME_SKY_WIDTH = 512;

// Solid angle of the sun's disc, in steradians.
constexpr float SUN_DISC_SOLID_ANGLE = 6.863186e-5f;

// Row-major texels, rows from the zenith down, each row in increasing longitude.
struct SkyLevel {
    std::vector<Rgb> texels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct SkyBake {
    std::vector<SkyLevel> levels;  // level 0 first
    // Irradiance divided by pi, coefficient 0 first.
    std::array<Rgb, 9> sh_irradiance{};
    Rgb sun_color;     // its luminance is the sun illuminance
    Rgb sun_radiance;  // sun_color spread over the sun's disc
};

// One texel of a source level, as the prefilter reads it.
struct SkySample {
    Vec3 direction;
    Rgb color;
    float solid_angle = 0.0f;
};

}  // namespace ilvo

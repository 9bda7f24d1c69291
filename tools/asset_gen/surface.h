#pragma once
// A material surface as square float maps over one texture repeat, and its
// encoding into the three textures the renderer samples: "diff" (sRGB
// albedo), "nor_gl" (tangent-space normal, green pointing to the top of the
// image) and "arm" (R ambient occlusion, G roughness, B metalness).

#include <cstdint>
#include <vector>

#include "asset_gen/vec.h"
#include "common/result.h"

namespace ilvo::assets {

struct Rgb {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

constexpr Rgb grey(float v) { return {v, v, v}; }
constexpr Rgb operator*(Rgb c, float s) { return {c.r * s, c.g * s, c.b * s}; }
constexpr Rgb operator+(Rgb c, float d) { return {c.r + d, c.g + d, c.b + d}; }
constexpr Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
constexpr Rgb mix(Rgb a, Rgb b, float t) { return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t)}; }

// One float per texel; reads wrap around, as the texture repeats.
class Field {
public:
    Field(int size, float fill);

    int size() const { return size_; }
    float& at(int x, int y) { return values_[index(x, y)]; }
    float at(int x, int y) const { return values_[index(x, y)]; }

private:
    std::size_t index(int x, int y) const;

    int size_;
    std::vector<float> values_;
};

// Box blur of the given radius in texels, twice over, wrapping at the edges.
Field blurred(const Field& field, int radius);

struct Surface {
    Surface(int size, float metres);

    int size;
    float metres;                // width of one repeat in metres, for slopes
    std::vector<Rgb> albedo;     // sRGB-encoded colour, 0..1
    Field height;                // metres
    Field roughness;             // 0..1
    Field metalness;             // 0..1
    Field occlusion;             // extra darkening of the occlusion map, 1 = none
    float cavity_depth = 0.01f;  // depth in metres below the surroundings that reads as fully occluded

    Rgb& colour(int x, int y) {
        return albedo[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)];
    }
};

struct EncodedTextures {
    std::vector<std::uint8_t> diff;
    std::vector<std::uint8_t> nor_gl;
    std::vector<std::uint8_t> arm;
};

Result<EncodedTextures> encode_surface(const Surface& surface);

// Calls f(x, y, u, v) for every texel, u and v at the texel's centre.
template <class F>
void for_each_texel(int size, F&& f) {
    const float inv = 1.0f / static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            f(x, y, (static_cast<float>(x) + 0.5f) * inv, (static_cast<float>(y) + 0.5f) * inv);
        }
    }
}

}  // namespace ilvo::assets

/*
 * Turns the material maps of a `Surface` into three JPEG textures: albedo, a normal map made from
 * height, and an AO/roughness/metal map. `Field` is a square grid whose index wraps at every edge,
 * so the neighbour reads in blurring and in slope sampling wrap across the tile edges.
 * `encode_surface` blurs the height once to find cavities, then encodes each map in turn and stops
 * at the first encoder error.
 */
#include "asset_gen/surface.h"

#include <cmath>

#include "asset_gen/jpeg.h"

namespace ilvo::assets {
namespace {

constexpr int DIFF_QUALITY = 90;
// The normal and ARM maps carry unrelated values per channel. They get higher quality and full
// chroma, since subsampling would average the chroma detail and mix the channels.
constexpr int DATA_QUALITY = 92;

// Values are clamped first, so anything out of range saturates; for example 0.5 becomes
// round(127.5) = 128.
std::uint8_t to_byte(float v) { return static_cast<std::uint8_t>(std::lround(clamp01(v) * 255.0f)); }

// One pass of a wrapping box blur along x (or y when `vertical`).
Field box_pass(const Field& in, int radius, bool vertical) {
    const int n = in.size();
    Field out(n, 0.0f);
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    for (int line = 0; line < n; ++line) {
        auto read = [&](int i) { return vertical ? in.at(line, i) : in.at(i, line); };
        float sum = 0.0f;
        // The window sum starts over -radius..radius. Negative positions wrap through `Field::at`;
        // with radius 1, texel 0 averages n-1, 0 and 1.
        for (int i = -radius; i <= radius; ++i) sum += read(i);
        for (int i = 0; i < n; ++i) {
            (vertical ? out.at(line, i) : out.at(i, line)) = sum * scale;
            // The sum slides one step by adding the texel entering the window and dropping the one
            // leaving it, which keeps each line O(n) for any radius.
            sum += read(i + radius + 1) - read(i - radius);
        }
    }
    return out;
}

RgbImage image_from(int size, auto&& texel) {
    RgbImage image{size, size,
                   std::vector<std::uint8_t>(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 3u)};
    std::size_t i = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Rgb c = texel(x, y);
            image.pixels[i++] = to_byte(c.r);
            image.pixels[i++] = to_byte(c.g);
            image.pixels[i++] = to_byte(c.b);
        }
    }
    return image;
}

}  // namespace

Field::Field(int size, float fill)
    : size_(size), values_(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), fill) {}

std::size_t Field::index(int x, int y) const {
    // The double modulo wraps negative indices too: x = -1 with size 8 gives (-1 + 8) % 8 = 7.
    const int wx = ((x % size_) + size_) % size_;
    const int wy = ((y % size_) + size_) % size_;
    return static_cast<std::size_t>(wy) * static_cast<std::size_t>(size_) + static_cast<std::size_t>(wx);
}

Field blurred(const Field& field, int radius) {
    Field out = field;
    for (int pass = 0; pass < 2; ++pass) {
        // Two box passes per axis form a triangle-shaped kernel 4 * radius + 1 wide, which is
        // smoother than a single box.
        out = box_pass(box_pass(out, radius, false), radius, true);
    }
    return out;
}

Surface::Surface(int size_, float metres_)
    : size(size_),
      metres(metres_),
      albedo(static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_)),
      height(size_, 0.0f),
      roughness(size_, 0.9f),
      metalness(size_, 0.0f),
      occlusion(size_, 1.0f) {}

Result<EncodedTextures> encode_surface(const Surface& s) {
    const int n = s.size;
    const float texel_metres = s.metres / static_cast<float>(n);
    const float slope_scale = 1.0f / (2.0f * texel_metres);
    // The central difference spans two texels, hence 2 * texel_metres. With 512 texels over 2 m,
    // slope_scale is 128 and the blur radius is 512 / 64 = 8.
    const Field surroundings = blurred(s.height, std::max(1, n / 64));

    auto diff = encode_jpeg(image_from(n,
                                       [&](int x, int y) {
                                           return s.albedo[static_cast<std::size_t>(y) * static_cast<std::size_t>(n) +
                                                           static_cast<std::size_t>(x)];
                                       }),
                            DIFF_QUALITY, Chroma::subsampled);
    if (!diff) return std::move(diff).take_error();

    // Green grows towards the top of the image: a bump's upper flank faces up.
    auto normal =
        encode_jpeg(image_from(n,
                               [&](int x, int y) {
                                   const float dx = (s.height.at(x + 1, y) - s.height.at(x - 1, y)) * slope_scale;
                                   const float dy = (s.height.at(x, y + 1) - s.height.at(x, y - 1)) * slope_scale;
                                   const Vec3 nv = normalize({-dx, dy, 1.0f});
                                   return Rgb{nv.x * 0.5f + 0.5f, nv.y * 0.5f + 0.5f, nv.z * 0.5f + 0.5f};
                               }),
                    DATA_QUALITY, Chroma::full);
    if (!normal) return std::move(normal).take_error();

    auto arm = encode_jpeg(
        image_from(n,
                   [&](int x, int y) {
                       const float cavity = std::max(0.0f, surroundings.at(x, y) - s.height.at(x, y));
                       // A cavity is how far a texel lies below its blurred surroundings. A depth
                       // of half `cavity_depth` gives 1 - 0.325 = 0.675 times `occlusion`, and the
                       // result never drops below 0.35 times `occlusion`.
                       const float ao = (1.0f - 0.65f * clamp01(cavity / s.cavity_depth)) * s.occlusion.at(x, y);
                       return Rgb{ao, s.roughness.at(x, y), s.metalness.at(x, y)};
                   }),
        DATA_QUALITY, Chroma::full);
    if (!arm) return std::move(arm).take_error();

    return EncodedTextures{std::move(diff).value(), std::move(normal).value(), std::move(arm).value()};
}

}  // namespace ilvo::assets

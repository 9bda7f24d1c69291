/*
 * Builds the sky model and evaluates sky radiance by marching view rays. A ray's elevation alone
 * fixes the light it gathers, so rays are memoised per elevation, and the angle to the sun is
 * applied afterwards through the phase functions. The transmittance table must exist before the
 * multiple-scattering table and the sun scale, which both read it.
 */
#include "atmosphere/sky_sampling.h"

#include <algorithm>
#include <cmath>

namespace ilvo {
namespace {

constexpr int VIEW_SEGMENTS = 40;
// TOP_RADIUS^2 - VIEWER_RADIUS^2 in single precision.
constexpr float TOP_MINUS_VIEWER_SQUARED = 1281976.0f;
// Floor on extinction, so the segment integral never divides by zero.
constexpr float MIN_EXTINCTION = 1e-9f;

Vec3 normalized(Vec3 v) { return v * (1.0f / std::sqrt(dot(v, v))); }

}  // namespace

SkyModel make_sky_model(const SkyParams& params) {
    SkyModel model;
    model.params = params;
    model.transmittance = atmosphere_altitudes(params);
    model.multiple_scattering = multiple_scattering_table(params, model.transmittance, sphere_directions());
    model.sun_scale = sun_scale(params, model.transmittance);
    return model;
}

Rgb sun_color(const SkyModel& model) { return lookup_altitude(model.transmittance, VIEWER_ALTITUDE) * model.sun_scale; }

ViewRay march_view_ray(const SkyModel& model, float elevation) {
    const float b = VIEWER_RADIUS * elevation;
    // Distance to the top shell along the ray: with b = R cos theta, t = sqrt(b^2 + Rtop^2 - R^2)
    // - b.
    const float length = std::max(std::sqrt(b * b + TOP_MINUS_VIEWER_SQUARED) - b, 0.0f);
    ViewRay ray;
    Rgb through{1.0f, 1.0f, 1.0f};
    float previous = 0.0f;
    // Segments end at L (k/40)^2: short near the viewer, where the air is densest.
    for (int k = 1; k <= VIEW_SEGMENTS; ++k) {
        const float u = static_cast<float>(k) / static_cast<float>(VIEW_SEGMENTS);
        // With 40 segments, the first ends at L/1600 and the last spans about 0.049 L.
        const float t = length * (u * u);
        const float step = t - previous;
        const float altitude = altitude_along(VIEWER_RADIUS, elevation, (previous + t) / 2.0f);
        const AirMedia media = air_media(altitude, model.params.haze);
        const Rgb segment = exp(Rgb{} - media.extinction * step);
        // Light scattered toward the viewer in this segment that reaches it.
        const Rgb reaching = through * (Rgb{1.0f, 1.0f, 1.0f} - segment) / max(media.extinction, MIN_EXTINCTION);
        const Rgb sunlight = lookup_altitude(model.transmittance, altitude) * reaching;
        ray.rayleigh += media.rayleigh * sunlight;
        ray.mie += sunlight * media.mie_scattering;
        const Rgb mie{media.mie_scattering, media.mie_scattering, media.mie_scattering};
        ray.multiple += (media.rayleigh + mie) * lookup_altitude(model.multiple_scattering, altitude) * reaching;
        // Updated only after use, so a segment's own light is not dimmed again by its full length.
        through *= segment;
        previous = t;
    }
    return ray;
}

const ViewRay& ViewRayMemo::get(const SkyModel& model, float elevation) {
    for (const Entry& entry : entries_) {
        // Exact float comparison; an unused entry's -1 never matches, since the elevations passed
        // here are at least 0.
        if (entry.elevation == elevation) return entry.ray;
    }
    // A miss overwrites the four entries in turn.
    Entry& entry = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    entry = {elevation, march_view_ray(model, elevation)};
    return entry.ray;
}

Rgb sample_sky(const SkyModel& model, Vec3 direction, ViewRayMemo& memo) {
    const Vec3 d = normalized({direction.x, std::max(direction.y, 0.0f), direction.z});
    const ViewRay& ray = memo.get(model, d.y);
    const float mu = dot(d, model.params.sun_direction);
    // The phase functions weigh only the single scattering; the multiple part is used as it is.
    return (ray.rayleigh * rayleigh_phase(mu) + ray.mie * mie_phase(mu) + ray.multiple) * model.sun_scale;
}

Rgb sky_above_horizon(const SkyModel& model, Vec3 direction, ViewRayMemo& memo) {
    if (direction.y < 0.0f) return {};
    return sample_sky(model, direction, memo);
}

Rgb sky_with_ground(const SkyModel& model, Rgb ground, Vec3 direction, ViewRayMemo& memo) {
    if (direction.y >= 0.0f) return sample_sky(model, direction, memo);
    // w is 1 at the horizon, about 0.30 at y = -0.1 and about 0.0025 at y = -0.5.
    const float w = std::exp(12.0f * direction.y);
    return sample_sky(model, direction, memo) * w + ground * (1.0f - w);
}

}  // namespace ilvo

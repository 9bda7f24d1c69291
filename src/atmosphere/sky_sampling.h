#pragma once
// The sky's radiance seen from the viewer, and the sample functions the maps
// are filled with. The model is only read, so any number of threads may
// sample it at once, each with its own memo.

#include <array>
#include <cstddef>

#include "atmosphere/atmosphere_model.h"
#include "atmosphere/rgb.h"
#include "atmosphere/sky_types.h"
#include "scene/geometry.h"

namespace ilvo {

struct SkyModel {
    SkyParams params;
    AltitudeTable transmittance{};
    AltitudeTable multiple_scattering{};
    float sun_scale = 1.0f;
};

// Builds both tables and the sun scale for `params`.
SkyModel make_sky_model(const SkyParams& params);

// Colour of the sun's light at the viewer; its luminance is the sun illuminance.
Rgb sun_color(const SkyModel& model);

// The light a view ray gathers on its way to the top of the atmosphere,
// before the phase functions weigh the sunlit part by the angle to the sun.
// It depends on the ray's elevation alone.
struct ViewRay {
    Rgb rayleigh;  // single-scattered sunlight from air molecules
    Rgb mie;       // single-scattered sunlight from aerosols
    Rgb multiple;  // light scattered more than once
};

// `elevation` is the cosine of the angle from the zenith, 0 to 1.
ViewRay march_view_ray(const SkyModel& model, float elevation);

// The last few view rays one thread marched, by elevation. The texels of a
// map's row share their elevation up to rounding, so with a memo a map
// marches a handful of rays per row instead of one per texel. A memo never
// changes a result.
class ViewRayMemo {
public:
    const ViewRay& get(const SkyModel& model, float elevation);

private:
    struct Entry {
        float elevation = -1.0f;  // none
        ViewRay ray;
    };
    std::array<Entry, 4> entries_{};
    std::size_t next_ = 0;
};

// Radiance of the sky along `direction`, without the sun's disc. A direction
// below the horizon looks at the horizon.
Rgb sample_sky(const SkyModel& model, Vec3 direction, ViewRayMemo& memo);

// Black below the horizon; the horizon itself is sky.
Rgb sky_above_horizon(const SkyModel& model, Vec3 direction, ViewRayMemo& memo);

// Below the horizon the sky fades into `ground` as exp(12 y) shrinks.
Rgb sky_with_ground(const SkyModel& model, Rgb ground, Vec3 direction, ViewRayMemo& memo);

}  // namespace ilvo

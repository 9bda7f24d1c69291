// Street furniture: the covered car, barriers, lamp post, utility cabinet,
// hydrant, manhole cover and air-conditioning unit.

#include <cmath>
#include <vector>

#include "asset_gen/noise.h"
#include "asset_gen/prop_models.h"
#include "asset_gen/prop_surfaces.h"

namespace ilvo::assets {
namespace {

using Profile = std::vector<ProfilePoint>;

// Local y along world +X, -X or +Z.
Frame axis_to_plus_x(Vec3 origin) { return turned(at(origin), 2, -90.0f); }
// Turning about axis 2 by +90 degrees, the opposite sign of the +X helper, points local y along
// -X. It is used for the hydrant's left outlet and the air-conditioner pipes.
Frame axis_to_minus_x(Vec3 origin) { return turned(at(origin), 2, 90.0f); }
// This matches `axle_along_z` in the small props and points local y along +Z.
Frame axis_to_plus_z(Vec3 origin) { return turned(at(origin), 0, 90.0f); }

// Height of the car's top over its length, t = 0 at the rear, 1 at the front:
// boot, rear window, roof, windscreen, bonnet.
float car_top(float t) {
    // `roof` climbs from 0 to 1 between t 0.2 and 0.36 and falls back between 0.6 and 0.74. At t =
    // 0.5 the height is 0.96 + 0.5 = 1.46. At t = 0 it is 0.96 (the boot). At t = 1 it is 0.96 -
    // 0.1 = 0.86, so the bonnet ends lower than the boot.
    const float roof = smoothstep(0.2f, 0.36f, t) * (1.0f - smoothstep(0.6f, 0.74f, t));
    return 0.96f + 0.5f * roof - 0.1f * smoothstep(0.75f, 1.0f, t);
}

}  // namespace

// The cover goes in part(0) and the four wheels in part(1). The cover is lofted from rings set at
// even steps of t along Z; each ring is a rounded box whose size follows `car_top` over the length
// and whose size shrinks to nothing at both ends.
Model covered_car() {
    Model m = make_model({
        {"car_cover",
         [](int size) {
             return tarpaulin(size, Rgb{0.36f, 0.42f, 0.48f}, 2001);
         }},
        {"car_tyre", [](int size) { return tyre_rubber(size, 2002); }},
    });
    // The cover: a loft of boxy rings along Z, front at +Z, hanging to 0.3 m.
    constexpr int RINGS = 48;
    constexpr int AROUND = 40;
    constexpr float LENGTH = 4.3f;
    constexpr float HEM = 0.3f;
    std::vector<std::vector<Vec3>> rows;
    for (int j = 0; j <= RINGS; ++j) {
        const float t = static_cast<float>(j) / static_cast<float>(RINGS);
        // `end` stays near 1 over most of the length and reaches 0 at t = 0 and t = 1, which
        // closes both ends. At t = 0.9, (0.8)^8 ≈ 0.168, so end ≈ sqrt(0.832) ≈ 0.91. `max` keeps
        // rounding from feeding sqrt a negative number.
        const float end = std::sqrt(std::max(0.0f, 1.0f - std::pow(2.0f * t - 1.0f, 8.0f)));
        const float top = car_top(t);
        const float centre = (HEM + top) * 0.5f;
        // Height is scaled by sqrt(end) and width by end, so the ends round off more in width than
        // in height. At t = 0.9 the height keeps about 0.95 of its value and the width 0.91.
        const float half_height = (top - HEM) * 0.5f * std::sqrt(end);
        const float half_width = 0.9f * end;
        std::vector<Vec3> ring;
        for (int i = 0; i < AROUND; ++i) {
            const float a = 2.0f * PI * static_cast<float>(i) / static_cast<float>(AROUND);
            const float c = std::cos(a);
            const float s = std::sin(a);
            // Superellipse of exponent 4: flat sides, rounded corners.
            const float x = half_width * std::copysign(std::sqrt(std::fabs(c)), c);
            const float y = centre + half_height * std::copysign(std::sqrt(std::fabs(s)), s);
            // Points above y = 0.95 are drawn in by up to 20%, with the full 20% from y = 1.45.
            // The roof edges, near 1.46, end at 80% of the width, like a cabin over the wider
            // body.
            const float cabin = 1.0f - 0.2f * smoothstep(0.95f, 1.45f, y);
            // The noise is sampled by position around the ring and along the length. It is scaled
            // by `end` so the wrinkles fade out where the rings close at the ends.
            const float wrinkle = 1.0f + 0.025f * gradient_noise(static_cast<float>(i) / AROUND, t, 8, 2003) * end;
            // Only the offset from the ring centre is wrinkled, so the hem and roof move together.
            // z runs from -2.15 at the rear to +2.15 at the front.
            ring.push_back({x * cabin * wrinkle, centre + (y - centre) * wrinkle, (t - 0.5f) * LENGTH});
        }
        rows.push_back(std::move(ring));
    }
    add_grid(m.part(0), rows, true, false, 1.0f);

    // This is a closed disc 0.62 across and 0.2 wide along its axle. Both faces come in to radius
    // 0.
    const Profile wheel = {{0.0f, -0.1f},  {0.24f, -0.1f},  {0.29f, -0.095f}, {0.31f, -0.07f},
                           {0.31f, 0.07f}, {0.29f, 0.095f}, {0.24f, 0.1f},    {0.0f, 0.1f}};
    for (const float x : {-0.78f, 0.78f}) {
        // The axle height of 0.31 equals the tyre radius, so the tyres touch y = 0, with the hem
        // at 0.3 just below the axles. The rear pair sits at z = -1.32 and the front pair at 1.28.
        for (const float z : {-1.32f, 1.28f}) add_lathe(m.part(1), axis_to_plus_x({x, 0.31f, z}), wheel, 32, 0.5f);
    }
    return m;
}

Model concrete_road_barrier() {
    Model m = make_model({{"barrier_concrete", [](int size) { return cast_concrete(size, 2101); }}});
    // The sloped safety-shape profile, 2 m long along X.
    const std::vector<Vec2> outline = {{-0.305f, 0.0f}, {0.305f, 0.0f},   {0.305f, 0.075f}, {0.23f, 0.33f},
                                       {0.075f, 0.81f}, {-0.075f, 0.81f}, {-0.23f, 0.33f},  {-0.305f, 0.075f}};
    // The outline is symmetric about x = 0: 0.61 wide at the foot, 0.15 at the top and 0.81 high.
    // Turning 90 degrees about Y lays its width across Z, so the extrusion runs along X.
    add_extrusion(m.part(0), turned(at({0.0f, 0.0f, 0.0f}), 1, 90.0f), outline, 1.0f, 1.0f);
    return m;
}

Model concrete_road_barrier_02() {
    Model m = make_model({
        {"barrier_striped", [](int size) { return striped_concrete(size, 2201); }},
        {"barrier_feet", [](int size) { return cast_concrete(size, 2202); }},
    });
    // A painted block with a chamfered top, 1.6 m along X, on two wide feet.
    const std::vector<Vec2> outline = {{-0.22f, 0.0f}, {0.22f, 0.0f}, {0.22f, 0.55f},
                                       {0.1f, 0.9f},   {-0.1f, 0.9f}, {-0.22f, 0.55f}};
    // The length argument is 0.8 here and 1.0 for the 2 m barrier, in step with the 1.6 m given
    // above.
    add_extrusion(m.part(0), turned(at({0.0f, 0.0f, 0.0f}), 1, 90.0f), outline, 0.8f, 1.0f);
    // The feet span y 0 to 0.12 at x = ±0.6 and reach 0.34 each side in Z, beyond the block's
    // 0.22, which steadies it.
    for (const float x : {-0.6f, 0.6f}) add_box(m.part(1), at({x, 0.06f, 0.0f}), {0.12f, 0.06f, 0.34f}, 1.0f);
    return m;
}

Model street_lamp() {
    Model m = make_model({
        {"lamp_paint",
         [](int size) {
             return painted_metal(size, Rgb{0.13f, 0.2f, 0.16f}, 0.3f, 2301);
         }},
        {"lamp_glass",
         [](int size) {
             return plain(size, Rgb{0.86f, 0.82f, 0.68f}, 0.12f, 0.0f, 2302);
         }},
    });
    // A post-top lantern: base, tapered pole, hexagonal glass, roof and finial.
    const Profile pole = {{0.0f, 0.0f},   {0.17f, 0.0f},  {0.17f, 0.0f},  {0.17f, 0.08f}, {0.17f, 0.08f}, {0.14f, 0.1f},
                          {0.13f, 0.45f}, {0.13f, 0.45f}, {0.09f, 0.5f},  {0.075f, 0.6f}, {0.06f, 3.9f},  {0.06f, 3.9f},
                          {0.09f, 3.92f}, {0.09f, 3.97f}, {0.09f, 3.97f}, {0.0f, 3.97f}};
    // As in the other profiles, a point is doubled at each sharp corner, such as the base's top
    // edge at (0.17, 0.08). The pole tapers from 0.075 to 0.06 up to 3.9 m, then a collar runs to
    // 3.97 m.
    add_lathe(m.part(0), at({}), pole, 20, 1.0f);
    const Profile glass = {{0.0f, 3.97f},  {0.12f, 3.97f}, {0.12f, 3.97f},
                           {0.19f, 4.42f}, {0.19f, 4.42f}, {0.0f, 4.42f}};
    // Six steps around make the glass hexagonal. It flares from radius 0.12 at 3.97 m, where the
    // pole ends, to 0.19 at 4.42 m.
    add_lathe(m.part(1), at({}), glass, 6, 1.0f);
    const Profile roof = {{0.0f, 4.42f},  {0.25f, 4.42f}, {0.25f, 4.42f}, {0.25f, 4.46f}, {0.25f, 4.46f},
                          {0.05f, 4.66f}, {0.05f, 4.66f}, {0.05f, 4.72f}, {0.05f, 4.72f}, {0.0f, 4.72f}};
    // The roof also uses six sides, so its faces line up with the glass. Its eave overhangs to
    // 0.25 and it rises to a 0.05 stub ending at 4.72 m, where the finial starts.
    add_lathe(m.part(0), at({}), roof, 6, 1.0f);
    const Profile finial = {{0.0f, 4.72f}, {0.03f, 4.74f}, {0.035f, 4.78f}, {0.02f, 4.82f}, {0.0f, 4.84f}};
    add_lathe(m.part(0), at({}), finial, 10, 1.0f);
    return m;
}

Model utility_box() {
    Model m = make_model({
        {"cabinet_paint",
         [](int size) {
             return painted_metal(size, Rgb{0.5f, 0.55f, 0.48f}, 0.35f, 2401);
         }},
        {"cabinet_plinth", [](int size) { return cast_concrete(size, 2402); }},
        {"cabinet_fittings", [](int size) { return plain(size, grey(0.2f), 0.5f, 1.0f, 2403); }},
    });
    // The plinth spans y 0 to 0.12, and the cabinet above spans 0.12 to 1.22, so it stands on the
    // plinth.
    add_box(m.part(1), at({0.0f, 0.06f, 0.0f}), {0.42f, 0.06f, 0.22f}, 1.0f);
    add_box(m.part(0), at({0.0f, 0.67f, 0.0f}), {0.38f, 0.55f, 0.18f}, 1.0f);
    // A rain roof sloping to the back, two doors and their handles.
    add_box(m.part(0), turned(at({0.0f, 1.245f, 0.0f}), 0, -3.0f), {0.41f, 0.025f, 0.215f}, 1.0f);
    for (const float x : {-0.19f, 0.19f}) {
        // Each door runs from the cabinet face at z = 0.18 out to 0.192. The two doors meet near x
        // = 0 with a 14 mm gap.
        add_box(m.part(0), at({x, 0.67f, 0.186f}), {0.183f, 0.5f, 0.006f}, 1.0f);
        // Scaling x by 0.16 puts the handles at x = ±0.03, just either side of the door gap. They
        // sit at z 0.19 to 0.206, on the door faces.
        add_box(m.part(2), at({x * 0.16f, 0.75f, 0.198f}), {0.008f, 0.04f, 0.008f}, 1.0f);
    }
    return m;
}

Model fire_hydrant() {
    Model m = make_model({
        {"hydrant_paint",
         [](int size) {
             return painted_metal(size, Rgb{0.62f, 0.1f, 0.07f}, 0.35f, 2501);
         }},
    });
    const Profile body = {{0.0f, 0.0f},   {0.16f, 0.0f},   {0.16f, 0.0f},  {0.16f, 0.04f}, {0.16f, 0.04f},
                          {0.12f, 0.05f}, {0.115f, 0.06f}, {0.11f, 0.5f},  {0.11f, 0.5f},  {0.14f, 0.51f},
                          {0.14f, 0.55f}, {0.14f, 0.55f},  {0.12f, 0.56f}, {0.11f, 0.62f}, {0.085f, 0.68f},
                          {0.05f, 0.71f}, {0.0f, 0.715f}};
    add_lathe(m.part(0), at({}), body, 24, 1.0f);
    const Profile nut = {{0.0f, 0.7f}, {0.032f, 0.7f}, {0.032f, 0.7f}, {0.032f, 0.76f}, {0.032f, 0.76f}, {0.0f, 0.76f}};
    // Five steps around give the nut a pentagonal shape. It starts at 0.7, inside the dome that
    // tops out at 0.715.
    add_lathe(m.part(0), at({}), nut, 5, 1.0f);
    // Two hose outlets to the sides and the larger pumper outlet to the front.
    const Profile outlet = {{0.0f, 0.08f},   {0.045f, 0.08f}, {0.045f, 0.08f}, {0.045f, 0.15f}, {0.045f, 0.15f},
                            {0.055f, 0.15f}, {0.055f, 0.18f}, {0.055f, 0.18f}, {0.0f, 0.18f}};
    // The outlet profile starts 0.08 from the centre, inside the 0.11 barrel, so the stub comes
    // out of the wall without a gap. Its wider cap runs from 0.15 to 0.18.
    add_lathe(m.part(0), axis_to_plus_x({0.0f, 0.4f, 0.0f}), outlet, 12, 1.0f);
    add_lathe(m.part(0), axis_to_minus_x({0.0f, 0.4f, 0.0f}), outlet, 12, 1.0f);
    const Profile pumper = {{0.0f, 0.08f},   {0.065f, 0.08f}, {0.065f, 0.08f}, {0.065f, 0.16f}, {0.065f, 0.16f},
                            {0.075f, 0.16f}, {0.075f, 0.2f},  {0.075f, 0.2f},  {0.0f, 0.2f}};
    // The pumper sits lower, at 0.36, and is larger (cap radius 0.075) than the side outlets.
    add_lathe(m.part(0), axis_to_plus_z({0.0f, 0.36f, 0.0f}), pumper, 12, 1.0f);
    return m;
}

Model water_manhole_cover() {
    Model m = make_model({{"manhole_iron", [](int size) { return manhole_cover_pattern(size, 2601); }}});
    // A disc 0.62 m across and 4 cm thick; the pattern covers its top once.
    const Profile disc = {{0.0f, 0.0f},   {0.3f, 0.0f},  {0.3f, 0.0f},  {0.31f, 0.01f}, {0.31f, 0.03f},
                          {0.31f, 0.03f}, {0.3f, 0.04f}, {0.3f, 0.04f}, {0.0f, 0.04f}};
    add_lathe(m.part(0), at({}), disc, 48, 1.0f);
    // A scale of 1/0.62 stretches the cover's full width to one texture width, so the pattern
    // fills its top once.
    project_uvs(m.part(0), 0, {}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 1.0f / 0.62f);
    return m;
}

Model exterior_aircon_unit() {
    Model m = make_model({
        {"aircon_casing",
         [](int size) {
             return painted_metal(size, Rgb{0.82f, 0.82f, 0.78f}, 0.15f, 2701);
         }},
        {"aircon_grille", [](int size) { return fan_grille(size, 2702); }},
        {"aircon_bracket", [](int size) { return galvanised_steel(size, 2703); }},
    });
    // The casing spans 0.8 wide, y 0.05 to 0.6, and z -0.15 to 0.15. Its front face is at z =
    // 0.15, where the grille sits.
    add_box(m.part(0), at({0.0f, 0.325f, 0.0f}), {0.4f, 0.275f, 0.15f}, 1.0f);
    // The fan behind its round grille on the front (+Z), vent slats beside it.
    const Vec3 fan_centre{-0.1f, 0.325f, 0.15f};
    const Profile grille = {{0.0f, 0.0f},    {0.21f, 0.0f},   {0.21f, 0.0f},
                            {0.21f, 0.012f}, {0.21f, 0.012f}, {0.0f, 0.012f}};
    add_lathe(m.part(1), axis_to_plus_z(fan_centre), grille, 40, 1.0f);
    // One texture width spans 1/0.42, the grille's diameter. v follows -Y, so the picture runs
    // downward on the face.
    project_uvs(m.part(1), 0, fan_centre, {1.0f, 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 1.0f / 0.42f);
    for (int k = 0; k < 7; ++k) {
        const float y = 0.14f + 0.06f * static_cast<float>(k);
        // The seven slats climb from y = 0.14 to 0.5 at x = 0.25, right of the fan, which reaches
        // x = 0.11. Each is tilted 30 degrees about X.
        add_box(m.part(2), turned(at({0.25f, y, 0.158f}), 0, 30.0f), {0.11f, 0.012f, 0.004f}, 0.5f);
    }
    // The brackets reach 0.17 in Z, beyond the casing's 0.15 depth, and carry it 0.05 above the
    // ground.
    for (const float x : {-0.3f, 0.3f}) add_box(m.part(2), at({x, 0.025f, 0.0f}), {0.03f, 0.025f, 0.17f}, 0.5f);
    const Profile pipe = {{0.0f, 0.0f},    {0.012f, 0.0f},  {0.012f, 0.0f},
                          {0.012f, 0.06f}, {0.012f, 0.06f}, {0.0f, 0.06f}};
    // The two pipe stubs leave the left face at x = -0.4, 4 cm either side of centre, and stick
    // out 6 cm along -X.
    for (const float z : {-0.04f, 0.04f}) add_lathe(m.part(2), axis_to_minus_x({-0.4f, 0.15f, z}), pipe, 10, 0.5f);
    return m;
}

}  // namespace ilvo::assets

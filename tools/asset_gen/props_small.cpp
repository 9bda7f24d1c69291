// Loose objects: bin, tyre, barrel stove, rubbish bag, cardboard box, dead
// tree trunk, wheel rim and cement bag.

#include <cmath>
#include <vector>

#include "asset_gen/noise.h"
#include "asset_gen/prop_models.h"
#include "asset_gen/prop_surfaces.h"

namespace ilvo::assets {
namespace {

using Profile = std::vector<ProfilePoint>;

// Local y along world +Z: wheels stand upright with their axle along Z.
Frame axle_along_z(Vec3 origin) { return turned(at(origin), 0, 90.0f); }

// A closed loop around a thin shell: `outer` from one end to the other, then
// back along the same points moved `thickness` towards the axis. The outer
// side must run in the direction that keeps the loop counter-clockwise.
Profile shell(const Profile& outer, float thickness) {
    Profile loop = outer;
    loop.push_back(outer.back());
    for (auto it = outer.rbegin(); it != outer.rend(); ++it) {
        const ProfilePoint inner{it->r - thickness, it->y};
        if (it == outer.rbegin()) {
            loop.push_back(inner);
            loop.push_back(inner);
            continue;
        }
        loop.push_back(inner);
    }
    loop.push_back(loop.back());
    loop.push_back(outer.front());
    return loop;
}

// Rings of a lathe-like solid whose radius varies around it.
std::vector<std::vector<Vec3>> lumpy_rings(const Profile& profile, int around,
                                           float (*radius)(float angle, float y, float r)) {
    std::vector<std::vector<Vec3>> rows;
    for (const ProfilePoint p : profile) {
        std::vector<Vec3> ring;
        for (int i = 0; i < around; ++i) {
            const float a = 2.0f * PI * static_cast<float>(i) / static_cast<float>(around);
            const float r = radius(a, p.y, p.r);
            ring.push_back({r * std::cos(a), p.y, -r * std::sin(a)});
        }
        rows.push_back(std::move(ring));
    }
    return rows;
}

}  // namespace

Model metal_trash_can() {
    Model m = make_model({{"bin_steel", [](int size) { return galvanised_steel(size, 3001); }}});
    // Ribbed drum with a rolled rim and a domed lid.
    const Profile body = {{0.0f, 0.0f},    {0.25f, 0.0f},   {0.25f, 0.0f},   {0.255f, 0.02f}, {0.26f, 0.2f},
                          {0.272f, 0.21f}, {0.262f, 0.22f}, {0.266f, 0.45f}, {0.278f, 0.46f}, {0.268f, 0.47f},
                          {0.272f, 0.7f},  {0.284f, 0.71f}, {0.274f, 0.72f}, {0.276f, 0.85f}, {0.276f, 0.85f},
                          {0.29f, 0.855f}, {0.29f, 0.88f},  {0.29f, 0.88f},  {0.27f, 0.885f}, {0.2f, 0.925f},
                          {0.1f, 0.95f},   {0.0f, 0.955f}};
    add_lathe(m.part(0), at({}), body, 32, 1.0f);
    add_box(m.part(0), at({0.0f, 0.99f, 0.0f}), {0.08f, 0.012f, 0.015f}, 0.5f);
    for (const float x : {-0.065f, 0.065f}) add_box(m.part(0), at({x, 0.97f, 0.0f}), {0.01f, 0.025f, 0.012f}, 0.5f);
    for (const float x : {-0.29f, 0.29f}) add_box(m.part(0), at({x, 0.76f, 0.0f}), {0.015f, 0.012f, 0.06f}, 0.5f);
    return m;
}

Model old_tyre() {
    Model m = make_model({{"tyre_rubber", [](int size) { return tyre_rubber(size, 3101); }}});
    // Cross-section loop: down the bore, out along one sidewall, across the
    // tread and back in along the other.
    const Profile loop = {{0.2f, 0.0f},     {0.2f, -0.06f},  {0.215f, -0.09f}, {0.26f, -0.1f},  {0.3f, -0.105f},
                          {0.32f, -0.095f}, {0.33f, -0.07f}, {0.33f, 0.07f},   {0.32f, 0.095f}, {0.3f, 0.105f},
                          {0.26f, 0.1f},    {0.215f, 0.09f}, {0.2f, 0.06f},    {0.2f, 0.0f}};
    add_lathe(m.part(0), axle_along_z({0.0f, 0.33f, 0.0f}), loop, 48, 0.5f);
    return m;
}

Model barrel_stove() {
    Model m = make_model({
        {"drum_rust", [](int size) { return rusted_steel(size, 3201); }},
        {"stove_soot", [](int size) { return painted_metal(size, grey(0.09f), 0.5f, 3202); }},
    });
    // An oil drum with rolling hoops, a door at the front and a flue at the back.
    const Profile drum = {{0.0f, 0.0f},    {0.28f, 0.0f},   {0.28f, 0.0f},   {0.285f, 0.01f}, {0.285f, 0.29f},
                          {0.297f, 0.3f},  {0.285f, 0.31f}, {0.285f, 0.58f}, {0.297f, 0.59f}, {0.285f, 0.6f},
                          {0.285f, 0.87f}, {0.28f, 0.88f},  {0.28f, 0.88f},  {0.0f, 0.88f}};
    add_lathe(m.part(0), at({}), drum, 32, 1.0f);
    add_box(m.part(1), at({0.0f, 0.2f, 0.282f}), {0.14f, 0.1f, 0.012f}, 0.5f);
    add_box(m.part(1), at({0.09f, 0.2f, 0.3f}), {0.012f, 0.03f, 0.012f}, 0.5f);
    const Profile flue = {{0.0f, 0.0f},    {0.065f, 0.0f},  {0.065f, 0.0f},
                          {0.065f, 0.62f}, {0.065f, 0.62f}, {0.0f, 0.62f}};
    add_lathe(m.part(1), at({0.0f, 0.87f, -0.13f}), flue, 16, 0.5f);
    return m;
}

Model trashbag() {
    Model m = make_model({{"bag_plastic", [](int size) { return black_plastic(size, 3301); }}});
    // A lumpy sack on a flat bottom, gathered into a tied neck with a ruffled tuft.
    const Profile outline = {{0.0f, 0.0f},   {0.15f, 0.0f},  {0.22f, 0.04f}, {0.26f, 0.12f}, {0.27f, 0.22f},
                             {0.25f, 0.32f}, {0.19f, 0.41f}, {0.1f, 0.47f},  {0.045f, 0.5f}, {0.035f, 0.52f},
                             {0.07f, 0.56f}, {0.06f, 0.6f},  {0.0f, 0.61f}};
    const auto rows = lumpy_rings(outline, 32, [](float angle, float y, float r) {
        const float t = angle / (2.0f * PI);
        const float lumps = 1.0f + 0.12f * gradient_noise(t, y * 1.6f, 5, 3302);
        const float ruffle = y > 0.53f ? 1.0f + 0.35f * std::sin(angle * 6.0f) : 1.0f;
        return r * lumps * ruffle;
    });
    add_grid(m.part(0), rows, true, false, 0.6f);
    return m;
}

Model cardboard_box() {
    Model m = make_model({
        {"cardboard", [](int size) { return cardboard(size, 3401); }},
        {"packing_tape",
         [](int size) {
             return plain(size, Rgb{0.72f, 0.6f, 0.42f}, 0.35f, 0.0f, 3402);
         }},
    });
    add_box(m.part(0), at({0.0f, 0.18f, 0.0f}), {0.25f, 0.18f, 0.2f}, 0.5f);
    // Tape along the closed flaps and down the two ends.
    add_box(m.part(1), at({0.0f, 0.3615f, 0.0f}), {0.03f, 0.0015f, 0.2015f}, 0.5f);
    for (const float z : {-0.2015f, 0.2015f}) add_box(m.part(1), at({0.0f, 0.3f, z}), {0.03f, 0.06f, 0.0015f}, 0.5f);
    return m;
}

Model dead_tree_trunk() {
    Model m = make_model({
        {"bark", [](int size) { return bark(size, 3501); }},
        {"dead_wood", [](int size) { return dead_wood(size, 3502); }},
    });
    // A leaning trunk with a root flare and a broken, splintered top.
    constexpr int AROUND = 20;
    constexpr int RINGS = 24;
    constexpr float HEIGHT = 3.4f;
    auto centre_at = [](float y) { return Vec3{0.08f * std::sin(y * 0.9f), y, 0.05f * y / HEIGHT}; };
    auto radius_at = [](float a, float y) {
        const float taper = 0.2f * (1.0f - 0.45f * y / HEIGHT) + 0.16f * std::exp(-y / 0.2f);
        const float roots = 1.0f + 0.3f * std::max(0.0f, std::sin(a * 5.0f)) * std::exp(-y / 0.15f);
        return taper * roots * (1.0f + 0.1f * gradient_noise(a / (2.0f * PI), y / HEIGHT, 6, 3503));
    };
    std::vector<std::vector<Vec3>> trunk;
    for (int j = 0; j <= RINGS; ++j) {
        const float t = static_cast<float>(j) / static_cast<float>(RINGS);
        std::vector<Vec3> ring;
        for (int i = 0; i < AROUND; ++i) {
            const float a = 2.0f * PI * static_cast<float>(i) / static_cast<float>(AROUND);
            // The top ring is jagged where the trunk snapped.
            const float jag = j == RINGS ? 0.25f * hash_unit(hash_cell(i, 0, 3504)) : 0.0f;
            const float y = t * HEIGHT + jag;
            const float r = radius_at(a, y);
            ring.push_back(centre_at(y) + Vec3{r * std::cos(a), 0.0f, -r * std::sin(a)});
        }
        trunk.push_back(std::move(ring));
    }
    add_grid(m.part(0), trunk, true, false, 1.0f);

    // The broken top: from the jagged rim down into a hollow.
    const std::vector<Vec3>& rim = trunk.back();
    const Vec3 hollow = centre_at(HEIGHT - 0.05f);
    std::vector<Vec3> inner;
    for (const Vec3 p : rim) inner.push_back(lerp(hollow, p, 0.5f) + Vec3{0.0f, 0.03f, 0.0f});
    add_grid(m.part(1), {rim, inner, std::vector<Vec3>(AROUND, hollow)}, true, false, 0.5f);

    // Three short broken-off branches, kept close so the tree stays narrow.
    const Profile branch = {{0.07f, 0.0f}, {0.06f, 0.3f}, {0.045f, 0.5f}, {0.025f, 0.62f}, {0.0f, 0.64f}};
    const float heights[] = {1.7f, 2.4f, 2.9f};
    const float yaws[] = {20.0f, 150.0f, 260.0f};
    for (int k = 0; k < 3; ++k) {
        const Frame base = turned(turned(at(centre_at(heights[k])), 1, yaws[k]), 2, -50.0f);
        add_lathe(m.part(0), base, branch, 10, 0.5f);
    }
    return m;
}

Model rusted_wheel_rim() {
    Model m = make_model({{"rim_rust", [](int size) { return rusted_steel(size, 3601); }}});
    // The rim band: flanges, bead seats and the drop centre, 5 mm thick.
    const Profile band = {{0.215f, -0.095f}, {0.2f, -0.085f}, {0.2f, -0.06f}, {0.165f, -0.035f},
                          {0.165f, 0.035f},  {0.2f, 0.06f},   {0.2f, 0.085f}, {0.215f, 0.095f}};
    const Frame frame = axle_along_z({0.0f, 0.215f, 0.0f});
    add_lathe(m.part(0), frame, shell(band, 0.005f), 40, 0.5f);
    // The dished centre disc with its hub hole.
    const Profile disc = {{0.04f, 0.039f},  {0.07f, 0.039f}, {0.1f, 0.024f},  {0.167f, 0.014f},
                          {0.167f, 0.014f}, {0.167f, 0.02f}, {0.167f, 0.02f}, {0.1f, 0.03f},
                          {0.07f, 0.045f},  {0.04f, 0.045f}, {0.04f, 0.045f}, {0.04f, 0.039f}};
    add_lathe(m.part(0), frame, disc, 40, 0.5f);
    return m;
}

Model cement_bag() {
    Model m = make_model({{"cement_sack", [](int size) { return cement_sack_print(size, 3701); }}});
    // A filled sack lying flat: puffed top, flat bottom, seams all round.
    constexpr int ALONG = 24;
    constexpr int ACROSS = 16;
    constexpr float HALF_X = 0.3f;
    constexpr float HALF_Z = 0.2f;
    auto fullness = [](float s) { return std::pow(std::max(0.0f, 1.0f - std::pow(std::fabs(s), 6.0f)), 0.4f); };
    std::vector<std::vector<Vec3>> top;
    std::vector<std::vector<Vec3>> bottom;
    for (int j = 0; j <= ACROSS; ++j) {
        const float sz = 2.0f * static_cast<float>(j) / ACROSS - 1.0f;
        std::vector<Vec3> top_row;
        std::vector<Vec3> bottom_row;
        for (int i = 0; i <= ALONG; ++i) {
            const float sx = 2.0f * static_cast<float>(i) / ALONG - 1.0f;
            const float f = fullness(sx) * fullness(sz);
            const float creases = 0.006f * gradient_noise(sx * 0.5f + 0.5f, sz * 0.5f + 0.5f, 4, 3702) * f;
            top_row.push_back({sx * HALF_X, 0.05f + 0.085f * f + creases, sz * HALF_Z});
            bottom_row.push_back({sx * HALF_X, std::max(0.0f, 0.05f - 0.06f * f), sz * HALF_Z});
        }
        top.push_back(std::move(top_row));
        bottom.push_back(std::move(bottom_row));
    }
    add_grid(m.part(0), top, false, true, 0.6f);
    add_grid(m.part(0), bottom, false, false, 0.6f);
    project_uvs(m.part(0), 0, {}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 1.0f / 0.6f);
    return m;
}

}  // namespace ilvo::assets

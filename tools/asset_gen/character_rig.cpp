/*
 * Builds the two characters from body measurements. skeleton turns a BodyShape into a joint list
 * whose rest translations joint_world sums into bind-pose positions. The add_* helpers place tubes
 * and ellipsoids at those positions through a PartBuilder, which appends vertices, normals, UVs,
 * skin influences and indices to one SkinnedPart, and TubeSkin callbacks choose each vertex's
 * joints and weights. sam_rig and maya_rig create one part per material, fill each through its
 * builder, then move the parts into the rig; the joints must be set before any geometry, since
 * Body looks their positions up in the rig.
 */
#include "asset_gen/character_rig.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace ilvo::assets {
namespace {

// Lengths in metres; each body differs, so the clips of one are retargeted
// onto the other with a pelvis ratio other than 1.
struct BodyShape {
    // SAM and MAYA fill these fields by position, so reordering them changes both bodies unless
    // both initialisers are rewritten.
    float pelvis_height;
    float hip_half_width;
    float thigh;
    float calf;
    float ankle;
    float toe_reach;
    float spine1;
    float spine2;
    float neck;
    float head;
    float shoulder_half_width;
    float upper_arm;
    float forearm;
    float head_radius;
    float chest_radius;
    float waist_radius;
    float hip_radius;
    float thigh_radius;
    float calf_radius;
    float arm_radius;
};

// Sam's leg chain puts the foot joint at 0.98 − 0.05 − 0.45 − 0.40 = 0.08 m, his ankle height.
constexpr BodyShape SAM{0.98f,  0.095f, 0.45f, 0.40f,  0.08f,  0.13f,  0.10f,  0.18f,  0.20f,  0.10f,
                        0.165f, 0.29f,  0.26f, 0.115f, 0.150f, 0.135f, 0.150f, 0.085f, 0.058f, 0.052f};
constexpr BodyShape MAYA{0.90f,  0.090f, 0.42f, 0.37f,  0.075f, 0.12f,  0.09f,  0.16f,  0.18f,  0.09f,
                         0.150f, 0.26f,  0.23f, 0.108f, 0.130f, 0.110f, 0.155f, 0.080f, 0.052f, 0.044f};

constexpr int AROUND = 24;      // vertices around a limb or torso ring
constexpr float RING = 0.025f;  // metres between rings along a limb

// Joints are pushed so every parent comes before its children: 0 Root, 1 pelvis, 2–5 the spine,
// neck and head, 6–9 the left arm, 10–13 the right, 14–17 the left leg and 18–21 the right, 22 in
// all. Left is +x and right −x. Parents are given as indices, so the hard-coded 1 and 3 in the
// lambdas depend on this order.
std::vector<RigJoint> skeleton(const BodyShape& s) {
    std::vector<RigJoint> joints{
        {"Root", -1, {}},
        {"pelvis", 0, {0.0f, s.pelvis_height, 0.0f}},
        {"spine_01", 1, {0.0f, s.spine1, 0.0f}},
        {"spine_02", 2, {0.0f, s.spine2, 0.0f}},
        {"neck", 3, {0.0f, s.neck, 0.0f}},
        {"head", 4, {0.0f, s.head, 0.0f}},
    };
    const auto side = [&](const char* suffix, float x) {
        const std::string sx(suffix);
        const int spine2 = 3;
        // Read before the push, so the clavicle's index lets its children name it by offset. The
        // clavicle's 0.03 sideways step is taken back off the upper arm's, so the shoulder lands
        // at shoulder_half_width from the centre line.
        const int clavicle = static_cast<int>(joints.size());
        joints.push_back({"clavicle" + sx, spine2, {x * 0.03f, s.neck * 0.8f, 0.0f}});
        joints.push_back({"upperarm" + sx, clavicle, {x * (s.shoulder_half_width - 0.03f), 0.0f, 0.0f}});
        // The arms hang straight down in the rest pose, the lower arm and hand below the shoulder
        // along −y.
        joints.push_back({"lowerarm" + sx, clavicle + 1, {0.0f, -s.upper_arm, 0.0f}});
        joints.push_back({"hand" + sx, clavicle + 2, {0.0f, -s.forearm, 0.0f}});
    };
    side("_l", 1.0f);
    side("_r", -1.0f);
    const auto leg = [&](const char* suffix, float x) {
        const std::string sx(suffix);
        const int thigh = static_cast<int>(joints.size());
        joints.push_back({"thigh" + sx, 1, {x * s.hip_half_width, -0.05f, 0.0f}});
        joints.push_back({"calf" + sx, thigh, {0.0f, -s.thigh, 0.0f}});
        joints.push_back({"foot" + sx, thigh + 1, {0.0f, -s.calf, 0.0f}});
        // The ball sits below the ankle by 60% of the ankle height and forward by toe_reach along
        // +z, the facing direction.
        joints.push_back({"ball" + sx, thigh + 2, {0.0f, -s.ankle * 0.6f, s.toe_reach}});
    };
    leg("_l", 1.0f);
    leg("_r", -1.0f);
    return joints;
}

// Up to four joints and their weights for one vertex, matching the VEC4 JOINTS_0 and WEIGHTS_0
// attributes; unused slots keep joint 0 with weight 0.
struct Influence {
    std::array<std::uint8_t, 4> joints{};
    std::array<float, 4> weights{};
};

Influence single(std::size_t joint) { return {{static_cast<std::uint8_t>(joint), 0, 0, 0}, {1.0f, 0.0f, 0.0f, 0.0f}}; }

// The weights sum to 1: b gets wb and a the rest, so wb = 0.5 splits a vertex evenly.
Influence pair(std::size_t a, std::size_t b, float wb) {
    return {{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), 0, 0}, {1.0f - wb, wb, 0.0f, 0.0f}};
}

// The joints of a tube's vertex from its place along the tube (0 to 1) and
// its direction from the axis.
using TubeSkin = std::function<Influence(float, Vec3)>;

// Along a bone from joint a to its child b: a alone in the middle, shared
// with b near the end and with a's parent p near the start.
TubeSkin bone(std::size_t p, std::size_t a, std::size_t b) {
    // a takes whatever wb and wp leave, so the three weights sum to 1. a may equal p, as in the
    // lowest torso tube, and that joint then receives both shares through two slots.
    return [=](float t, Vec3) {
        const float wb = 0.5f * smoothstep(0.7f, 1.0f, t);
        const float wp = 0.5f * (1.0f - smoothstep(0.0f, 0.3f, t));
        return Influence{{static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(p), 0},
                         {1.0f - wb - wp, wb, wp, 0.0f}};
    };
}

class PartBuilder {
public:
    // Keeps a reference to the part, which must outlive the builder. Each shape appends to the
    // part's parallel vectors and numbers its indices from the vertex count before it, so several
    // shapes can share one part.
    explicit PartBuilder(SkinnedPart& part) : part_(part) {}

    // A tube from a to b, radius ra to rb, its cross-section stretched by
    // (wide, deep) across the axis; texture v runs along it in metres.
    void tube(Vec3 a, Vec3 b, float ra, float rb, float wide, float deep, const TubeSkin& skin) {
        const Vec3 axis = b - a;
        const float len = length(axis);
        const Vec3 d = axis * (1.0f / len);
        // The reference must not be nearly parallel to the axis, so the cross product below has a
        // usable length: z for most axes, x when the axis lies within about 26° of ±z.
        const Vec3 ref = std::fabs(d.z) < 0.9f ? Vec3{0.0f, 0.0f, 1.0f} : Vec3{1.0f, 0.0f, 0.0f};
        const Vec3 e1 = normalize(cross(ref, d));
        // d and e1 are unit and perpendicular, so e2 is unit without normalising.
        const Vec3 e2 = cross(d, e1);
        // At least one ring every 2.5 cm and never fewer than two; a 0.26 m forearm gets
        // ceil(10.4) = 11 rings, i.e. 12 rows of 25 vertices.
        const int rings = std::max(2, static_cast<int>(std::ceil(len / RING)));
        const auto first = static_cast<std::uint32_t>(part_.positions.size());
        for (int j = 0; j <= rings; ++j) {
            const float t = static_cast<float>(j) / static_cast<float>(rings);
            // The radius goes linearly from ra to rb and bulges by up to 6% at mid-length;
            // sin(PI·t) is 0 at both ends, so the tube still meets ra and rb there.
            const float r = lerp(ra, rb, t) * (1.0f + 0.06f * std::sin(PI * t));
            // Each ring has AROUND + 1 vertices. The last repeats the first position (i % AROUND)
            // but with u = 1, so the texture seam gets its own vertices instead of u wrapping from
            // 1 back to 0.
            for (int i = 0; i <= AROUND; ++i) {
                const float phi = 2.0f * PI * static_cast<float>(i % AROUND) / static_cast<float>(AROUND);
                const Vec3 radial = e1 * (std::cos(phi) * wide) + e2 * (std::sin(phi) * deep);
                const Influence influence = skin(t, radial);
                // The normal divides by wide and deep instead of multiplying. That gives the
                // gradient of the stretched ellipse, so the normal stays perpendicular to the
                // surface. v is t·len·4, so the 0.26 m forearm runs v from 0 to 1.04.
                add_vertex(a + d * (len * t) + radial * r,
                           normalize(e1 * (std::cos(phi) / wide) + e2 * (std::sin(phi) / deep)),
                           {static_cast<float>(i) / static_cast<float>(AROUND), t * len * 4.0f}, influence);
            }
        }
        grid(first, rings, AROUND + 1);
    }

    // An ellipsoid (or its cap down to polar angle theta_max) about centre.
    void ellipsoid(Vec3 centre, Vec3 radii, int rings, int around, float theta_max,
                   const std::function<Influence(Vec3)>& skin) {
        const auto first = static_cast<std::uint32_t>(part_.positions.size());
        for (int j = 0; j <= rings; ++j) {
            // theta runs from 0 at the +y pole to theta_max; PI closes the shape at the −y pole,
            // while a smaller value leaves the bottom open, as the hair's 0.55·PI cap does.
            const float theta = theta_max * static_cast<float>(j) / static_cast<float>(rings);
            for (int i = 0; i <= around; ++i) {
                const float phi = 2.0f * PI * static_cast<float>(i % around) / static_cast<float>(around);
                const Vec3 unit{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
                const Vec3 p{unit.x * radii.x, unit.y * radii.y, unit.z * radii.z};
                // Dividing the unit direction by the radii gives the ellipsoid's surface gradient,
                // hence a correct normal for unequal radii.
                const Vec3 n = normalize({unit.x / radii.x, unit.y / radii.y, unit.z / radii.z});
                // The skin callback gets the unscaled unit direction, so it can weight by side or
                // front/back whatever the size.
                add_vertex(centre + p, n, {static_cast<float>(i) / static_cast<float>(around), theta / PI}, skin(unit));
            }
        }
        grid(first, rings, around + 1);
    }

private:
    // The five attribute vectors grow together, one entry per vertex, which primitive_json relies
    // on when it uses the position count for all of them.
    void add_vertex(Vec3 p, Vec3 n, Vec2 uv, const Influence& influence) {
        part_.positions.push_back(p);
        part_.normals.push_back(n);
        part_.uvs.push_back(uv);
        part_.joints.push_back(influence.joints);
        part_.weights.push_back(influence.weights);
    }

    // Quads between consecutive rows of `columns` vertices, wound
    // counter-clockwise seen from outside.
    void grid(std::uint32_t first, int rows, int columns) {
        for (int j = 0; j < rows; ++j) {
            for (int i = 0; i + 1 < columns; ++i) {
                const std::uint32_t a = first + static_cast<std::uint32_t>(j * columns + i);
                const std::uint32_t b = a + 1;
                const std::uint32_t c = a + static_cast<std::uint32_t>(columns);
                const std::uint32_t d = c + 1;
                part_.indices.insert(part_.indices.end(), {a, b, c, b, d, c});
            }
        }
    }

    SkinnedPart& part_;
};

// Looks joints up by name in a rig it references, so the rig's joints must be in place before a
// Body is used, and the rig must outlive it.
struct Body {
    const CharacterRig& rig;
    std::size_t j(const char* name) const { return joint_index(rig, name); }
    Vec3 at(const char* name) const { return joint_world(rig, j(name)); }
};

void add_head(PartBuilder& b, const Body& body, const BodyShape& s) {
    const Vec3 head = body.at("head");
    // The centre is raised by 0.95 of the vertical radius, so the bottom pole dips 5% of the
    // radius below the head joint; the whole head follows the head joint alone.
    b.ellipsoid(head + Vec3{0.0f, s.head_radius * 0.95f, 0.01f},
                {s.head_radius * 0.85f, s.head_radius, s.head_radius * 0.95f}, 20, 32, PI,
                [&](Vec3) { return single(body.j("head")); });
    // The neck tube runs 3 cm past the head joint into the skull and blends from spine_02 at its
    // base to head at its top.
    b.tube(body.at("neck"), head + Vec3{0.0f, 0.03f, 0.0f}, 0.055f, 0.05f, 1.0f, 1.0f,
           bone(body.j("spine_02"), body.j("neck"), body.j("head")));
}

void add_forearms_and_hands(PartBuilder& b, const Body& body, const BodyShape& s) {
    for (const char* side : {"_l", "_r"}) {
        const std::string sx(side);
        const std::size_t upper = body.j(("upperarm" + sx).c_str());
        const std::size_t lower = body.j(("lowerarm" + sx).c_str());
        const std::size_t hand = body.j(("hand" + sx).c_str());
        // The forearm blends with the upper arm near the elbow and with the hand near the wrist.
        b.tube(body.at(("lowerarm" + sx).c_str()), body.at(("hand" + sx).c_str()), s.arm_radius * 0.9f,
               s.arm_radius * 0.7f, 1.0f, 1.0f, bone(upper, lower, hand));
        // The hand is a rigid ellipsoid hanging 7 cm below the hand joint.
        b.ellipsoid(body.at(("hand" + sx).c_str()) + Vec3{0.0f, -0.07f, 0.0f}, {0.028f, 0.08f, 0.045f}, 12, 16, PI,
                    [=](Vec3) { return single(hand); });
    }
}

void add_torso_and_upper_arms(PartBuilder& b, const Body& body, const BodyShape& s) {
    const std::size_t pelvis = body.j("pelvis");
    const std::size_t spine1 = body.j("spine_01");
    const std::size_t spine2 = body.j("spine_02");
    const std::size_t neck = body.j("neck");
    // The torso tubes are 1.3 times wider across x than their radius and 0.8 as deep. The lowest
    // passes pelvis as both parent and owner, so pelvis takes its own share and the parent share
    // near the base.
    b.tube(body.at("pelvis") + Vec3{0.0f, 0.02f, 0.0f}, body.at("spine_01"), s.waist_radius, s.waist_radius, 1.3f, 0.8f,
           bone(pelvis, pelvis, spine1));
    b.tube(body.at("spine_01"), body.at("spine_02"), s.waist_radius, s.chest_radius, 1.3f, 0.8f,
           bone(pelvis, spine1, spine2));
    b.tube(body.at("spine_02"), body.at("neck") + Vec3{0.0f, 0.02f, 0.0f}, s.chest_radius, 0.07f, 1.35f, 0.8f,
           bone(spine1, spine2, neck));
    for (const char* side : {"_l", "_r"}) {
        const std::string sx(side);
        const std::size_t clavicle = body.j(("clavicle" + sx).c_str());
        const std::size_t upper = body.j(("upperarm" + sx).c_str());
        const std::size_t lower = body.j(("lowerarm" + sx).c_str());
        // A shoulder ball at the upper-arm joint, weighted half to the clavicle and half to the
        // upper arm, so it moves halfway with the arm.
        b.ellipsoid(body.at(("upperarm" + sx).c_str()), {0.065f, 0.06f, 0.06f}, 12, 20, PI,
                    [=](Vec3) { return pair(clavicle, upper, 0.5f); });
        b.tube(body.at(("upperarm" + sx).c_str()), body.at(("lowerarm" + sx).c_str()), s.arm_radius,
               s.arm_radius * 0.9f, 1.0f, 1.0f, bone(clavicle, upper, lower));
    }
}

void add_hips(PartBuilder& b, const Body& body, const BodyShape& s) {
    // A band from 12 cm below the pelvis to 4 cm above, widening from hip to waist radius; the
    // whole band follows the pelvis.
    b.tube(body.at("pelvis") + Vec3{0.0f, -0.12f, 0.0f}, body.at("pelvis") + Vec3{0.0f, 0.04f, 0.0f}, s.hip_radius,
           s.waist_radius, 1.3f, 0.85f, [&](float, Vec3) { return single(body.j("pelvis")); });
}

// thighs and calves choose which segments are emitted. The calf tube's parent share goes to the
// thigh, so the knee moves with both bones.
void add_legs(PartBuilder& b, const Body& body, const BodyShape& s, bool thighs, bool calves) {
    const std::size_t pelvis = body.j("pelvis");
    for (const char* side : {"_l", "_r"}) {
        const std::string sx(side);
        const std::size_t thigh = body.j(("thigh" + sx).c_str());
        const std::size_t calf = body.j(("calf" + sx).c_str());
        const std::size_t foot = body.j(("foot" + sx).c_str());
        if (thighs) {
            b.tube(body.at(("thigh" + sx).c_str()), body.at(("calf" + sx).c_str()), s.thigh_radius,
                   s.calf_radius * 1.05f, 1.0f, 1.0f, bone(pelvis, thigh, calf));
        }
        if (calves) {
            b.tube(body.at(("calf" + sx).c_str()), body.at(("foot" + sx).c_str()), s.calf_radius, s.calf_radius * 0.7f,
                   1.0f, 1.0f, bone(thigh, calf, foot));
        }
    }
}

void add_shoes(PartBuilder& b, const Body& body, const BodyShape& s) {
    for (const char* side : {"_l", "_r"}) {
        const std::string sx(side);
        const std::size_t foot = body.j(("foot" + sx).c_str());
        const std::size_t ball = body.j(("ball" + sx).c_str());
        const Vec3 at = body.at(("foot" + sx).c_str());
        // The centre height comes from the ankle height rather than the foot joint's y, which
        // keeps the sole near the floor. The shoe reaches forward by 0.4·toe_reach of offset plus
        // 0.95·toe_reach of radius.
        b.ellipsoid({at.x, s.ankle * 0.55f, at.z + s.toe_reach * 0.4f}, {0.05f, s.ankle * 0.6f, s.toe_reach * 0.95f},
                    14, 20, PI, [=](Vec3 unit) { return pair(foot, ball, smoothstep(0.0f, 0.6f, unit.z)); });
    }
}

void add_eyes(PartBuilder& b, const Body& body, const BodyShape& s, float size, float lift) {
    const Vec3 head = body.at("head");
    for (const float x : {1.0f, -1.0f}) {
        // Eyes sit ±0.32 head radius across, head_radius·(1 + lift) above the head joint and 0.82
        // head radius forward. A positive lift also flattens the vertical radius to 30% of size,
        // making a thin strip instead of a ball.
        b.ellipsoid(head + Vec3{x * s.head_radius * 0.32f, s.head_radius * (1.0f + lift), s.head_radius * 0.82f},
                    {size, size * (lift > 0.0f ? 0.3f : 1.0f), size}, 8, 12, PI,
                    [&](Vec3) { return single(body.j("head")); });
    }
}

// A part with its material and empty geometry, for a PartBuilder to fill.
SkinnedPart part(RigMaterial material) {
    SkinnedPart p;
    p.material = std::move(material);
    return p;
}

CharacterRig base_rig(std::string name, const BodyShape& shape) {
    CharacterRig rig;
    rig.name = std::move(name);
    rig.joints = skeleton(shape);
    return rig;
}

// Shared by both characters: the shoe colour by their shoes, the eye colour by eyes and lashes.
constexpr std::array<float, 4> SHOE_COLOUR{0.12f, 0.10f, 0.09f, 1.0f};
constexpr std::array<float, 4> EYE_COLOUR{0.05f, 0.05f, 0.06f, 1.0f};

}  // namespace

// Summing local translations is enough because every rest rotation is the identity. Sam's head is
// at 0 + 0.98 + 0.10 + 0.18 + 0.20 + 0.10 = 1.56 m; the walk ends after the Root, whose parent is
// −1.
Vec3 joint_world(const CharacterRig& rig, std::size_t joint) {
    Vec3 p;
    for (int j = static_cast<int>(joint); j >= 0; j = rig.joints[static_cast<std::size_t>(j)].parent) {
        p += rig.joints[static_cast<std::size_t>(j)].local;
    }
    return p;
}

// A linear search by exact name.
std::size_t joint_index(const CharacterRig& rig, const std::string& name) {
    const auto found =
        std::find_if(rig.joints.begin(), rig.joints.end(), [&](const RigJoint& joint) { return joint.name == name; });
    return static_cast<std::size_t>(found - rig.joints.begin());
}

CharacterRig sam_rig() {
    CharacterRig rig = base_rig("Sam", SAM);
    const Body body{rig};
    // Each material gives a name, base colour, albedo source and texture scale; the garments
    // repeat their textures 4 and 3 times.
    SkinnedPart skin = part({"Sam.body", {1.0f, 1.0f, 1.0f, 1.0f}, Albedo::skin_png, 1.0f});
    SkinnedPart shirt = part({"Sam Shirt", {1.0f, 1.0f, 1.0f, 1.0f}, Albedo::top_png, 4.0f});
    SkinnedPart jeans = part({"Sam Jeans", {1.0f, 1.0f, 1.0f, 1.0f}, Albedo::bottom_jpeg, 3.0f});
    SkinnedPart shoes = part({"Shoes", SHOE_COLOUR, Albedo::none, 1.0f});
    SkinnedPart eyes = part({"Eyes", EYE_COLOUR, Albedo::none, 1.0f});
    // Each builder holds a reference to its local part, so every builder is used before the parts
    // are moved into rig.parts. The order of rig.parts becomes the material order in the written
    // file.
    PartBuilder skin_builder(skin);
    add_head(skin_builder, body, SAM);
    add_forearms_and_hands(skin_builder, body, SAM);
    PartBuilder shirt_builder(shirt);
    add_torso_and_upper_arms(shirt_builder, body, SAM);
    PartBuilder jeans_builder(jeans);
    add_hips(jeans_builder, body, SAM);
    add_legs(jeans_builder, body, SAM, true, true);
    PartBuilder shoe_builder(shoes);
    add_shoes(shoe_builder, body, SAM);
    PartBuilder eye_builder(eyes);
    add_eyes(eye_builder, body, SAM, 0.012f, 0.0f);
    rig.parts = {std::move(skin), std::move(shirt), std::move(jeans), std::move(shoes), std::move(eyes)};
    return rig;
}

CharacterRig maya_rig() {
    CharacterRig rig = base_rig("Maya", MAYA);
    const Body body{rig};
    SkinnedPart skin = part({"Maya.body", {1.0f, 1.0f, 1.0f, 1.0f}, Albedo::skin_png, 1.0f});
    SkinnedPart blouse = part({"Maya Blouse", {1.0f, 1.0f, 1.0f, 1.0f}, Albedo::top_png, 4.0f});
    SkinnedPart skirt = part({"Maya Skirt", {1.0f, 1.0f, 1.0f, 1.0f}, Albedo::bottom_jpeg, 3.0f});
    SkinnedPart shoes = part({"Shoes", SHOE_COLOUR, Albedo::none, 1.0f});
    SkinnedPart hair = part({"Hair", {0.16f, 0.09f, 0.05f, 1.0f}, Albedo::none, 1.0f});
    SkinnedPart eyes = part({"Eyes", EYE_COLOUR, Albedo::none, 1.0f});
    SkinnedPart lashes = part({"Eyelashes", EYE_COLOUR, Albedo::none, 1.0f});
    PartBuilder skin_builder(skin);
    add_head(skin_builder, body, MAYA);
    add_forearms_and_hands(skin_builder, body, MAYA);
    // Maya's legs are built into the skin part, since the skirt stops above the knee.
    add_legs(skin_builder, body, MAYA, true, true);
    PartBuilder blouse_builder(blouse);
    add_torso_and_upper_arms(blouse_builder, body, MAYA);
    PartBuilder skirt_builder(skirt);
    add_hips(skirt_builder, body, MAYA);
    const std::size_t pelvis = body.j("pelvis");
    const std::size_t thigh_l = body.j("thigh_l");
    const std::size_t thigh_r = body.j("thigh_r");
    // The skirt cone runs from 8 cm below the pelvis, y = 0.82, to 8 cm above the left knee, y =
    // 0.90 − 0.05 − 0.42 + 0.08 = 0.51, widening from 1.02 to 1.6 times the hip radius. Vertices
    // with radial.x > 0, the left side, follow thigh_l and the rest thigh_r. The thigh's share
    // grows to 0.7 at the hem.
    const Vec3 waist = body.at("pelvis") + Vec3{0.0f, -0.08f, 0.0f};
    const Vec3 hem{0.0f, body.at("calf_l").y + 0.08f, 0.0f};
    // A flared cone from the hips to above the knees, each side following its thigh.
    skirt_builder.tube(
        waist, hem, MAYA.hip_radius * 1.02f, MAYA.hip_radius * 1.6f, 1.3f, 1.0f,
        [&](float t, Vec3 radial) { return pair(pelvis, radial.x > 0.0f ? thigh_l : thigh_r, 0.7f * t); });
    PartBuilder shoe_builder(shoes);
    add_shoes(shoe_builder, body, MAYA);
    PartBuilder hair_builder(hair);
    const Vec3 head = body.at("head");
    // A cap down to 0.55·PI, just past the equator, slightly larger than the head and shifted
    // back. The tube behind it hangs from the crown to 5 cm below the head joint; both are rigid
    // to the head.
    hair_builder.ellipsoid(head + Vec3{0.0f, MAYA.head_radius * 1.05f, -0.012f},
                           {MAYA.head_radius * 0.93f, MAYA.head_radius * 1.04f, MAYA.head_radius * 1.02f}, 16, 32,
                           PI * 0.55f, [&](Vec3) { return single(body.j("head")); });
    hair_builder.tube(head + Vec3{0.0f, MAYA.head_radius * 1.1f, -MAYA.head_radius * 0.9f},
                      head + Vec3{0.0f, -0.05f, -MAYA.head_radius * 1.05f}, 0.035f, 0.02f, 1.0f, 1.0f,
                      [&](float, Vec3) { return single(body.j("head")); });
    PartBuilder eye_builder(eyes);
    add_eyes(eye_builder, body, MAYA, 0.011f, 0.0f);
    PartBuilder lash_builder(lashes);
    // The lashes reuse the eye placement at a larger size with a lift of 0.12, which raises and
    // flattens them.
    add_eyes(lash_builder, body, MAYA, 0.014f, 0.12f);
    rig.parts = {std::move(skin), std::move(blouse), std::move(skirt), std::move(shoes),
                 std::move(hair), std::move(eyes),   std::move(lashes)};
    return rig;
}

}  // namespace ilvo::assets

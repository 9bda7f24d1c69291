#pragma once
// A small character model built directly: a chain Root - calf_l - foot_l -
// ball_l standing along -Y, one-frame clips (walk 1.3 m/s over 1 s, run
// 4.5 m/s over 0.5 s, idle over 2 s) and parts of every class.

#include "characters/character_model.h"

#include <cmath>

namespace ilvo::test {

inline Quat about_x(float angle) { return {std::sin(angle / 2), 0, 0, std::cos(angle / 2)}; }

inline AnimationClip still_clip(const Skeleton& skeleton, float duration, float speed) {
    AnimationClip clip;
    clip.duration = duration;
    clip.reference_speed = speed;
    Pose pose;
    for (std::size_t j = 0; j < skeleton.joint_count(); ++j) {
        pose.push_back({skeleton.rest_translations[j], skeleton.rest_rotations[j]});
    }
    clip.frames = {pose, pose};
    return clip;
}

inline Mat4 translation(Vec3 t) {
    Mat4 m = IDENTITY_MAT4;
    m[12] = t.x;
    m[13] = t.y;
    m[14] = t.z;
    return m;
}

// Joints Root (0), calf_l (1) at 1 m, foot_l (2) 0.5 m below it and ball_l (3)
// 0.1 m ahead of the foot; with_feet false names the foot "ankle".
inline Skeleton leg_skeleton(bool with_feet) {
    Skeleton s;
    s.names = {"Root", "calf_l", with_feet ? "foot_l" : "ankle", "ball_l"};
    s.parents = {-1, 0, 1, 2};
    s.order = {0, 1, 2, 3};
    s.rest_translations = {{0, 0, 0}, {0, 1, 0}, {0, -0.5f, 0}, {0, 0, 0.1f}};
    s.rest_rotations.assign(4, Quat{});
    s.rest_scales.assign(4, Vec3{1, 1, 1});
    s.inverse_bind_matrices = {translation({0, 0, 0}), translation({0, -1, 0}), translation({0, -0.5f, 0}),
                               translation({0, -0.5f, -0.1f})};
    s.root_parent_matrices.assign(4, IDENTITY_MAT4);
    if (with_feet) {
        s.foot_links = {FootLink{2, 1, {0, -0.5f, 0}}};
        s.foot_descendants = {3};
    }
    return s;
}

inline CharacterPart part_of(PartClass part_class, std::uint8_t fine, std::uint32_t first) {
    CharacterPart part;
    for (std::size_t level = 0; level < LOD_LEVELS; ++level) {
        // Level l starts at first + 100 l and holds 30 / (l + 1) indices.
        part.lods[level] =
            PartLod{first + 100u * static_cast<std::uint32_t>(level), 30u / static_cast<std::uint32_t>(level + 1), 7,
                    first / 1000u, Aabb{{-0.2f, 0, -0.1f}, {0.2f, 1.8f, 0.1f}}};
    }
    part.tint_texture_scale = part_class == PartClass::top ? 4.0f : 1.0f;
    part.part_class = part_class;
    part.fine_detail = fine;
    return part;
}

inline CharacterModel leg_model(bool with_feet = true) {
    CharacterModel model;
    model.name = "Leg";
    model.skeleton = leg_skeleton(with_feet);
    model.idle = still_clip(model.skeleton, 2.0f, 0.0f);
    model.walk = still_clip(model.skeleton, 1.0f, 1.3f);
    model.run = still_clip(model.skeleton, 0.5f, 4.5f);
    model.parts = {part_of(PartClass::skin, 0, 0), part_of(PartClass::top, 0, 1000),
                   part_of(PartClass::bottom, 0, 2000), part_of(PartClass::untinted, 0, 3000),
                   part_of(PartClass::untinted, 1, 4000)};
    model.bounds = Aabb{{-0.3f, 0, -0.2f}, {0.3f, 1.8f, 0.2f}};
    return model;
}

}  // namespace ilvo::test

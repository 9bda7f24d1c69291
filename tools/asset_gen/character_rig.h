#pragma once
// The two generated characters, Sam and Maya: a skeleton of named joints in
// a rest pose with every rotation the identity, and skinned triangle parts,
// one per material, facing +Z with +Y up and the feet on y = 0.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "asset_gen/vec.h"

namespace ilvo::assets {

struct RigJoint {
    std::string name;
    int parent = -1;
    Vec3 local;  // rest translation from the parent joint
};

// Where a part's albedo comes from.
enum class Albedo { none, skin_png, top_png, bottom_jpeg };

struct RigMaterial {
    std::string name;
    std::array<float, 4> base_color{1.0f, 1.0f, 1.0f, 1.0f};
    Albedo albedo = Albedo::none;
    float texture_scale = 1.0f;  // of the albedo's texture transform
};

struct SkinnedPart {
    RigMaterial material;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<std::array<std::uint8_t, 4>> joints;
    std::vector<std::array<float, 4>> weights;
    std::vector<std::uint32_t> indices;
};

struct CharacterRig {
    std::string name;
    std::vector<RigJoint> joints;
    std::vector<SkinnedPart> parts;
};

CharacterRig sam_rig();
CharacterRig maya_rig();

// The joint's bind-pose position: the sum of the rest translations up its chain.
Vec3 joint_world(const CharacterRig& rig, std::size_t joint);

// The index of the named joint; every name the clips use exists.
std::size_t joint_index(const CharacterRig& rig, const std::string& name);

}  // namespace ilvo::assets

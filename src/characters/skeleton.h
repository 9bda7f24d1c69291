#pragma once
// The joint hierarchy of a glTF document's first skin: rest pose, bind data,
// and the links that keep the feet on the calves when a pose is evaluated.

#include "characters/joint_math.h"
#include "common/result.h"
#include "scene/geometry.h"

#include <tiny_gltf.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ilvo {

// A foot kept at its bind-pose place in its calf's frame.
struct FootLink {
    std::size_t foot = 0;
    std::size_t calf = 0;
    Vec3 offset;  // the foot's bind-pose position in the calf's bind-pose frame
};

// Joint i is the i-th entry of the skin's joint list; every list below but
// order, foot_links and foot_descendants has one entry per joint.
struct Skeleton {
    std::vector<std::string> names;
    std::vector<std::int32_t> parents;  // -1 for a root joint
    std::vector<std::uint32_t> order;   // by depth, stable: parents before children
    std::vector<Vec3> rest_translations;
    std::vector<Quat> rest_rotations;
    std::vector<Vec3> rest_scales;
    std::vector<Mat4> inverse_bind_matrices;
    // The world matrix of the node above a root joint; identity otherwise.
    std::vector<Mat4> root_parent_matrices;
    std::vector<FootLink> foot_links;
    // Joints below a linked foot, in depth order: they follow the moved foot.
    std::vector<std::uint32_t> foot_descendants;

    std::size_t joint_count() const { return names.size(); }
};

// The skeleton and, per glTF node, its joint index (-1 for a node that is not one).
struct SkeletonBuild {
    Skeleton skeleton;
    std::vector<std::int32_t> node_to_joint;
};

// Fails when the document has no skin, or when its first skin names a node
// the document does not have or has an inverse-bind accessor that cannot be
// read as 4 x 4 float matrices. A skin with fewer inverse bind matrices than
// joints gets identities for the rest.
Result<SkeletonBuild> build_character(const tinygltf::Model& doc);

// The node's local transform; a node given as a matrix is decomposed.
Trs node_trs(const tinygltf::Node& node);

}  // namespace ilvo

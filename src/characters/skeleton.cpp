/*
 * Builds the skeleton of a glTF document's first skin. One depth-first walk of the shown scene
 * gives every node a world matrix and a parent. Each joint then takes its rest pose from node_trs
 * and its parent from the nearest ancestor node that is also a joint. A joint with no such
 * ancestor also keeps a world matrix from above it. Joints are then sorted by depth, and
 * link_feet, which needs that order, ties each foot to its calf.
 */
#include "characters/skeleton.h"

#include "renderer/matrices.h"
#include "scene/gltf_reader.h"
#include "scene/instancing.h"

#include <algorithm>
#include <utility>

namespace ilvo {
namespace {

// The i-th value when the list has exactly `size` entries, else `otherwise`; a two-value
// translation falls back to 0 on every axis.
float component(const std::vector<double>& values, std::size_t i, std::size_t size, float otherwise) {
    return values.size() == size ? static_cast<float>(values[i]) : otherwise;
}

// Exact element comparison, so rounding noise makes a matrix count as not identity.
bool is_identity(const Mat4& m) { return m == IDENTITY_MAT4; }

// The default scene when its index is valid, else the first scene, else null.
const tinygltf::Scene* shown_scene(const tinygltf::Model& doc) {
    if (doc.defaultScene >= 0 && static_cast<std::size_t>(doc.defaultScene) < doc.scenes.size()) {
        return &doc.scenes[static_cast<std::size_t>(doc.defaultScene)];
    }
    return doc.scenes.empty() ? nullptr : &doc.scenes.front();
}

// World matrix and parent node of every node, from a depth-first walk of the
// shown scene; a node reached twice keeps its first visit.
struct NodeWorlds {
    std::vector<Mat4> world;
    std::vector<int> parent;
};

// Roots and children are pushed in reverse so that they pop in listed order. Nodes outside the
// shown scene keep identity and parent -1.
NodeWorlds node_worlds(const tinygltf::Model& doc) {
    NodeWorlds out{std::vector<Mat4>(doc.nodes.size(), IDENTITY_MAT4), std::vector<int>(doc.nodes.size(), -1)};
    const tinygltf::Scene* shown = shown_scene(doc);
    if (shown == nullptr) return out;
    struct Entry {
        int node;
        int parent;
        Mat4 parent_world;
    };
    std::vector<Entry> stack;
    for (auto root = shown->nodes.rbegin(); root != shown->nodes.rend(); ++root)
        stack.push_back({*root, -1, IDENTITY_MAT4});
    std::vector<bool> visited(doc.nodes.size(), false);
    while (!stack.empty()) {
        const Entry entry = stack.back();
        stack.pop_back();
        if (entry.node < 0 || static_cast<std::size_t>(entry.node) >= doc.nodes.size()) continue;
        const auto index = static_cast<std::size_t>(entry.node);
        // A node reached again, through a second parent or a cycle, is skipped; this also stops
        // the walk on cyclic input.
        if (visited[index]) continue;
        visited[index] = true;
        const tinygltf::Node& node = doc.nodes[index];
        const Trs local = node_trs(node);
        out.world[index] = mat4_mul(entry.parent_world, mat4_from_trs(local.translation, local.rotation, local.scale));
        out.parent[index] = entry.parent;
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child)
            stack.push_back({*child, entry.node, out.world[index]});
    }
    return out;
}

// Each joint gets identity when the skin names no accessor. With fewer matrices than joints the
// rest stay identity, and extra matrices are ignored.
Result<std::vector<Mat4>> inverse_binds(const tinygltf::Model& doc, const tinygltf::Skin& skin) {
    std::vector<Mat4> out(skin.joints.size(), IDENTITY_MAT4);
    if (skin.inverseBindMatrices < 0) return out;
    const std::optional<AccessorView> view = accessor_view(doc, skin.inverseBindMatrices, TINYGLTF_TYPE_MAT4);
    if (!view || view->component_type != TINYGLTF_COMPONENT_TYPE_FLOAT) {
        return Error{"the skin's inverse bind matrices cannot be read"};
    }
    for (std::size_t j = 0; j < out.size() && j < view->count; ++j) {
        for (int c = 0; c < 16; ++c) out[j][static_cast<std::size_t>(c)] = read_float(*view, j, c, false);
    }
    return out;
}

// Each step goes to a joint higher in the scene tree, so the loop ends.
std::size_t depth(const std::vector<std::int32_t>& parents, std::size_t joint) {
    std::size_t steps = 0;
    for (std::int32_t p = parents[joint]; p >= 0; p = parents[static_cast<std::size_t>(p)]) ++steps;
    return steps;
}

std::optional<std::size_t> joint_named(const Skeleton& skeleton, const char* name) {
    const auto found = std::find(skeleton.names.begin(), skeleton.names.end(), name);
    if (found == skeleton.names.end()) return std::nullopt;
    return static_cast<std::size_t>(found - skeleton.names.begin());
}

// Bind matrices are the inverses of the inverse binds. Elements 12 to 14 are a matrix's
// translation, here the foot's bind position, which the calf's inverse bind carries into the
// calf's frame.
void link_feet(Skeleton& skeleton) {
    constexpr std::pair<const char*, const char*> PAIRS[] = {{"foot_l", "calf_l"}, {"foot_r", "calf_r"}};
    for (const auto& [foot_name, calf_name] : PAIRS) {
        const std::optional<std::size_t> foot = joint_named(skeleton, foot_name);
        const std::optional<std::size_t> calf = joint_named(skeleton, calf_name);
        if (!foot || !calf) continue;
        const Mat4 foot_bind = mat4_inverse(skeleton.inverse_bind_matrices[*foot]);
        const Mat4 calf_bind = mat4_inverse(skeleton.inverse_bind_matrices[*calf]);
        const Vec3 foot_position{foot_bind[12], foot_bind[13], foot_bind[14]};
        skeleton.foot_links.push_back(FootLink{*foot, *calf, transform_point(mat4_inverse(calf_bind), foot_position)});
    }
    // Joints are visited in depth order and recorded when any ancestor is a linked foot, so
    // parents come before children; the feet themselves are not recorded.
    for (const std::uint32_t joint : skeleton.order) {
        for (std::int32_t p = skeleton.parents[joint]; p >= 0; p = skeleton.parents[static_cast<std::size_t>(p)]) {
            const bool is_foot =
                std::any_of(skeleton.foot_links.begin(), skeleton.foot_links.end(),
                            [&](const FootLink& link) { return link.foot == static_cast<std::size_t>(p); });
            if (is_foot) {
                skeleton.foot_descendants.push_back(joint);
                break;
            }
        }
    }
}

}  // namespace

// A 16-value matrix wins; otherwise any wrongly sized list falls back to zero translation,
// identity rotation with w = 1, and unit scale.
Trs node_trs(const tinygltf::Node& node) {
    if (node.matrix.size() == 16) {
        Mat4 m{};
        for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<float>(node.matrix[i]);
        return decompose(m);
    }
    Trs out;
    out.translation = {component(node.translation, 0, 3, 0.0f), component(node.translation, 1, 3, 0.0f),
                       component(node.translation, 2, 3, 0.0f)};
    out.rotation = {component(node.rotation, 0, 4, 0.0f), component(node.rotation, 1, 4, 0.0f),
                    component(node.rotation, 2, 4, 0.0f), component(node.rotation, 3, 4, 1.0f)};
    out.scale = {component(node.scale, 0, 3, 1.0f), component(node.scale, 1, 3, 1.0f),
                 component(node.scale, 2, 3, 1.0f)};
    return out;
}

Result<SkeletonBuild> build_character(const tinygltf::Model& doc) {
    if (doc.skins.empty()) return Error{"no skin"};
    const tinygltf::Skin& skin = doc.skins.front();
    // Checking every joint here lets the code below index doc.nodes without bounds checks.
    for (const int node : skin.joints) {
        if (node < 0 || static_cast<std::size_t>(node) >= doc.nodes.size()) {
            return Error{"a joint of the skin is not a node of the document"};
        }
    }
    Result<std::vector<Mat4>> binds = inverse_binds(doc, skin);
    if (!binds) return std::move(binds).take_error();

    const NodeWorlds worlds = node_worlds(doc);
    SkeletonBuild build;
    build.node_to_joint.assign(doc.nodes.size(), -1);
    // A node listed twice among the joints maps to its first index.
    for (std::size_t j = 0; j < skin.joints.size(); ++j) {
        std::int32_t& slot = build.node_to_joint[static_cast<std::size_t>(skin.joints[j])];
        if (slot < 0) slot = static_cast<std::int32_t>(j);
    }

    Skeleton& skeleton = build.skeleton;
    skeleton.inverse_bind_matrices = std::move(*binds);
    for (const int node_index : skin.joints) {
        const tinygltf::Node& node = doc.nodes[static_cast<std::size_t>(node_index)];
        const Trs local = node_trs(node);
        skeleton.names.push_back(node.name);
        skeleton.rest_translations.push_back(local.translation);
        skeleton.rest_rotations.push_back(quat_normalize(local.rotation));
        skeleton.rest_scales.push_back(local.scale);

        std::int32_t parent = -1;
        Mat4 kept = IDENTITY_MAT4;
        bool kept_set = false;
        // Climbs the scene parents to the first node that is a joint. On the way, the first
        // ancestor world matrix that is not exactly identity is kept, for the case where the joint
        // turns out to be a root.
        for (int up = worlds.parent[static_cast<std::size_t>(node_index)]; up >= 0;
             up = worlds.parent[static_cast<std::size_t>(up)]) {
            if (build.node_to_joint[static_cast<std::size_t>(up)] >= 0) {
                parent = build.node_to_joint[static_cast<std::size_t>(up)];
                break;
            }
            if (!kept_set && !is_identity(worlds.world[static_cast<std::size_t>(up)])) {
                kept = worlds.world[static_cast<std::size_t>(up)];
                kept_set = true;
            }
        }
        skeleton.parents.push_back(parent);
        skeleton.root_parent_matrices.push_back(parent < 0 ? kept : IDENTITY_MAT4);
    }

    std::vector<std::size_t> depths(skeleton.joint_count());
    for (std::size_t j = 0; j < depths.size(); ++j) {
        skeleton.order.push_back(static_cast<std::uint32_t>(j));
        depths[j] = depth(skeleton.parents, j);
    }
    // Stable, so equal depths keep joint order: depths 1, 0, 1 for joints 0, 1, 2 give the order
    // 1, 0, 2.
    std::stable_sort(skeleton.order.begin(), skeleton.order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return depths[a] < depths[b]; });
    link_feet(skeleton);
    return build;
}

}  // namespace ilvo
